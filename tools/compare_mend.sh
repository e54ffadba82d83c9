# Sourced by the comparison scripts, which define run_both and the counters.
# run_mend <name> <shell command> <line>: the new build prints <line> to
# standard output where the old one did not; the differences are listed.
run_mend() {
    count=$((count + 1))
    run_both "$1" "$2"
    if grep -qxF -e "$3" "$work/new/$1/stdout" && ! grep -qxF -e "$3" "$work/old/$1/stdout"; then
        mended=$((mended + 1))
        echo "MENDED: $1: $2"
        diff -r "$work/old/$1" "$work/new/$1" | head -n 8 | sed 's/^/    /'
    else
        failed=$((failed + 1))
        echo "NOT MENDED: $1: $2"
        diff -r "$work/old/$1" "$work/new/$1" | head -n 5
    fi
}

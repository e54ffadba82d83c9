# Sourced by compare_sff_outputs.sh and compare_fastaset_outputs.sh (and for
# its mend cases by compare_seqkin_outputs.sh): each case runs under both
# builds and everything it leaves is compared.
count=0
failed=0
mended=0
# run_both <name> <shell command>: runs the command in a fresh directory with
# each build's programs first on the search path
# ($old/bin or $new/bin; inputs in $IN, results under $work).
run_both() {
    for side in old new; do
        eval "bin=\$$side/bin"
        dir=$work/$side/$1
        mkdir -p "$dir"
        rc=0
        (cd "$dir" && PATH="$bin:$PATH" IN="$IN" exec sh -c "$2" > stdout 2> stderr < /dev/null) || rc=$?
        echo "$rc" > "$dir/status"
    done
}
# run_case <name> <shell command>: the results of both builds must be the same.
run_case() {
    count=$((count + 1))
    set -- "$(echo "$1" | tr ' ' '_')" "$2"
    run_both "$1" "$2"
    if ! diff -r "$work/old/$1" "$work/new/$1" > /dev/null; then
        failed=$((failed + 1))
        echo "DIFFERS: $1: $2"
        diff -r "$work/old/$1" "$work/new/$1" | head -n 5
    fi
}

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

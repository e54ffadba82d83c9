#!/bin/sh
# Runs fastaset of two builds on the same generated FASTA and quality files,
# laid out in several ways, and compares everything they produce: standard
# output, standard error, exit status and every file written.
#
# Usage: sh tools/compare_fastaset_outputs.sh <old build dir> <new build dir> [reads]
# Each build dir holds bin/fastaset.
set -eu
[ $# -ge 2 ] || { echo "usage: $0 <old build dir> <new build dir> [reads]" >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
reads=${3:-2000}
work=$(mktemp -d "${TMPDIR:-/tmp}/compare-fastaset.XXXXXX")
trap 'rm -rf "$work"' EXIT
IN=$work/in
mkdir -p "$IN"

# make <name> <bases per line> <values per line> <quality headers: same|own>
#      <line end> <value prefix> <blank lines: 0|1>
# Reads of 1 to 400 bases, a fifth of them starting with a MID.
make() {
    awk -v n="$reads" -v bl="$2" -v ql="$3" -v qh="$4" -v eol="$5" -v pre="$6" -v blank="$7" \
        -v fa="$IN/$1.fna" -v qu="$IN/$1.qual" 'BEGIN {
        srand(7)
        mids[0] = "CGAATGCTGC"; mids[1] = "ATCCACTGTG"
        for (r = 0; r < n; r++) {
            len = 1 + int(rand() * 400)
            s = ""
            if (r % 5 == 0) s = mids[r % 2]
            while (length(s) < len) s = s substr("ACGTTGCAAC", 1 + int(rand() * 10), 1)
            printf ">R%06d len=%d run=x%d%s", r, len, r % 13, eol > fa
            if (qh == "same") printf ">R%06d len=%d run=x%d%s", r, len, r % 13, eol > qu
            else printf ">R%06d%s", r, eol > qu
            for (i = 1; i <= len; i += bl) printf "%s%s", substr(s, i, bl), eol > fa
            for (i = 1; i <= len; i++) {
                printf "%s%d", pre, int(rand() * 41) > qu
                printf "%s", (i % ql == 0 || i == len) ? eol : " " > qu
            }
            if (blank) { printf "%s", eol > fa; printf "\n" > qu }
        }
    }'
}
make written 60 60 same "\n" "" 0
make wrapped 70 50 own "\n" "" 0
make messy 59 61 same "\r\n" "0" 1
awk 'NR % 7 == 1 { sub(/^>/, ""); print $1 }' "$IN/written.fna" > "$IN/some.txt"
awk 'NR % 9 == 1 { sub(/^>/, ""); print $1 " 3 40" }' "$IN/written.fna" > "$IN/trims.txt"
awk 'NR % 11 == 1 { sub(/^>/, ""); print $1 " library=L" NR }' "$IN/wrapped.fna" > "$IN/notes.txt"
printf 'VQMIDS {\n   MID = MID1, CGAATGCTGC, 0;\n   MID = MID2, ATCCACTGTG, 0;\n}\n' > "$IN/mids.parse"
sed 's/^7 /x /' "$IN/written.qual" > "$IN/badqual.qual"
cp "$IN/written.fna" "$IN/badqual.fna"

count=0
failed=0
# run_case <name> <shell command>: runs the command in a fresh directory with
# each build's fastaset first on the search path, then compares the results.
run_case() {
    count=$((count + 1))
    for side in old new; do
        eval "bin=\$$side/bin"
        dir=$work/$side/$1
        mkdir -p "$dir"
        rc=0
        (cd "$dir" && PATH="$bin:$PATH" IN="$IN" exec sh -c "$2" > stdout 2> stderr < /dev/null) || rc=$?
        echo "$rc" > "$dir/status"
    done
    if ! diff -r "$work/old/$1" "$work/new/$1" > /dev/null; then
        failed=$((failed + 1))
        echo "DIFFERS: $1: $2"
        diff -r "$work/old/$1" "$work/new/$1" | head -n 5
    fi
}

for f in written wrapped messy; do
    run_case "plain-$f" "fastaset -o out.fna \$IN/$f.fna"
    run_case "trim-$f" "fastaset -t \$IN/trims.txt -o out.fna \$IN/$f.fna"
    run_case "dotrim-$f" "fastaset -dotrim -tr \$IN/trims.txt -o out.fna \$IN/$f.fna"
    run_case "notes-$f" "fastaset -af \$IN/notes.txt -o out.fna \$IN/$f.fna"
    run_case "lists-$f" "fastaset -i \$IN/some.txt -e \$IN/trims.txt -o out.fna \$IN/$f.fna"
    run_case "mid-$f" "fastaset -mcf \$IN/mids.parse -o out.fna MID1@\$IN/$f.fna"
    run_case "split-$f" "fastaset -mcf \$IN/mids.parse -umid none -s vqmids \$IN/$f.fna"
    run_case "count-$f" "fastaset -mcf \$IN/mids.parse -si vqmids \$IN/$f.fna"
    run_case "own-input-$f" "cp \$IN/$f.fna \$IN/$f.qual . && fastaset -o $f.fna $f.fna"
done
run_case all "fastaset -o out.fna \$IN/written.fna \$IN/wrapped.fna \$IN/messy.fna"
run_case all-default "fastaset \$IN/messy.fna \$IN/written.fna"
run_case bad-quality "fastaset -o out.fna \$IN/badqual.fna"
run_case no-directory "fastaset -o nodir/out.fna \$IN/written.fna"

echo "$count cases, $failed differ"
[ "$failed" -eq 0 ]

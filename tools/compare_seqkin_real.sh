#!/bin/sh
# Runs the seqkin of two builds on the same generated amplicon-like read sets
# and compares every file they write, the standard output and the exit
# status: single link, -complete and -ave, each with and without -real, on
# one CPU and on four, at -pct 90 and 97. The -real runs also write the
# statistics table, and for -complete and -ave the similarity records
# (-debug 47, and -study), in runs of their own. Standard error is compared apart, on the last progress
# state of each line (earlier states depend on thread timing), and only
# reported.
#
# Usage: sh tools/compare_seqkin_real.sh <old build dir> <new build dir> [reads]
# Each build dir holds bin/seqkin; the new one also bin/bench_seqkin_real,
# whose --write mode makes the read sets. For the build before today:
#   sh tools/compare_seqkin_real.sh /work/baseline build
set -eu
[ $# -ge 2 ] || { echo "usage: $0 <old build dir> <new build dir> [reads]" >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
reads=${3:-2500}
work=$(mktemp -d "${TMPDIR:-/tmp}/compare-seqkin.XXXXXX")
trap 'rm -rf "$work"' EXIT

runs=0
differ=0
logs=0
# run <input> <label> <options...>: one run of each build in a directory of
# its own, then every file, standard output and status compared.
run() {
    input=$1
    label=$2
    shift 2
    for side in old new; do
        eval bin=\$$side
        dir=$work/$side
        rm -rf "$dir"
        mkdir -p "$dir"
        (cd "$dir" && "$bin/bin/seqkin" "$@" -o out.fna -omembers members.tsv "$input" \
            > stdout 2> stderr; echo $? > status) || true
    done
    awk -F '\r' '{ print $NF }' "$work/new/stderr" > "$work/new/stderr.last"
    runs=$((runs + 1))
    if ! diff -r -x "stderr*" "$work/old" "$work/new" > /dev/null; then
        differ=$((differ + 1))
        echo "DIFFER: $label: seqkin $*"
        diff -r -x "stderr*" -q "$work/old" "$work/new" || true
    elif ! awk -F '\r' '{ print $NF }' "$work/old/stderr" | cmp -s - "$work/new/stderr.last" 2> /dev/null; then
        logs=$((logs + 1))
        echo "standard error differs: $label: seqkin $*"
        awk -F '\r' '{ print $NF }' "$work/old/stderr" | diff - "$work/new/stderr.last" | sed 's/^/    /' || true
    fi
}

set_no=0
for seed in 1 2 3; do
    set_no=$((set_no + 1))
    input=$work/reads$seed.fna
    "$new/bin/bench_seqkin_real" --write "$input" "$reads" "$seed"
    for pct in 90 97; do
        for cpu in 1 4; do
            for mode in "" -complete -ave; do
                label="set $seed, $reads reads"
                run "$input" "$label" $mode -pct $pct -cpu $cpu
                run "$input" "$label" $mode -real -pct $pct -cpu $cpu -ostats stats.tsv
                [ -n "$mode" ] && run "$input" "$label" $mode -real -pct $pct -cpu $cpu -debug 47
            done
            run "$input" "set $seed" -complete -real -study -pct $pct -cpu $cpu
        done
    done
done
# Other roads through the confirmation: shared seeds, one strand, a window,
# and -faster (on one CPU only: with a pool, which reads it absorbs depends
# on thread timing).
input=$work/reads1.fna
for cpu in 1 4; do
    for extra in -fast -norev "-from 21 -for 250" -faster; do
        [ "$extra" = -faster ] && [ $cpu != 1 ] && continue
        for mode in "" -complete; do
            run "$input" "set 1" $mode -real $extra -pct 92 -cpu $cpu -ostats stats.tsv
        done
    done
done

echo "$runs runs: $differ with different output, $logs more with a different standard error"
[ "$differ" -eq 0 ]

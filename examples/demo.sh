#!/bin/sh
# Runs the suite's programs on the example data beside this script and shows
# what they print. Usage: sh examples/demo.sh <build dir>   (make demo)
set -e
build=${1:-build}
bin=$(cd "$build/bin" && pwd)
examples=$(cd "$(dirname "$0")" && pwd)
# flowtrace finds flowdump on the search path.
PATH="$bin:$PATH"
export PATH
work=$(mktemp -d "${TMPDIR:-/tmp}/flowsuite-demo.XXXXXX")
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$examples/reads.sff" "$examples/plain.sff" "$examples/amplicons.fna" .

step() {
    printf '\n== %s\n$ %s\n' "$1" "$2"
}

step "seqkin: amplicon reads clustered at 90 % identity (edit distance), on 2 threads" \
    "seqkin -real -cpu 2 -quiet -o clusters.fna -omembers members.tsv -ostats stats.tsv amplicons.fna"
echo "(Only pairs that first share enough seeds are measured by edit distance; a smaller -sl finds more distant pairs.)"
seqkin -real -cpu 2 -quiet -o clusters.fna -omembers members.tsv -ostats stats.tsv amplicons.fna
echo "clusters.fna, one representative per cluster (headers):"
grep '>' clusters.fna
echo "stats.tsv begins:"
head -n 6 stats.tsv

step "seqkin: reads of both SFF files grouped by their first two bases, with the size histogram" \
    "seqkin -exact -quiet -for 2 -ohist - -o - reads.sff plain.sff"
seqkin -exact -quiet -for 2 -ohist - -o - reads.sff plain.sff

step "flowdump: accessions of every read" "flowdump -a reads.sff"
flowdump -a reads.sff

first=$(flowdump -a reads.sff | head -n 1)
step "flowdump: one read in full, found through the file's index" "flowdump reads.sff $first"
flowdump reads.sff "$first"

step "flowdump: trimmed sequences as FASTA (an SFF file without index)" "flowdump -s plain.sff"
flowdump -s plain.sff

step "flowdump: quality scores, tab-delimited, untrimmed" "flowdump -q -t -n plain.sff"
flowdump -q -t -n plain.sff

step "flowdump: the trimmed flowgram of one read" "flowdump -f reads.sff $first"
flowdump -f reads.sff "$first"

step "flowdump: the run manifest" "flowdump -m reads.sff"
flowdump -m reads.sff

step "flowdump: reading standard input" "flowdump -a - < plain.sff"
flowdump -a - < plain.sff

step "flowtrace: one read as an SCF trace" "flowtrace sff:reads.sff:$first trace.scf"
flowtrace "sff:reads.sff:$first" trace.scf
echo "trace.scf: $(wc -c < trace.scf | tr -d ' ') bytes; its 128-byte header begins:"
od -A d -t x1 -N 48 trace.scf

step "flowtrace: the same read reverse-complemented" "flowtrace sff:-f:reads.sff:$first reverse.scf"
flowtrace "sff:-f:reads.sff:$first" reverse.scf
echo "reverse.scf: $(wc -c < reverse.scf | tr -d ' ') bytes"

step "flowtrace: copying an SCF file" "flowtrace file:trace.scf copy.scf"
flowtrace file:trace.scf copy.scf
cmp trace.scf copy.scf && echo "copy.scf is identical to trace.scf"

step "flowset: merge two SFF files, leaving out one read" "flowset -e exclude.txt -o merged.sff reads.sff plain.sff"
echo "$first" > exclude.txt
flowset -e exclude.txt -o merged.sff reads.sff plain.sff
flowdump -a merged.sff

step "flowset: the run manifest carried into the merged file" "flowdump -m merged.sff"
flowdump -m merged.sff

step "flowset: flowgrams converted to 100 cycles, qualities rescored" "flowset -klv -r -o klv.sff reads.sff"
flowset -klv -r -o klv.sff reads.sff
flowdump klv.sff | head -n 12

step "flowset: region 1 of a run analysis directory" "flowset -o run.sff 1:R_demo/D_demo"
mkdir -p R_demo/D_demo/sff
touch R_demo/D_demo/analysisParms.parse
cp reads.sff R_demo/D_demo/sff/GXYZ12301.sff
flowset -o run.sff 1:R_demo/D_demo

step "flowset: reads per MID, no files written (last lines)" "flowset -si -umid none merged.sff"
flowset -si -umid none merged.sff | tail -n 3

step "fastaset: FASTA/quality from flowdump and the SCF trace as one FASTA/quality pair" "fastaset -o all.fna plain.fna trace.scf"
flowdump -s plain.sff > plain.fna
flowdump -q plain.sff > plain.qual
fastaset -o all.fna plain.fna trace.scf
tail -n 4 all.fna
tail -n 2 all.qual

printf '\nDemo finished.\n'

#!/bin/sh
# Runs flowdump, flowset, flowtrace and fastaset of two builds on the same
# generated files and compares everything they produce: standard output,
# standard error, exit status and every file written. Used to show that a change to
# how the programs read and write leaves their output byte for byte as it was.
#
# A few cases show a mend: there the builds must differ, and the new one
# must print the line the case expects (run_mend below).
#
# Usage: sh tools/compare_sff_outputs.sh <old build dir> <new build dir> [reads]
# Each build dir holds bin/ (flowdump, flowset, flowtrace, fastaset; sffgen in
# the new one) and config/. A build of an earlier commit, for instance:
#   git archive <commit> | tar -x -C /tmp/old-src
#   cmake -S /tmp/old-src -B /tmp/old-build -DCMAKE_BUILD_TYPE=Release
#   cmake --build /tmp/old-build --target flowdump flowset flowtrace fastaset suite_config
set -eu
[ $# -ge 2 ] || { echo "usage: $0 <old build dir> <new build dir> [reads]" >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
reads=${3:-3000}
work=$(mktemp -d "${TMPDIR:-/tmp}/compare-sff.XXXXXX")
trap 'rm -rf "$work"' EXIT
IN=$work/in
tools=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$IN"
gen() { "$new/bin/sffgen" "$@" > /dev/null; }

# Every layout the generator makes: index at the end (sorted or with a
# manifest), in the middle, none; 4 and 6 offset digits; other flow counts,
# orders and keys; no clip points; names that are not of the sequencer form;
# records far larger than a read block of the text output.
cat > "$IN/manifest.xml" <<'EOF'
<manifest>
  <run>
    <run_prefix>GXYZ123</run_prefix>
    <run_name>R_2009_01_01_00_00_00_demo</run_name>
    <analysis_name>D_2009_01_01_00_00_00_demo</analysis_name>
    <path>/data/R_demo/D_demo</path>
  </run>
</manifest>
EOF
gen -reads "$reads" -seed 1 "$IN/srt.sff"
gen -reads "$reads" -seed 2 -region 2 -manifest "$IN/manifest.xml" "$IN/mft.sff"
gen -reads "$reads" -seed 3 -region 3 -index none "$IN/none.sff"
gen -reads "$reads" -seed 4 -region 4 -indexafter $((reads / 3)) "$IN/mid.sff"
gen -reads "$reads" -seed 5 -region 5 -digits 6 "$IN/six.sff"
gen -reads "$reads" -seed 6 -region 6 -flows 168 -order TACG "$IN/f168.sff"
gen -reads "$reads" -seed 7 -region 7 -flows 800 -order GATC -key GACT -minlen 300 -maxlen 600 "$IN/f800.sff"
gen -reads "$reads" -seed 8 -region 8 -noclip "$IN/noclip.sff"
gen -seed 9 -names plainA,plainB,R_odd,x,GXYZ12309ABCDEF,GXYZ1230 -noclip "$IN/names.sff"
gen -reads 12 -seed 10 -region 10 -flows 60000 -minlen 20000 -maxlen 60000 "$IN/big.sff"
# An index among the reads whose length (8 + 20 bytes a read) is not a
# multiple of 8: as older files have it, and followed by zero bytes up to
# the next multiple of 8 (read only by the new build).
gen -reads $((reads + 1)) -seed 11 -region 11 -indexafter $((reads / 3)) "$IN/midodd.sff"
gen -reads $((reads + 1)) -seed 11 -region 11 -indexafter $((reads / 3)) -indexpad "$IN/midpad.sff"
head -c $(( $(wc -c < "$IN/srt.sff") * 2 / 3 )) "$IN/srt.sff" > "$IN/cut.sff"
"$new/bin/flowdump" -a "$IN/srt.sff" | awk 'NR % 7 == 1' > "$IN/some.txt"
"$new/bin/flowdump" -a "$IN/mft.sff" | awk 'NR % 5 == 2 { print $1 " 3 40" }' > "$IN/trims.txt"
# Four reads of a file by name, from its start, middle and end.
named() { "$new/bin/flowdump" -a "$IN/$1.sff" | awk -v n="$reads" 'NR == 1 || NR == 2 || NR == int(n / 2) || NR == n' | tr '\n' ' '; }
"$new/bin/flowdump" -s -n "$IN/f800.sff" > "$IN/reads.fna"
"$new/bin/flowdump" -q -n "$IN/f800.sff" > "$IN/reads.qual"
"$new/bin/flowdump" -s "$IN/srt.sff" > "$IN/plain.fna"
"$new/bin/flowdump" "$IN/midodd.sff" | sed -n '/^>/,$p' > "$IN/midodd.txt"
"$new/bin/flowdump" -f "$IN/midodd.sff" > "$IN/midodd.f.txt"
PATH="$new/bin:$PATH" "$new/bin/flowtrace" "sff:$IN/f800.sff:$("$new/bin/flowdump" -a "$IN/f800.sff" | head -n 1)" "$IN/one.scf" > /dev/null
# PHD records, one of them longer than a read block.
awk 'BEGIN {
    for (r = 1; r <= 3; r++) {
        n = r == 2 ? 150000 : 300
        printf "BEGIN_SEQUENCE PHD%d\n\nBEGIN_COMMENT\n\nCHROMAT_FILE: PHD%d.scf\nTRIM: 3 %d\nEND_COMMENT\n\nBEGIN_DNA\n", r, r, n - 5
        for (i = 0; i < n; i++) printf "%s %d %d\n", substr("acgtACGT", i % 8 + 1, 1), (i * 7) % 41, i * 10
        printf "END_DNA\n\nEND_SEQUENCE\n\nWR{\ntemplate x\nname: T%d\nlib: L1\n}\n\nWR{\nprimer x\ntype: univ fwd\n}\n\n", r
    }
}' > "$IN/reads.phd"

# run_both, run_case and run_mend, and their counters.
. "$(dirname "$0")/compare_common.sh"

for f in srt mft none mid midodd six f168 f800 noclip names big cut; do
    for view in "" -a -s -q -f -fn "-s -t" "-q -t" "-f -t" "-s -n" "-q -n" "-f -n" "-s -n -t" -m; do
        run_case "dump$view-$f" "flowdump $view \$IN/$f.sff"
    done
    for view in "" -a -s -q -f -m; do
        run_case "stdin$view-$f" "cat \$IN/$f.sff | flowdump $view -"
    done
done
for f in srt mft six mid midodd none; do
    run_case "named-$f" "flowdump \$IN/$f.sff $(named $f) nosuchread"
    run_case "named-f-$f" "flowdump -f \$IN/$f.sff $(named $f)"
done
run_case "named-stdin" "cat \$IN/srt.sff | flowdump -q - $(named srt)"

run_case merge "flowset -o out.sff \$IN/srt.sff \$IN/mft.sff \$IN/none.sff \$IN/mid.sff \$IN/six.sff \$IN/noclip.sff"
run_case merge-nmft "flowset -nmft -o out.sff \$IN/mft.sff \$IN/srt.sff"
run_case exclude "flowset -e \$IN/some.txt -o out.sff \$IN/srt.sff \$IN/mft.sff"
run_case include "flowset -i \$IN/some.txt -o out.sff \$IN/srt.sff \$IN/mid.sff"
run_case trim "flowset -t \$IN/trims.txt -o out.sff \$IN/mft.sff"
run_case trim-reset "flowset -tr \$IN/trims.txt -o out.sff \$IN/mft.sff"
run_case volume "flowset -volume -o out.sff \$IN/none.sff"
run_case convert-klv "flowset -klv -o out.sff \$IN/f168.sff"
run_case convert-20 "flowset -vq20 -o out.sff \$IN/srt.sff \$IN/f168.sff"
run_case convert-mdq "flowset -mdq -o out.sff \$IN/srt.sff"
run_case rescore "flowset -r -o out.sff \$IN/srt.sff \$IN/mft.sff"
run_case split "flowset -s -umid none -o out.sff \$IN/srt.sff"
run_case split-count "flowset -si -umid none \$IN/srt.sff \$IN/mft.sff"
run_case big "flowset -o out.sff \$IN/big.sff"
run_case cut "flowset -o out.sff \$IN/srt.sff \$IN/cut.sff"
run_case names "flowset -o out.sff \$IN/names.sff"
run_case in-place "cp \$IN/mft.sff same.sff && flowset -o same.sff same.sff"
# Run directories: all regions, chosen ones, through a link; and the
# directories the check refuses (the case's directory named "." in the
# messages that give a resolved path).
run_case run-dir "mkdir -p D/sff && touch D/analysisParms.parse && cp \$IN/srt.sff D/sff/GXYZ12301.sff &&
    cp \$IN/mft.sff D/sff/GXYZ12302.sff && cp \$IN/none.sff D/sff/GXYZ12303.sff && ln -s D L &&
    flowset -o all.sff D && flowset -o two.sff 2,3:D/ && flowset -s -o split.sff L && flowset -o link.sff 1:L/; ls"
run_case run-dir-refused "mkdir -p D/sff E/sff F G/sff H/sff &&
    touch D/analysisParms.parse E/QelDataProcessingDir.xml F/analysisParms.parse G/analysisParms.parse H/analysisParms.parse &&
    cp \$IN/srt.sff D/sff/GXYZ12301.sff &&
    cp \$IN/srt.sff E/sff/HABC12301.sff && cp \$IN/srt.sff E/sff/GXYZ12302.sff && echo junk > G/sff/GXYZ12301.sff &&
    cp \$IN/f800.sff H/sff/GXYZ12302.sff && cp \$IN/srt.sff H/sff/GXYZ12301.sff;
    for a in nothere 1:\$IN/srt.sff 5:D E F G 1:D/sff/GXYZ12301.sff D/nothere H 2:H 1,2:H D/; do
    flowset -o out.sff \$IN/srt.sff \$a; echo status \$?; done 2>&1 | sed \"s|\$PWD|.|g\"; ls"
run_case index-odd "flowset -o out.sff \$IN/midodd.sff"
# A marker is looked at, never opened: where its name leads to a file of
# any kind (a FIFO, a directory, a device, one the user may not read) it
# marks the run directory, alone or beside the other marker, and the run
# writes the reads; the old build refuses all but the last by name, and
# takes an unreadable one for none.
run_mend run-dir-fifo-marker "mkdir -p D/sff && mkfifo D/analysisParms.parse && cp \$IN/srt.sff D/sff/GXYZ12301.sff &&
    { timeout 5 flowset -o run.sff 1:D; echo status \$?; } 2>&1 | sed \"s|\$(pwd -P)|.|g\"; ls" \
    "status 0"
run_mend run-dir-directory-marker "mkdir -p D/sff D/analysisParms.parse && touch D/QelDataProcessingDir.xml &&
    cp \$IN/srt.sff D/sff/GXYZ12301.sff && { flowset -o run.sff D; echo status \$?; } 2>&1 | sed \"s|\$(pwd -P)|.|g\"; ls" \
    "status 0"
run_mend run-dir-device-marker "mkdir -p D/sff && ln -s /dev/null D/QelDataProcessingDir.xml &&
    cp \$IN/srt.sff D/sff/GXYZ12301.sff && { timeout 5 flowset -o run.sff D; echo status \$?; } 2>&1 |
    sed \"s|\$(pwd -P)|.|g\"; ls" "status 0"
# Markers whose rule has not changed: a regular file or a link to one, in
# either place; none, a dangling link or a link loop is no marker; where
# the first marker is there, the second is not looked at.
run_case run-dir-markers "cp \$IN/srt.sff r1.sff && for m in a x ax la lx dangling loop fifo2; do
    rm -rf D && mkdir -p D/sff && cp r1.sff D/sff/GXYZ12301.sff && cd D && case \$m in
    a) touch analysisParms.parse ;; x) touch QelDataProcessingDir.xml ;;
    ax) touch analysisParms.parse QelDataProcessingDir.xml ;; la) touch t && ln -s t analysisParms.parse ;;
    lx) ln -s sff/GXYZ12301.sff QelDataProcessingDir.xml ;;
    dangling) ln -s nowhere analysisParms.parse && ln -s nowhere QelDataProcessingDir.xml ;;
    loop) ln -s analysisParms.parse analysisParms.parse && ln -s QelDataProcessingDir.xml QelDataProcessingDir.xml ;;
    fifo2) touch analysisParms.parse && mkfifo QelDataProcessingDir.xml ;; esac; cd ..;
    { timeout 5 flowset -o \$m.sff D; echo \$m status \$?; } 2>&1 | sed \"s|\$(pwd -P)|.|g\"; done; rm -r D; ls"
# A region input is named as the region file in the run directory, where
# the user finds it, not as its link in the workspace, which is gone when
# the run ends: in the refusal of a standard output on it, of an output
# written in place over it, and in the reader's errors. The old build
# names the workspace link.
run_mend run-dir-stdout-on-region "mkdir -p R/sff && touch R/analysisParms.parse && cp \$IN/srt.sff R/sff/GXYZ12301.sff &&
    ln -s R L && for a in R 1:L/; do flowset -o x.sff \$a >> R/sff/GXYZ12301.sff 2> err.txt; echo status \$?;
    sed \"s|\$(pwd -P)|.|g\" err.txt; done; rm err.txt; cmp -s R/sff/GXYZ12301.sff \$IN/srt.sff && echo unchanged; ls" \
    "Error:  Standard output is the input file ./R/sff/GXYZ12301.sff."
run_mend run-dir-output-on-region "mkdir -p R/sff && touch R/analysisParms.parse && cp \$IN/srt.sff R/sff/GXYZ12301.sff &&
    ln -s /dev/fd/3 o.sff && flowset -o o.sff R 3<> R/sff/GXYZ12301.sff 2>&1 | sed \"s|\$(pwd -P)|.|g\";
    cmp -s R/sff/GXYZ12301.sff \$IN/srt.sff && echo unchanged; rm o.sff; ls" \
    "Error:  Output file o.sff is the input file ./R/sff/GXYZ12301.sff and cannot be replaced:  it names an open descriptor, which is written where it stands."
run_mend run-dir-region-cut "mkdir -p R/sff && touch R/analysisParms.parse && cp \$IN/srt.sff R/sff/GXYZ12301.sff &&
    head -c 100 \$IN/mft.sff > R/sff/GXYZ12302.sff && { flowset -o out.sff R; echo status \$?; } 2>&1 |
    sed \"s|\$(pwd -P)|.|g\"; ls" "Error:  Unable to read SFF file:  ./R/sff/GXYZ12302.sff"
# What a region input's name does not change: the progress line of -r
# names its file alone, as before.
run_case run-dir-rescore "mkdir -p R/sff && touch R/analysisParms.parse && cp \$IN/srt.sff R/sff/GXYZ12301.sff &&
    cp \$IN/mft.sff R/sff/GXYZ12302.sff && flowset -r -o out.sff R"
run_mend run-dir-fifo-region "mkdir -p D/sff && touch D/analysisParms.parse && cp \$IN/srt.sff D/sff/GXYZ12301.sff &&
    mkfifo D/sff/GXYZ12302.sff && for a in 1,2:D D; do { timeout 5 flowset -o run.sff \$a; echo status \$?; } 2>&1 |
    sed \"s|\$(pwd -P)|.|g\"; done; flowset -o one.sff 1:D; echo status \$?; ls" \
    "Error:  SFF input must be a file, not a pipe, FIFO, socket or terminal:  ./D/sff/GXYZ12302.sff"
run_mend run-dir-directory-region "mkdir -p D/sff/GXYZ12302.sff && touch D/analysisParms.parse &&
    cp \$IN/srt.sff D/sff/GXYZ12301.sff && { flowset -o run.sff D; echo status \$?; } 2>&1 | sed \"s|\$(pwd -P)|.|g\"; ls" \
    "Error:  Not a regular file:  ./D/sff/GXYZ12302.sff"

# A padded index among the reads: every read after it is read, as from the
# same file without the padding.
run_mend index-padded-dump "flowdump \$IN/midpad.sff | sed -n '/^>/,\$p' | cmp -s - \$IN/midodd.txt && echo same" "same"
run_mend index-padded-stdin "cat \$IN/midpad.sff | flowdump -f - | cmp -s - \$IN/midodd.f.txt && echo same" "same"
run_mend index-padded-flowset "flowset -o out.sff \$IN/midpad.sff && flowset -o want.sff \$IN/midodd.sff &&
    cmp -s out.sff want.sff && echo same; rm -f want.sff" "same"

# flowtrace: a read traced, an SCF file or a command's output copied, to
# another file, the null device, standard output or a FIFO; and failures.
acc=$("$new/bin/flowdump" -a "$IN/f800.sff" | sed -n 2p)
run_case trace "flowtrace sff:\$IN/f800.sff:$acc t.scf && flowtrace sff:-f:\$IN/f800.sff:$acc r.scf &&
    ln -s \$IN/f800.sff l.sff && flowtrace sff:l.sff:$acc l.scf 3>> l.sff; echo status \$?"
run_case trace-copies "flowtrace file:\$IN/one.scf f.scf && flowtrace \$IN/one.scf p.scf &&
    flowtrace cmd:cat:\$IN/one.scf c.scf && cp \$IN/one.scf t.scf && ln -s t.scf l.scf && flowtrace l.scf o.scf; echo status \$?"
run_case trace-streams "flowtrace sff:\$IN/f800.sff:$acc /dev/null && flowtrace file:\$IN/one.scf /dev/stdout | wc -c &&
    mkfifo ff && { cat ff > got.scf & flowtrace sff:\$IN/f800.sff:$acc ff; echo status \$?; wait; }; rm -f ff"
run_case trace-failures "flowtrace sff:\$IN/f800.sff:nosuch o.scf; echo status \$?; flowtrace file:none.scf o.scf;
    echo status \$?; flowtrace sff:\$IN/f800.sff o.scf; echo status \$?; ls"
# flowtrace refuses an output that is the file it reads, by any name, before
# flowdump runs, and keeps that file.
run_mend trace-over-input "cp \$IN/f800.sff r.sff && flowtrace sff:r.sff:$acc r.sff 2>&1; echo status \$?;
    cmp -s r.sff \$IN/f800.sff && echo kept" "Error:  Output file r.sff is the input file r.sff."
run_mend trace-hard-link "cp \$IN/f800.sff r.sff && ln r.sff h.sff && flowtrace sff:r.sff:$acc h.sff 2>&1;
    echo status \$?; cmp -s r.sff \$IN/f800.sff && echo kept" "Error:  Output file h.sff is the input file r.sff."
run_mend trace-descriptor "cp \$IN/f800.sff r.sff && flowtrace sff:r.sff:$acc /proc/self/fd/3 3>> r.sff 2>&1;
    echo status \$?; cmp -s r.sff \$IN/f800.sff && echo kept" "Error:  Output file /proc/self/fd/3 is the input file r.sff."
run_mend trace-copy-over-input "cp \$IN/one.scf t.scf && ln -s t.scf l.scf && flowtrace file:t.scf t.scf 2>&1;
    flowtrace l.scf t.scf 2>&1; echo status \$?; cmp -s t.scf \$IN/one.scf && echo kept" "kept"

run_case fasta-qual "fastaset -o out.fna \$IN/reads.fna"
run_case fasta-trim "fastaset -t \$IN/trims.txt -o out.fna \$IN/reads.fna"
run_case fasta-plain "fastaset -o out.fna \$IN/plain.fna"
run_case fasta-both "fastaset -e \$IN/some.txt -o out.fna \$IN/plain.fna \$IN/reads.fna"
run_case fasta-scf-phd "fastaset -o out.fna \$IN/one.scf \$IN/reads.phd \$IN/plain.fna"


# Outputs are replaced only when the run succeeds. A merge written over one
# of its own inputs still reads the old file; a write that fails half-way
# (past the file size limit; the signal ignored so that the write fails)
# leaves the earlier file as it was and nothing beside it. A descriptor
# open at the start of a file, /dev/stdin on a file and the null device
# are written and read in place.
run_case over-own-input "cp \$IN/srt.sff same.sff && flowset -o same.sff \$IN/mft.sff same.sff \$IN/none.sff"
run_case failed-half-way "cp \$IN/mft.sff out.sff; (trap '' XFSZ; ulimit -f 100; flowset -o out.sff \$IN/srt.sff \$IN/mft.sff);
    echo status \$?; cmp -s out.sff \$IN/mft.sff && echo unchanged; ls"
run_case to-descriptor "flowset -o /dev/fd/3 \$IN/mid.sff \$IN/srt.sff 3> fd.sff; echo \$?"
run_case to-null "flowset -o /dev/null \$IN/srt.sff; flowset -o /dev/stdout \$IN/srt.sff > /dev/null; echo \$?"
run_case from-stdin-file "flowset -o out.sff /dev/stdin < \$IN/mft.sff"

# The replaced file keeps its mode (and, written by root, its owner); a
# name as long as the directory takes is written; outputs that name one
# file (the split files through a link, the FASTA and quality files of
# fastaset) are refused before anything is written.
run_mend over-own-input-mode "cp \$IN/srt.sff same.sff && chmod 600 same.sff && umask 022 &&
    flowset -o same.sff \$IN/mft.sff same.sff; ls -l same.sff | cut -c 1-10" "-rw-------"
run_mend long-name "n=\$(printf 'n%.0s' \$(seq 1 251)); flowset -o \$n.sff \$IN/srt.sff; echo status \$?; ls" "status 0"
run_mend split-link "ln -s out.MID1.sff out.MID2.sff; flowset -s -o out.sff \$IN/srt.sff; echo status \$?; ls; rm out.MID2.sff" \
    "status 255"
run_mend fasta-qual-link "ln -s out.fna out.qual; fastaset -o out.fna \$IN/reads.fna; echo status \$?; ls; rm out.qual" \
    "status 255"
if [ "$(id -u)" = 0 ] && command -v runuser > /dev/null && id nobody > /dev/null 2>&1; then
    run_mend owner-kept "cp \$IN/srt.sff out.sff && chown nobody out.sff && flowset -o out.sff \$IN/mft.sff;
        ls -n out.sff | cut -d ' ' -f 3" "65534"
    # As a user who is not root, in a directory that user may not write: an
    # existing output is written in place; one that is an input is refused.
    chmod 755 "$work"
    run_mend not-writable-dir "mkdir ro && cp \$IN/srt.sff \$IN/mft.sff ro/ && chmod 666 ro/srt.sff ro/mft.sff &&
        f=\$(command -v flowset) && runuser -u nobody -- \$f -o ro/srt.sff ro/mft.sff; echo status \$?;
        cmp -s ro/srt.sff \$IN/srt.sff || echo written; runuser -u nobody -- \$f -o ro/mft.sff ro/mft.sff; echo status \$?;
        ls ro" "written"
    # Every output is judged before any is opened: one that cannot be made
    # refuses the run with its reason, the others left as they were.
    run_mend cannot-create "mkdir ro && f=\$(command -v flowset) && runuser -u nobody -- \$f -o ro/new.sff \$IN/srt.sff 2>&1;
        echo status \$?" "Error:  Output file ro/new.sff cannot be written:  Permission denied."
    # A sticky directory: another user's output is written in place, and
    # must not be standard output, which carries the progress lines.
    run_mend in-place-stdout "mkdir st && chmod 1777 st && echo earlier > st/x.sff && chmod 666 st/x.sff &&
        f=\$(command -v flowset) && runuser -u nobody -- \$f -o st/x.sff \$IN/srt.sff 1<> st/x.sff; echo status \$?;
        cat st/x.sff" "earlier"
    # A marker the user may not read is there: alone, in either place, it
    # marks the run directory; beside a regular one the old build ran too.
    run_mend run-dir-unreadable-marker "mkdir -p D/sff && mkdir -m 777 w && touch D/analysisParms.parse &&
        chmod 000 D/analysisParms.parse && cp \$IN/srt.sff D/sff/GXYZ12301.sff && f=\$(command -v flowset) &&
        for m in analysisParms.parse QelDataProcessingDir.xml; do [ -e D/\$m ] || mv D/analysisParms.parse D/\$m;
        { runuser -u nobody -- \$f -o w/\$m.sff D; echo status \$?; } 2>&1 | sed \"s|\$(pwd -P)|.|g\"; done; ls w" \
        "QelDataProcessingDir.xml.sff"
    run_case run-dir-unreadable-marker-beside "mkdir -p D/sff && mkdir -m 777 w && touch D/analysisParms.parse \
        D/QelDataProcessingDir.xml && chmod 000 D/analysisParms.parse && cp \$IN/srt.sff D/sff/GXYZ12301.sff &&
        runuser -u nobody -- \$(command -v flowset) -o w/out.sff D; echo status \$?; ls w"
    # A user's own set-user bit stays on the output it replaces.
    run_mend setuid-kept "chmod 777 . && cp \$IN/srt.sff \$IN/mft.sff . && chown nobody srt.sff && chmod 4755 srt.sff &&
        runuser -u nobody -- \$(command -v flowset) -o srt.sff mft.sff > /dev/null; ls -l srt.sff | cut -c 1-10" \
        "-rwsr-xr-x"
fi
# Another user's link in a sticky directory anyone may write, while the
# kernel's protection of links forbids following it: the run is refused and
# the file it leads to kept. The setting is put back at once.
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/fs/protected_symlinks ]; then
    run_mend protected-link "mkdir s && chmod 1777 s && echo kept > target && ln -s ../target s/out.sff &&
        chown -h 4000 s/out.sff;
        $tools/with_protection.sh protected_symlinks 1 flowset -o s/out.sff \$IN/srt.sff; echo status \$?; cat target" \
        "status 255"
    # An input behind such a link is refused as such, not as a directory
    # without analysis files; a run directory there is not reached by
    # resolving the link's text (the setting changed in turn with the tests).
    run_mend protected-input "mkdir s run run/sff && chmod 1777 s && touch run/analysisParms.parse &&
        cp \$IN/srt.sff run/sff/GXYZ12301.sff && ln -s \$IN/srt.sff s/in.sff && ln -s ../run s/run &&
        chown -h 4000 s/in.sff s/run &&
        $tools/with_protection.sh protected_symlinks 1 sh -c 'flowset -o out.sff s/in.sff 2>&1; echo status \$?; flowset -o out.sff s/run 2>&1; echo status \$?; ls'" \
        "Error:  Input s/in.sff leads through the link s/in.sff, which this user may not follow:  another user's link in a sticky directory that anyone may write."
    # The same for the run directory with a trailing slash, which makes the
    # kernel follow the link.
    run_mend protected-input-slash "mkdir s run run/sff && chmod 1777 s && touch run/analysisParms.parse &&
        cp \$IN/srt.sff run/sff/GXYZ12301.sff && ln -s ../run s/run && chown -h 4000 s/run &&
        $tools/with_protection.sh protected_symlinks 1 flowset -o out.sff s/run/ 2>&1; echo status \$?; ls" \
        "Error:  Input s/run/ leads through the link s/run, which this user may not follow:  another user's link in a sticky directory that anyone may write."
    # The user's own link to it whose text ends in "/": the kernel judges
    # s/run on the way, by root and by a user who is not root.
    chmod 755 "$work"
    run_mend protected-input-link-slash "mkdir s run run/sff a && mkdir -m 777 w && chmod 1777 s &&
        touch run/analysisParms.parse && cp \$IN/srt.sff run/sff/GXYZ12301.sff && ln -s ../run s/run &&
        chown -h 4000 s/run && ln -s ../s/run/ a/runslash &&
        $tools/with_protection.sh protected_symlinks 1 sh -c 'flowset -o out.sff a/runslash 2>&1; echo status \$?;
        runuser -u nobody -- \$(command -v flowset) -o w/out.sff a/runslash 2>&1; echo status \$?; ls . w'" \
        "Error:  Input a/runslash leads through the link a/../s/run, which this user may not follow:  another user's link in a sticky directory that anyone may write."
fi
# Names no file can be made under are refused before any input is read.
run_mend empty-name "flowset -o '' \$IN/srt.sff 2>&1" "Error:  Output file  cannot be written:  the name is empty."
run_mend slash-name "flowset -o nodir.sff/ \$IN/srt.sff 2>&1" \
    "Error:  Output file nodir.sff/ cannot be written:  a name ending in \"/\" names a directory."
# While the kernel protects links and regular files: another user's link to a
# directory, in a sticky directory anyone may write, is followed in the middle
# of a path, by root and by a user who is not root; another user's file there
# that the user may write is written in place.
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/fs/protected_symlinks ] && [ -w /proc/sys/fs/protected_regular ] &&
    command -v runuser > /dev/null && id nobody > /dev/null 2>&1; then
    chmod 755 "$work"
    run_mend mid-path-link "mkdir -m 1777 s && mkdir -m 777 real && ln -s ../real s/proj && chown -h 4000 s/proj &&
        cp \$IN/srt.sff in.sff && chmod 644 in.sff && f=\$(command -v flowset) &&
        $tools/with_protection.sh protected_symlinks 1 \$f -o s/proj/o.sff in.sff; echo status \$?;
        rm -f real/o.sff && $tools/with_protection.sh protected_symlinks 1 runuser -u nobody -- \$f -o s/proj/o.sff in.sff;
        echo status \$?; ls real" "status 0"
    run_mend protected-regular "mkdir -m 1777 st && echo earlier > st/x.sff && chown 4000 st/x.sff && chmod 666 st/x.sff &&
        cp \$IN/srt.sff in.sff && chmod 644 in.sff && f=\$(command -v flowset) &&
        $tools/with_protection.sh protected_regular 1 runuser -u nobody -- \$f -o st/x.sff in.sff; echo status \$?;
        cmp -s st/x.sff \$IN/srt.sff && echo written" "written"
fi
# An output named by a descriptor open on an input is written in place.
run_mend descriptor-on-input "cp \$IN/srt.sff in.sff && flowset -o /dev/fd/3 \$IN/mid.sff in.sff 3<> in.sff; echo status \$?;
    cmp -s in.sff \$IN/srt.sff && echo unchanged" "unchanged"

# An SFF output that could not be read back is refused before its first
# byte: a pipe, a FIFO, append mode, standard output past its start or
# carrying the progress lines. Standard input, a pipe or a FIFO as input is
# refused. The FIFOs are held open, so that opening them does not wait; the
# old build then waits on them, for output room or input, until the timeout.
run_mend to-stdout "flowset -o /dev/stdout \$IN/mid.sff \$IN/srt.sff > piped.sff; echo status \$?" "status 255"
run_mend to-pipe "flowset -o /dev/stdout \$IN/srt.sff | cat > piped.sff; wc -c < piped.sff" "0"
run_mend to-fifo "mkfifo out.fifo; exec 3<> out.fifo; timeout 5 flowset -o out.fifo \$IN/srt.sff 2>&1" \
    "Error:  The SFF output must be seekable (its header is completed last), not a pipe, FIFO, socket or terminal:  out.fifo"
run_mend to-stdout-appended "echo kept > f.sff; flowset -o /dev/stdout \$IN/srt.sff >> f.sff; cat f.sff" "kept"
run_mend to-descriptor-appended "echo kept > f.sff; flowset -o /dev/fd/3 \$IN/srt.sff 3>> f.sff 2>&1; cat f.sff" "kept"
run_mend to-stdout-past-start "(echo x; flowset -o /dev/stdout \$IN/srt.sff) > f.sff; [ \"\$(cat f.sff)\" = x ] && echo kept" "kept"
run_mend from-dash "cat \$IN/srt.sff | flowset -o out.sff - 2>&1" "Error:  SFF input must be a file, not standard input:  -"
run_mend from-stdin-pipe "cat \$IN/srt.sff | flowset -o out.sff /dev/stdin 2>&1" \
    "Error:  SFF input must be a file, not a pipe, FIFO, socket or terminal:  /dev/stdin"
run_mend from-fifo "mkfifo in.fifo; exec 3<> in.fifo; timeout 5 flowset -o out.sff in.fifo 2>&1" \
    "Error:  SFF input must be a file, not a pipe, FIFO, socket or terminal:  in.fifo"

# A standard output that is a file the run reads (an input, standard input,
# an accession list, through a link too) refuses the run; any other file,
# appended to or not, and the null device take the lines as before.
run_mend dump-appended-to-input "cp \$IN/srt.sff in.sff && flowdump in.sff >> in.sff; echo status \$?;
    cmp -s in.sff \$IN/srt.sff && echo unchanged" "unchanged"
run_mend dump-over-input "cp \$IN/mft.sff in.sff && ln -s in.sff l.sff && flowdump -s l.sff $(named mft) 1<> in.sff;
    cmp -s in.sff \$IN/mft.sff && echo unchanged" "unchanged"
run_mend dump-over-stdin "cp \$IN/srt.sff in.sff && flowdump -f - < in.sff >> in.sff; cmp -s in.sff \$IN/srt.sff &&
    echo unchanged" "unchanged"
run_mend flowset-over-input "cp \$IN/srt.sff in.sff && ln in.sff h.sff && flowset -o x.sff \$IN/mid.sff h.sff 1<> in.sff;
    echo status \$?; cmp -s in.sff \$IN/srt.sff && echo unchanged; ls" "unchanged"
run_mend flowset-appended-to-list "cp \$IN/some.txt l.txt && flowset -o x.sff -i l.txt \$IN/srt.sff >> l.txt; echo status \$?;
    cmp -s l.txt \$IN/some.txt && echo unchanged; ls" "unchanged"
run_case dump-appended-to-another "echo earlier > out.txt && flowdump \$IN/mid.sff >> out.txt"
run_case dump-stdin-to-another "flowdump -q - < \$IN/srt.sff > out.txt"
run_case dump-to-null "flowdump \$IN/srt.sff > /dev/null"
run_case flowset-appended-to-another "echo earlier > out.txt && flowset -o x.sff -i \$IN/some.txt \$IN/srt.sff >> out.txt"

echo "$count cases, $failed differ, $mended mended"
[ "$failed" -eq 0 ]

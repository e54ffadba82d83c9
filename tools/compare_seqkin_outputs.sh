#!/bin/sh
# Runs seqkin of two builds with the same option sets on the same files and
# compares everything each run produces: standard output, standard error,
# exit status and every file written. Used to show that a change to seqkin
# leaves its results byte for byte as they were.
#
# Two kinds of input: the examples, SFF files and read families made here,
# under the option sets of the tests and at -pct 99 and 100 (where what the
# seeds do not sample, and identical reads, matter most); and amplicon-like
# read sets written by bench_seqkin_real --write, under single link,
# -complete and -ave, each with and without -real, on one CPU and on four,
# at -pct 90, 97 and 100, with the statistics table, and for -complete and
# -ave the similarity records (-debug 47, and -study) in runs of their own.
#
# Standard error is compared after two normalisations applied to both
# sides: of each line only the text after its last carriage return is kept
# (how many progress updates a threaded run prints depends on timing), and
# the "Left out N reads: ..." loading summary is dropped. A single-link -real
# run whose standard error differs only in the joins figure of its progress
# line ("-> N of N reads, J joins, C clusters") is reported apart, not as a
# difference: that count depends on which candidates single link scores
# (one already in the query's cluster needs no score), the clusters do not.
#
# With DEDUP=1 in the environment every FASTA input keeps only the first
# of reads whose bases (or reverse complements) are identical: on such
# inputs no read has a copy, and only windows cut by -from/-for and the SFF
# files can still hold identical reads.
#
# Usage: sh tools/compare_seqkin_outputs.sh <old build dir> <new build dir> [reads]
# Each build dir holds bin/seqkin; the new one also bin/sffgen and
# bin/bench_seqkin_real. [reads] is the size of each amplicon-like set
# (2500). A build of an earlier commit, for instance:
#   git archive <commit> | tar -x -C /tmp/old-src
#   cmake -S /tmp/old-src -B /tmp/old-build -DCMAKE_BUILD_TYPE=Release
#   cmake --build /tmp/old-build --target seqkin
set -eu
[ $# -ge 2 ] || { echo "usage: $0 <old build dir> <new build dir> [reads]" >&2; exit 2; }
old=$(cd "$1" && pwd)
new=$(cd "$2" && pwd)
reads=${3:-2500}
examples=$(cd "$(dirname "$0")/../examples" && pwd)
work=$(mktemp -d "${TMPDIR:-/tmp}/compare-seqkin.XXXXXX")
trap 'rm -rf "$work"' EXIT
IN=$work/in
tools=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$IN"
cp "$examples/amplicons.fna" "$examples/reads.sff" "$examples/plain.sff" "$IN/"

# Families of reads from a few random templates, with substitutions,
# insertions, deletions, the odd N and reverse complements, so that pairs
# sit on both sides of the thresholds. $1 seed, $2 reads, $3 templates,
# $4 shortest and $5 longest template.
families() {
    awk -v seed="$1" -v reads="$2" -v templates="$3" -v lo="$4" -v hi="$5" 'BEGIN {
        srand(seed)
        for (t = 0; t < templates; t++) {
            n = lo + int(rand() * (hi - lo + 1)); s = ""
            for (i = 0; i < n; i++) s = s substr("ACGT", int(rand() * 4) + 1, 1)
            tpl[t] = s
        }
        comp["A"] = "T"; comp["C"] = "G"; comp["G"] = "C"; comp["T"] = "A"; comp["N"] = "N"
        for (r = 0; r < reads; r++) {
            s = tpl[int(rand() * templates)]; e = 5 + int(rand() * 40); out = ""
            for (i = 1; i <= length(s); i++) {
                roll = int(rand() * 1000); c = substr(s, i, 1)
                if (roll < e / 3) continue
                if (roll < 2 * e / 3) out = out substr("ACGT", int(rand() * 4) + 1, 1)
                if (roll < e) c = substr("ACGTN", int(rand() * 5) + 1, 1)
                out = out c
            }
            if (rand() < 0.25) { rc = ""; for (i = length(out); i >= 1; i--) rc = rc comp[substr(out, i, 1)]; out = rc }
            printf ">r%d\n%s\n", r, out
        }
    }'
}
families 7 300 12 150 350 > "$IN/fam.fna"
families 8 80 4 60 120 > "$IN/short.fna"
"$new/bin/sffgen" -seed 3 -reads 200 -flows 400 -minlen 60 -maxlen 200 "$IN/gen.sff" > /dev/null
# The same reads and one more with the index (8 + 20 bytes a read) among
# them, without and with the zero bytes up to the next multiple of 8.
for pad in "" -indexpad; do
    "$new/bin/sffgen" -seed 3 -reads 201 -flows 400 -minlen 60 -maxlen 200 -indexafter 70 $pad \
        "$IN/gen-index$pad.sff" > /dev/null
done
# 1,024 SFF files of one read each.
mkdir "$IN/many"
for i in $(seq 1000 2023); do
    "$new/bin/sffgen" -seed "$i" -reads 1 -flows 100 -maxlen 60 "$IN/many/s$i.sff" > /dev/null
done
for seed in 1 2 3; do
    "$new/bin/bench_seqkin_real" --write "$IN/reads$seed.fna" "$reads" "$seed"
done
"$new/bin/bench_seqkin_dups" --write "$IN/dups.fna" 10000
# X and Y tie at 1.0 with the class {c1, c2}.
awk 'function run(c, n) { s = ""; while (n-- > 0) s = s c; return s }
    BEGIN { c = run("A", 40) run("C", 40) run("G", 40) run("T", 40)
            printf ">X\n%s\n>Y\n%s\n>c1\n%s\n>c2\n%s\n", run("A", 80) run("C", 80), run("A", 80) run("G", 80), c, c }' > "$IN/xy.fna"
# dedup <file>: the FASTA file with every read whose bases, in upper case,
# or their reverse complement an earlier read holds left out.
dedup() {
    awk 'function flush() {
            if (name == "") return
            key = toupper(seq); rc = ""
            for (i = length(key); i >= 1; i--) { c = substr(key, i, 1); rc = rc (c in comp ? comp[c] : c) }
            if (!(key in seen) && !(rc in seen)) printf "%s\n%s\n", name, seq
            seen[key] = 1
        }
        BEGIN { comp["A"] = "T"; comp["C"] = "G"; comp["G"] = "C"; comp["T"] = "A" }
        /^>/ { flush(); name = $0; seq = ""; next }
        { seq = seq $0 }
        END { flush() }' "$1" > "$1.dedup" && mv "$1.dedup" "$1"
}
if [ "${DEDUP:-0}" = 1 ]; then
    for f in fam short amplicons reads1 reads2 reads3; do dedup "$IN/$f.fna"; done
fi
# Quality files beside short.fna, a score of 30 for each base: read as the
# stem's (q/stem), the first name's before the stem's (q/first, whose stem
# file is no quality file), the stem's after a dangling link (q/dangling);
# one of the wrong length (q/bad), a directory (q/dir). q/near leads to a
# directory whose absolute name leaves 4,093 characters to a.fna, b.fna and
# c.fna in it: the names of their quality files are longer than PATH_MAX;
# a.fna.qual is there, c.qual fits and is there, b.fna has none.
awk '/^>/ { if (q != "") print q; print; q = ""; next }
    { for (i = 0; i < length($0); i++) q = q (q == "" ? "" : " ") "30" } END { print q }' "$IN/short.fna" > "$IN/short.qual"
for d in stem first dangling bad dir; do mkdir -p "$IN/q/$d" && cp "$IN/short.fna" "$IN/q/$d/in.fna"; done
cp "$IN/short.qual" "$IN/q/stem/in.qual"
cp "$IN/short.qual" "$IN/q/first/in.fna.qual" && echo '>x' > "$IN/q/first/in.qual"
ln -s nothere.qual "$IN/q/dangling/in.fna.qual" && cp "$IN/short.qual" "$IN/q/dangling/in.qual"
printf '>r0\n30 30\n' > "$IN/q/bad/in.qual"
mkdir "$IN/q/dir/in.fna.qual"
near=$IN/q link=
while [ $((4093 - 6 - ${#near})) -gt 1 ]; do
    room=$((4093 - 6 - ${#near} - 1))
    [ $room -gt 250 ] && room=200
    name=$(printf "%${room}s" "" | tr ' ' d)
    near=$near/$name
    mkdir "$near"
    link=${link:+$link/}$name
done
ln -s "$link" "$IN/q/near"
for f in a b c; do cp "$IN/short.fna" "$near/$f.fna"; done
(cd "$near" && cp "$IN/short.qual" a.fna.qual && cp "$IN/short.qual" c.qual)

# run_both and run_mend (run_case is this script's own, below).
. "$(dirname "$0")/compare_common.sh"
noted=0
# progress_without_joins <file>: the file with the joins figure of the
# single-link progress line blanked.
progress_without_joins() {
    sed 's/^\(  -> [0-9]* of [0-9]* reads, \)[0-9]*\( joins, [0-9]* clusters\)$/\1J\2/' "$1"
}
# run_case <name> <arguments>: runs seqkin of each build with the arguments
# in a fresh directory, then compares the results.
run_case() {
    count=$((count + 1))
    name=$(echo "$1" | tr ' /' '__')
    for side in old new; do
        eval "bin=\$$side/bin"
        dir=$work/$side/$name
        mkdir -p "$dir"
        rc=0
        (cd "$dir" && IN="$IN" eval "exec \"$bin/seqkin\" $2" > stdout 2> stderr.raw < /dev/null) || rc=$?
        echo "$rc" > "$dir/status"
        sed 's/.*\r//' "$dir/stderr.raw" | grep -v '^Left out [0-9]* reads: ' > "$dir/stderr" || true
        rm "$dir/stderr.raw"
    done
    a=$work/old/$name
    b=$work/new/$name
    if diff -r "$a" "$b" > /dev/null; then
        :
    elif diff -r -x stderr "$a" "$b" > /dev/null && case " $2 " in *" -real "*) true ;; *) false ;; esac &&
        progress_without_joins "$a/stderr" > "$work/joins.old" && progress_without_joins "$b/stderr" > "$work/joins.new" &&
        cmp -s "$work/joins.old" "$work/joins.new"; then
        noted=$((noted + 1))
        echo "joins count differs: $name: seqkin $2"
        diff "$a/stderr" "$b/stderr" | sed 's/^/    /' || true
    else
        failed=$((failed + 1))
        echo "DIFFERS: $name: seqkin $2"
        diff -r "$a" "$b" | head -n 5
    fi
    rm -rf "$a" "$b"
}

OUT="-o out.fna -omembers m.tsv -ostats s.tsv"
for cpu in 1 4; do
    for opts in "" "-fast" "-faster" "-norev -pct 80" "-real" "-real -pct 85" "-real -pct 50" "-real -pct 60" \
        "-pct 95" "-pct 70 -fast" "-from 11 -for 200 -mincs 3" "-first 2 -mincs 2" "-sl 12 -ss 4" "-sl 20 -ss 24" \
        "-minsf 3" "-minrl 200 -maxrl 300" "-complete" "-complete -real" "-complete -fast" "-complete -large" \
        "-complete -merge" "-complete -proof p.txt" "-ave" "-ave -real -pct 85" "-complete -norev -pct 80" \
        "-pct 100" "-pct 99" "-fast -pct 100" "-ave -pct 99" "-real -pct 100" "-real -pct 99" "-complete -real -pct 100"; do
        run_case "cpu$cpu $opts" "-cpu $cpu $opts $OUT \$IN/fam.fna"
    done
    for opts in "" "-real" "-complete" "-fast -pct 85"; do
        run_case "short cpu$cpu $opts" "-cpu $cpu $opts $OUT \$IN/short.fna"
        run_case "sff cpu$cpu $opts" "-cpu $cpu $opts $OUT \$IN/gen.sff \$IN/reads.sff"
        run_case "amplicons cpu$cpu $opts" "-cpu $cpu $opts $OUT \$IN/amplicons.fna"
    done
    run_case "quiet cpu$cpu" "-cpu $cpu -quiet -real -o - \$IN/fam.fna"
    run_case "study cpu$cpu" "-cpu $cpu -study -complete \$IN/fam.fna"
done
run_case "study single" "-cpu 2 -study \$IN/fam.fna"
for opts in "-exact -ohist h.txt" "-exact -from 3 -for 6 -mincs 2 -first 3 -ohist -" "-exact -norev -cpu 2" \
    "-artifact -sl 8 -ss 4 -minsf 3 -from 3" "-artifact -minartlen 40" "-diff" "-diff -sl 12" \
    "-debug 3" "-debug 8" "-debug 46" "-debug 47" "-debug 47 -complete"; do
    run_case "$opts" "$opts -o out.fna -omembers m.tsv \$IN/fam.fna \$IN/gen.sff"
done
# The demo's two runs, option errors and refusals.
run_case demo-real "-real -cpu 2 -quiet -o clusters.fna -omembers members.tsv -ostats stats.tsv \$IN/amplicons.fna"
run_case demo-exact "-exact -quiet -for 2 -ohist - -o - \$IN/reads.sff \$IN/plain.sff"
for opts in "" "-help" "-version" "-pct 0 \$IN/fam.fna" "-pct 101 \$IN/fam.fna" "-exact -complete \$IN/fam.fna" \
    "-sl 33 \$IN/fam.fna" "-ss 0 \$IN/fam.fna" "-cpu -1 \$IN/fam.fna" "-x \$IN/fam.fna" "\$IN/missing.fna" \
    "-omembers QelReadClusters.fna \$IN/fam.fna" "-o a.fna -omembers a.fna \$IN/fam.fna" "-from -2 \$IN/fam.fna"; do
    run_case "args $opts" "$opts"
done

# Quality files beside a FASTA input that the lookup of quality-file names
# leaves alone: the stem's, the first name's before the stem's, the stem's
# after a dangling link, one of the wrong length, a directory, and one that
# is there beside an input near PATH_MAX, whose name no run reaches.
for d in stem first dangling bad dir near; do
    f=in; [ $d = near ] && f=a
    run_case "quality $d" "-o out.fna -omembers m.tsv \$IN/q/$d/$f.fna"
done

# The amplicon-like sets, each mode at two thresholds and on one CPU and four.
for seed in 1 2 3; do
    for pct in 90 97 100; do
        for cpu in 1 4; do
            for mode in "" -complete -ave; do
                for opts in "$mode -pct $pct -cpu $cpu" "$mode -real -pct $pct -cpu $cpu -ostats stats.tsv"; do
                    opts=${opts# }
                    run_case "set$seed $opts" "$opts -o out.fna -omembers members.tsv \$IN/reads$seed.fna"
                done
                [ -z "$mode" ] && continue
                opts="$mode -real -pct $pct -cpu $cpu -debug 47"
                run_case "set$seed $opts" "$opts -o out.fna -omembers members.tsv \$IN/reads$seed.fna"
            done
            opts="-complete -real -study -pct $pct -cpu $cpu"
            run_case "set$seed $opts" "$opts -o out.fna -omembers members.tsv \$IN/reads$seed.fna"
        done
    done
done
# Other roads through the confirmation: shared seeds, one strand, a window,
# and -faster (on one CPU only: with a pool, which reads it absorbs depends
# on thread timing).
for cpu in 1 4; do
    for extra in -fast -norev "-from 21 -for 250" -faster; do
        [ "$extra" = -faster ] && [ $cpu != 1 ] && continue
        for mode in "" -complete; do
            opts="$mode -real $extra -pct 92 -cpu $cpu -ostats stats.tsv"
            opts=${opts# }
            run_case "set1 $opts" "$opts -o out.fna -omembers members.tsv \$IN/reads1.fna"
        done
    done
done

# Outputs judged before loading: standard output where -o - goes to a file
# is compared like any other output; one that cannot be made is refused
# with its reason; the null device may take any number of outputs.
run_mend stdout-members "seqkin -o - -omembers /dev/stdout \$IN/fam.fna > f.txt; echo status \$?" "status 255"
run_mend stdout-over-input "cp \$IN/fam.fna in.fna && seqkin -o - in.fna 1<> in.fna; cmp -s in.fna \$IN/fam.fna &&
    echo unchanged" "unchanged"
run_mend no-directory "seqkin -o nodir/x.fna \$IN/fam.fna > /dev/null; echo status \$?" "status 255"
run_mend members-directory "mkdir d && seqkin -o out.fna -omembers d \$IN/fam.fna; echo status \$?" "status 255"
run_mend null-twice "seqkin -quiet -o /dev/null -omembers /dev/null \$IN/fam.fna; echo status \$?" "status 0"
# "-" is standard output only for -o and -ohist; standard error and the
# debug outputs are judged too; a closed standard stream takes no output;
# a FIFO input is refused; an SFF read clipped past its bases keeps nothing.
run_mend dash-members-over-input "cp \$IN/fam.fna ./- && seqkin -o x.fna -omembers - ./-; cmp -s ./- \$IN/fam.fna &&
    echo unchanged" "unchanged"
run_mend dash-two-files "seqkin -quiet -o - -omembers - \$IN/fam.fna > f.txt; echo status \$?" "status 0"
run_mend stderr-output "seqkin -o o.fna \$IN/fam.fna 2> o.fna; echo status \$?" "status 255"
run_mend stdout-closed "seqkin -quiet -o - \$IN/fam.fna >&-; echo status \$?" "status 255"
run_mend stdout-closed-members "seqkin -o - -omembers mm.tsv \$IN/fam.fna >&- 2> /dev/null; [ -e mm.tsv ] ||
    echo no members file" "no members file"
run_mend stderr-closed "seqkin -o o.fna \$IN/fam.fna 2>&-; seqkin -o p.fna \$IN/fam.fna 2> /dev/null;
    cmp -s o.fna p.fna && echo same" "same"
run_mend debug-over-input "cp \$IN/fam.fna COMPLETE.DEBUG && seqkin -debug 47 -complete -o o.fna COMPLETE.DEBUG;
    cmp -s COMPLETE.DEBUG \$IN/fam.fna && echo unchanged" "unchanged"
run_mend study-over-input "cp \$IN/fam.fna JOINS.APPROX && seqkin -study -cpu 2 -o o.fna JOINS.APPROX;
    cmp -s JOINS.APPROX \$IN/fam.fna && echo unchanged" "unchanged"
run_mend fifo-input "mkfifo ff && timeout 30 seqkin -o p.fna ff; echo status \$?" "status 255"
run_mend stdin-pipe "cat \$IN/fam.fna | seqkin -o p.fna /dev/stdin 2>&1; echo status \$?" \
    "Error:  Input must be a file, not a pipe, FIFO, socket or terminal:  /dev/stdin"
# An input is looked up once: swapped for another file while seqkin waits
# at its first message (standard error a full pipe), after the checks and
# before the load, the other file is not loaded: the run is refused.
run_mend input-swapped-after-check "cp \$IN/fam.fna in.fna && cp \$IN/short.fna other.fna &&
    { head -c 65536 /dev/zero; seqkin -exact -o o.fna in.fna; } 2>&1 |
    { sleep 2; mv other.fna in.fna; cat > /dev/null; }; [ -e o.fna ] || echo refused" "refused"
run_mend sff-clip-past-bases "cp \$IN/gen.sff c.sff &&
    hl=\$(od -An -tu1 -j24 -N2 c.sff | awk '{print \$1 * 256 + \$2}') &&
    printf '\\377\\360' | dd of=c.sff bs=1 seek=\$((hl + 8)) conv=notrunc 2> /dev/null &&
    seqkin -o o.fna c.sff; echo status \$?" "status 0"
# An index among the reads, padded to a multiple of 8 or not: the input
# check and the loading read on after it.
for pad in "" -indexpad; do
    run_mend "sff-index$pad" "seqkin -quiet -o o.fna -omembers m.tsv \$IN/gen-index$pad.sff; echo status \$?" "status 0"
done
# As a user who may not write the current directory.
if [ "$(id -u)" = 0 ] && command -v runuser > /dev/null && id nobody > /dev/null 2>&1; then
    chmod 755 "$work"
    run_mend dash-members-unwritable "runuser -u nobody -- \$(command -v seqkin) -o /dev/null -omembers - \
        \$IN/fam.fna; echo status \$?" "status 255"
    run_mend large-temp-unwritable "runuser -u nobody -- \$(command -v seqkin) -complete -large -o - \
        \$IN/fam.fna 2>&1 > /dev/null | grep -o 'cannot be made'" "cannot be made"
    # Another user's file in a sticky directory, which the user may write,
    # is written while the kernel protects such files.
    if [ -w /proc/sys/fs/protected_regular ]; then
        run_mend protected-regular "mkdir -m 1777 st && touch st/m.tsv && chown 4000 st/m.tsv && chmod 666 st/m.tsv &&
            $tools/with_protection.sh protected_regular 1 runuser -u nobody -- \$(command -v seqkin) -o /dev/null \
            -omembers st/m.tsv \$IN/fam.fna 2> /dev/null; head -c 5 st/m.tsv; echo" "Accno"
    fi
fi
# Another user's link to an input in a sticky directory anyone may write,
# while the kernel protects links: the run is refused, and an output named
# as the file the link leads to does not cut it.
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/fs/protected_symlinks ]; then
    run_mend protected-input "mkdir s && chmod 1777 s && cp \$IN/fam.fna big.fna && ln -s ../big.fna s/in.fna &&
        chown -h 4000 s/in.fna && $tools/with_protection.sh protected_symlinks 1 seqkin -o big.fna s/in.fna 2>&1;
        cmp -s big.fna \$IN/fam.fna && echo unchanged" "unchanged"
fi
# A class of identical reads is one unit under -complete and -ave: other
# pairs at 1.0 do not part it, and copies cost what one read costs; out of
# memory ends with status 255.
run_mend class-tie "seqkin -quiet -complete -pct 90 -o o.fna -omembers m.tsv \$IN/xy.fna &&
    sed -n 's/^c[12]\t//p' m.tsv | uniq | wc -l" "1"
for mode in -complete -ave; do
    run_mend "copies$mode" "(ulimit -v 200000; seqkin -quiet $mode -pct 90 -cpu 1 -o o.fna \$IN/dups.fna); echo status \$?" "status 0"
done
run_mend out-of-memory "(ulimit -v 30000; seqkin -quiet -complete -pct 90 -cpu 1 -o o.fna \$IN/dups.fna); echo status \$?" "status 255"

# A name of a standard stream closed at start takes no output; a failed
# write to standard output fails the run; a socket is no output; the -large
# temporary file's name is judged before loading; memory that runs out as
# seqkin starts ends with status 255, not in an abort.
run_mend stdout-name-closed "seqkin -quiet -o /dev/stdout \$IN/fam.fna >&-; echo status \$?" "status 255"
run_mend stdin-name-closed "seqkin -quiet -o o.fna -omembers /dev/fd/0 \$IN/fam.fna <&-; echo status \$?" "status 255"
run_mend stderr-name-closed "seqkin -o o.fna -ostats /dev/stderr \$IN/fam.fna 2>&-; echo status \$?" "status 255"
run_mend hist-stdout-full "seqkin -quiet -exact -o h.fna -ohist - \$IN/fam.fna > /dev/full; echo status \$?" "status 255"
run_mend diff-stdout-full "seqkin -diff \$IN/fam.fna > /dev/full 2> /dev/null; echo status \$?" "status 255"
if command -v python3 > /dev/null; then
    run_mend socket-members "python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"sock\")' &&
        seqkin -quiet -o o.fna -omembers sock \$IN/fam.fna; echo status \$?" "status 255"
fi
run_mend large-long-name "seqkin -complete -large -o \$(printf '%0254d' 0) \$IN/fam.fna 2>&1 > /dev/null |
    grep -o 'cannot be made:  File name too long'" "cannot be made:  File name too long"
run_mend start-out-of-memory "for kb in \$(seq 14000 16 18000); do (ulimit -v \$kb; exec seqkin) > /dev/null 2>&1;
    [ \$? = 134 ] && echo abort; done | grep -q abort || echo no abort" "no abort"
# No input is held open between its reads: 1,024 inputs run under a hard
# limit of 1,024 open files, two under a limit of 6. The quality file
# beside a FASTA input is an input: no output may be it, and a FIFO there
# is refused, not waited on.
run_mend many-inputs "for i in \$(seq 1000 2023); do printf '>r%s\\nACGTACGTTGCAACGTAGGCTAGCTAGGATCGATCGGATCCGATGCATGC\\n' \$i \\
    > f\$i.fna; done; (ulimit -n 1024; seqkin -quiet -exact -o o.fna f*.fna); echo status \$?" "status 0"
run_mend two-inputs-six-files "cp \$IN/fam.fna a.fna && cp \$IN/short.fna b.fna &&
    (ulimit -n 6; seqkin -quiet -o o.fna a.fna b.fna); echo status \$?" "status 0"
# SFF inputs are closed once loaded too: 1,024 of them run under a limit of
# 1,024, soft or hard; at every limit a run with SFF inputs either writes
# what it writes without one or is refused with nothing written.
run_mend many-sff-inputs "(ulimit -S -n 1024; seqkin -quiet -exact -o o.fna \$IN/many/s*.sff); soft=\$?;
    (ulimit -n 1024; seqkin -quiet -exact -o p.fna \$IN/many/s*.sff); echo status \$soft \$?" "status 0 0"
for run in "outputs:-o o.fna -omembers m.tsv -ostats s.tsv \$IN/fam.fna \$IN/reads.sff" \
    "two-sff:-pct 50 -o o.fna \$IN/reads.sff \$IN/plain.sff"; do
    run_mend "sff-limit-${run%%:*}" "mkdir ref && (cd ref && seqkin -quiet ${run#*:} > out.txt 2> /dev/null) &&
        for n in \$(seq 4 12); do rm -f o.fna m.tsv s.tsv; (ulimit -n \$n; exec seqkin -quiet ${run#*:}) > out.txt 2> /dev/null;
        if [ \$? = 0 ]; then for f in o.fna m.tsv s.tsv out.txt; do [ ! -e ref/\$f ] || cmp -s \$f ref/\$f || echo bad; done;
        else for f in o.fna m.tsv s.tsv; do [ ! -e \$f ] || echo bad; done; [ ! -s out.txt ] || echo bad; fi; done |
        grep -q bad || echo sound" "sound"
done
run_mend quality-output "cp \$IN/fam.fna in.fna && awk '/^>/ { if (q != \"\") print q; print; q = \"\"; next }
    { for (i = 0; i < length(\$0); i++) q = q (q == \"\" ? \"\" : \" \") \"30\" } END { print q }' in.fna > in.qual &&
    cp in.qual q.keep && seqkin -quiet -o in.qual in.fna; cmp -s in.qual q.keep && echo unchanged" "unchanged"
run_mend quality-fifo "cp \$IN/fam.fna in.fna && mkfifo in.qual && timeout 30 seqkin -o o.fna in.fna; echo status \$?" \
    "status 255"

# An output that cannot be opened when it is written (here for want of a
# descriptor, at every limit that lets the inputs load) ends with status
# 255, not 0; -diff takes no closed standard output; the -large temporary
# file that cannot be written ends with its message, not an internal error.
run_mend late-open "for n in \$(seq 4 12); do (ulimit -n \$n; exec seqkin -quiet -pct 90 -cpu 1 -o o.fna -omembers m.tsv \
    -ostats s.tsv \$IN/fam.fna) >&- 2> e.txt; [ \$? = 0 ] && grep -q open e.txt && echo lost; done | grep -q lost ||
    echo nothing lost" "nothing lost"
run_mend diff-stdout-closed "seqkin -diff \$IN/fam.fna >&-; echo status \$?" "status 255"
run_mend large-temp-limit "(trap '' XFSZ; ulimit -f 1; seqkin -quiet -complete -pct 85 -large -o o.fna \
    \$IN/reads1.fna) 2> e.txt; echo status \$?; grep -q 'Error writing joins temporary' e.txt &&
    ! grep -q internal e.txt && echo temp message" "temp message"

# An input that is there but cannot be reached is refused with the
# system's reason, not as missing; one in a directory whose absolute name is
# longer than PATH_MAX is read by the name given; a quality file the user
# may not read refuses the run.
run_mend input-loop "ln -s loop.fna loop.fna; seqkin -o o.fna loop.fna 2>&1 |
    grep -o 'loop.fna:  Too many levels of symbolic links'" "loop.fna:  Too many levels of symbolic links"
run_mend input-through-file "seqkin -o o.fna \$IN/fam.fna/x 2>&1 | grep -o 'fam.fna/x:  Not a directory'" \
    "fam.fna/x:  Not a directory"
if command -v python3 > /dev/null; then
    run_mend input-deep-directory "python3 -c '
import os, shutil, subprocess
top, name = os.getcwd(), \"d\" * 250
for i in range(18): os.mkdir(name); os.chdir(name)
shutil.copy(os.environ[\"IN\"] + \"/fam.fna\", \"in.fna\")
status = subprocess.run([\"seqkin\", \"-quiet\", \"-o\", \"-\", \"in.fna\"], stdout=subprocess.DEVNULL).returncode
os.chdir(top); shutil.rmtree(name); print(\"status\", status)'" "status 0"
fi
if [ "$(id -u)" = 0 ] && command -v runuser > /dev/null && id nobody > /dev/null 2>&1; then
    run_mend input-private-directory "mkdir -m 700 priv && cp \$IN/fam.fna priv/in.fna &&
        runuser -u nobody -- \$(command -v seqkin) -o /dev/null priv/in.fna 2>&1 |
        grep -o 'priv/in.fna:  Permission denied'" "priv/in.fna:  Permission denied"
    run_mend quality-unreadable "cp \$IN/fam.fna in.fna && echo '>x' > in.qual && chmod 600 in.qual &&
        runuser -u nobody -- \$(command -v seqkin) -o /dev/null in.fna 2> /dev/null; echo status \$?" "status 255"
fi

# A quality-file name that leads to no file is none, and the next name is
# tried: beside an input named with 251 or 255 characters (the first name
# longer than a file name may be), a loop of links, a link through a file,
# and beside an input whose absolute name is 4,093 characters.
run_mend quality-long-names "for n in \$(printf '%0247d' 0) \$(printf '%0251d' 0); do cp \$IN/short.fna \$n.fna &&
    seqkin -quiet -o o.fna \$n.fna; echo status \$?; done | uniq" "status 0"
run_mend quality-long-name-stem "n=\$(printf '%0247d' 0) && cp \$IN/short.fna \$n.fna && cp \$IN/short.qual \$n.qual &&
    cp \$IN/short.fna in.fna && cp \$IN/short.qual in.qual && seqkin -o long.fna \$n.fna 2> e.txt &&
    grep -q 'with quality scores' e.txt && seqkin -quiet -o short.fna in.fna && cmp -s long.fna short.fna &&
    echo same, with quality scores" "same, with quality scores"
run_mend quality-loop "cp \$IN/short.fna in.fna && ln -s in.fna.qual in.fna.qual && seqkin -quiet -o o.fna in.fna;
    echo status \$?; rm in.fna.qual" "status 0"
run_mend quality-loop-stem "cp \$IN/short.fna in.fna && ln -s in.fna.qual in.fna.qual && cp \$IN/short.qual in.qual &&
    seqkin -o o.fna in.fna 2>&1 | grep -o 'with quality scores'; rm in.fna.qual" "with quality scores"
run_mend quality-through-file "cp \$IN/short.fna in.fna && ln -s in.fna/x in.fna.qual && seqkin -quiet -o o.fna in.fna;
    echo status \$?; rm in.fna.qual" "status 0"
run_mend quality-near-path-max "seqkin -quiet -o o.fna \$IN/q/near/b.fna 2> /dev/null; echo status \$?" "status 0"
run_mend quality-near-path-max-stem "seqkin -o o.fna \$IN/q/near/c.fna 2>&1 | grep -o 'with quality scores'" \
    "with quality scores"

# A standard output that is an input or an input's quality file refuses the
# run before anything is loaded: -diff answers there, and -o falls back there
# when its file cannot be opened late.
run_mend diff-appended-to-input "cp \$IN/fam.fna in.fna && seqkin -diff in.fna >> in.fna; echo status \$?;
    cmp -s in.fna \$IN/fam.fna && echo unchanged" "unchanged"
run_mend diff-over-input "cp \$IN/fam.fna in.fna && ln -s in.fna l.fna && seqkin -diff l.fna 1<> in.fna; echo status \$?;
    cmp -s in.fna \$IN/fam.fna && echo unchanged" "unchanged"
run_mend stdout-on-input "cp \$IN/fam.fna in.fna && seqkin -quiet -o o.fna in.fna >> in.fna; echo status \$?; ls" "status 255"
run_mend stdout-on-quality "cp \$IN/fam.fna in.fna && awk '/^>/ { if (q != \"\") print q; print; q = \"\"; next }
    { for (i = 0; i < length(\$0); i++) q = q (q == \"\" ? \"\" : \" \") \"30\" } END { print q }' in.fna > in.qual &&
    cp in.qual q.keep && seqkin -diff in.fna >> in.qual; cmp -s in.qual q.keep && echo unchanged" "unchanged"

echo "$count cases, $failed differ, $mended mended, $noted more differ only in a single-link -real joins count"
[ "$failed" -eq 0 ]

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
tools=$(cd "$(dirname "$0")" && pwd)
mkdir -p "$IN"

# make <name> <bases per line> <values per line> <quality headers: same|own>
#      <line end> <value prefix> <blank lines: 0|1>
# Reads of 1 to 400 bases (10 at least with a MID), a fifth of them starting
# with a MID.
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
            len = length(s)  # a MID makes a read of fewer bases ten long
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

# run_both, run_case and run_mend, and their counters.
. "$(dirname "$0")/compare_common.sh"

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


# A replaced file keeps its mode; names as long as the directory takes are
# written; outputs that name one file (the quality file a link to the FASTA
# file, split files through a link) are refused before anything is written.
run_mend own-input-mode "cp \$IN/written.fna \$IN/written.qual . && chmod 600 written.fna written.qual && umask 022 &&
    fastaset -o written.fna written.fna; ls -l written.fna written.qual | cut -c 1-10 | uniq" "-rw-------"
run_mend long-name "n=\$(printf 'n%.0s' \$(seq 1 250)); fastaset -o \$n.fna \$IN/written.fna; echo status \$?; ls" "status 0"
run_mend qual-link "ln -s out.fna out.qual; fastaset -o out.fna \$IN/written.fna; echo status \$?; ls; rm out.qual" \
    "status 255"
run_mend split-link "ln -s Reads.MID1.fna Reads.MID2.qual; fastaset -mcf \$IN/mids.parse -s vqmids \$IN/written.fna;
    echo status \$?; ls; rm Reads.MID2.qual" "status 255"
if [ "$(id -u)" = 0 ] && command -v runuser > /dev/null && id nobody > /dev/null 2>&1; then
    # As a user who is not root, in a directory that user may not write: an
    # existing output is written in place; one that is an input is refused.
    chmod 755 "$work"
    run_mend not-writable-dir "mkdir ro && cp \$IN/written.fna \$IN/written.qual ro/ && touch ro/out.fna ro/out.qual &&
        chmod 666 ro/* && f=\$(command -v fastaset) && runuser -u nobody -- \$f -o ro/out.fna ro/written.fna;
        echo status \$?; cmp -s ro/out.qual ro/written.qual && echo written;
        runuser -u nobody -- \$f -o ro/written.fna ro/written.fna; echo status \$?; ls ro" "written"
    # Both outputs are judged before either is opened: the FASTA file is
    # left as it was when the quality file cannot be made.
    run_mend half-writable "mkdir ro && echo earlier > ro/y.fna && chmod 666 ro/y.fna && f=\$(command -v fastaset) &&
        runuser -u nobody -- \$f -o ro/y.fna \$IN/written.fna; echo status \$?; cat ro/y.fna" "earlier"
    # A sticky directory: another user's output is written in place, and
    # must not be standard output, which carries the progress lines.
    run_mend in-place-stdout "mkdir st && chmod 1777 st && echo earlier > st/x.fna && chmod 666 st/x.fna &&
        f=\$(command -v fastaset) && runuser -u nobody -- \$f -o st/x.fna \$IN/written.fna 1<> st/x.fna; echo status \$?" \
        "status 255"
    # Such an output on standard output is refused before the first progress
    # line, which would land in it: the file keeps what it held.
    run_mend in-place-stdout-kept "mkdir st && chmod 1777 st && echo earlier > st/x.fna && chmod 666 st/x.fna &&
        f=\$(command -v fastaset) && runuser -u nobody -- \$f -o st/x.fna \$IN/written.fna 1<> st/x.fna; cat st/x.fna" \
        "earlier"
    # So are the quality file and the split outputs, named before the reads
    # are in by the MIDs of the scheme.
    run_mend in-place-qual-stdout-kept "mkdir st && chmod 1777 st && echo earlier > st/x.qual && chmod 666 st/x.qual &&
        f=\$(command -v fastaset) && runuser -u nobody -- \$f -o st/x.fna \$IN/written.fna 1<> st/x.qual; cat st/x.qual" \
        "earlier"
    run_mend in-place-split-stdout-kept "mkdir st && chmod 1777 st && echo earlier > st/Reads.MID1.fna &&
        chmod 666 st/Reads.MID1.fna && f=\$(command -v fastaset) &&
        runuser -u nobody -- \$f -mcf \$IN/mids.parse -s vqmids -o st/Reads.fna \$IN/written.fna 1<> st/Reads.MID1.fna;
        cat st/Reads.MID1.fna" "earlier"
    run_mend in-place-split-stderr-first "mkdir st && chmod 1777 st && echo earlier > st/Reads.MID2.fna &&
        chmod 666 st/Reads.MID2.fna && f=\$(command -v fastaset) &&
        runuser -u nobody -- \$f -mcf \$IN/mids.parse -s vqmids -o st/Reads.fna \$IN/written.fna > progress 2<> st/Reads.MID2.fna;
        echo status \$?; [ -s progress ] || echo no progress" "no progress"
    # A user's own set-user and set-group bits stay on the outputs it replaces.
    run_mend setid-kept "chmod 777 . && cp \$IN/written.fna \$IN/written.qual . && touch out.fna out.qual &&
        chown 65534:65534 out.fna out.qual && chmod 4755 out.fna && chmod 2775 out.qual &&
        runuser -u nobody -- \$(command -v fastaset) -o out.fna written.fna > /dev/null;
        ls -l out.fna out.qual | cut -c 1-10 | paste -sd ' '" "-rwsr-xr-x -rwxrwsr-x"
fi
# An output that cannot be made is refused before anything is read, with
# its reason; one named by a descriptor open on an input is written in
# place over it, and refused.
run_mend no-directory "fastaset -o nodir/out.fna \$IN/written.fna 2>&1" \
    "Error:  Output file nodir/out.fna cannot be written:  No such file or directory."
run_mend descriptor-on-input "cp \$IN/written.fna \$IN/written.qual . && fastaset -o /dev/fd/3 written.fna 3<> written.fna;
    echo status \$?; cmp -s written.fna \$IN/written.fna && echo unchanged" "unchanged"
# An output named by a descriptor open for appending, or past the start of
# its file, is refused and the file keeps what it held: through /proc, the
# thread's table, and a split output linked there (an input without a
# quality file, so that none is written).
run_mend to-descriptor-appended "cp \$IN/written.fna bases.fna && for o in /dev/fd/3 /proc/self/fd/3 /proc/thread-self/fd/3; do
    echo kept > f.fna; fastaset -o \$o bases.fna 3>> f.fna > /dev/null; echo status \$?; cat f.fna; done" "kept"
run_mend split-descriptor-appended "cp \$IN/written.fna bases.fna && ln -s /proc/self/fd/3 Reads.MID1.fna && echo kept > f.fna &&
    fastaset -mcf \$IN/mids.parse -s vqmids bases.fna 3>> f.fna; echo status \$?; cat f.fna; rm Reads.MID1.fna" "kept"
run_mend to-descriptor-past-start "cp \$IN/written.fna bases.fna && exec 3> f.fna && echo kept >&3 &&
    fastaset -o /dev/fd/3 bases.fna; echo status \$?; cat f.fna" "kept"
# Standard output on a full device fails the run with a message.
run_mend full-stdout "fastaset -o out.fna \$IN/written.fna > /dev/full 2> err; echo status \$?; cat err; ls" \
    "Error:  Unable to write to standard output."
# A name not there yet in a directory bind-mounted at a second place: the
# quality file, through a link into the twin, is the FASTA file.
if [ "$(id -u)" = 0 ] && mkdir "$work/bind1" "$work/bind2" && mount --bind "$work/bind1" "$work/bind2" 2> /dev/null; then
    umount "$work/bind2"
    run_mend bind-mount "mkdir A B && mount --bind A B && ln -s ../B/x.fna A/x.qual && fastaset -o A/x.fna \$IN/written.fna;
        echo status \$?; umount B" "status 255"
fi
# Another user's link in a sticky directory anyone may write, while the
# kernel's protection of links forbids following it: the run is refused and
# the file it leads to kept. The setting is put back at once.
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/fs/protected_symlinks ]; then
    run_mend protected-link "mkdir s && chmod 1777 s && echo kept > target && ln -s ../target s/out.fna &&
        chown -h 4000 s/out.fna;
        $tools/with_protection.sh protected_symlinks 1 fastaset -o s/out.fna \$IN/written.fna; echo status \$?; cat target" \
        "status 255"
    # An input behind such a link is refused as such, not as missing (the
    # setting changed in turn with the tests that change it).
    run_mend protected-input "mkdir s && chmod 1777 s && ln -s \$IN/written.fna s/in.fna && chown -h 4000 s/in.fna &&
        $tools/with_protection.sh protected_symlinks 1 sh -c 'fastaset -o out.fna s/in.fna 2>&1; echo status \$?'" \
        "Error:  Input s/in.fna leads through the link s/in.fna, which this user may not follow:  another user's link in a sticky directory that anyone may write."
    # So is a directory input reached through the user's own link whose
    # text ends in "/", which makes the kernel judge the other user's link.
    run_mend protected-input-link-slash "mkdir s reads a && chmod 1777 s && cp \$IN/written.fna reads/ &&
        ln -s ../reads s/reads && chown -h 4000 s/reads && ln -s ../s/reads/ a/readslash &&
        $tools/with_protection.sh protected_symlinks 1 sh -c 'fastaset -o out.fna a/readslash 2>&1; echo status \$?'" \
        "Error:  Input a/readslash leads through the link a/../s/reads, which this user may not follow:  another user's link in a sticky directory that anyone may write."
fi

# A socket, which no output can open, is refused with the other outputs,
# before any sequence is generated.
if command -v python3 > /dev/null; then
    run_mend socket-qual "python3 -c 'import socket; socket.socket(socket.AF_UNIX).bind(\"out.qual\")' &&
        fastaset -o out.fna \$IN/written.fna 2> /dev/null | grep -c Generating" "0"
fi
# A name no file can be made under is refused before anything is written.
run_mend slash-name "fastaset -o x.fna/ \$IN/written.fna 2>&1" \
    "Error:  Output file x.fna/ cannot be written:  a name ending in \"/\" names a directory."
# While the kernel protects links and regular files: another user's link to a
# directory, in a sticky directory anyone may write, is followed in the middle
# of a path, by root and by a user who is not root; another user's quality
# file there that the user may write is written in place, and the FASTA file
# is not cut before it is open.
if [ "$(id -u)" = 0 ] && [ -w /proc/sys/fs/protected_symlinks ] && [ -w /proc/sys/fs/protected_regular ] &&
    command -v runuser > /dev/null && id nobody > /dev/null 2>&1; then
    chmod 755 "$work"
    run_mend mid-path-link "mkdir -m 1777 s && mkdir -m 777 real && ln -s ../real s/proj && chown -h 4000 s/proj &&
        cp \$IN/written.fna \$IN/written.qual . && chmod 644 written.* && f=\$(command -v fastaset) &&
        $tools/with_protection.sh protected_symlinks 1 \$f -o s/proj/o.fna written.fna; echo status \$?;
        rm -f real/* && $tools/with_protection.sh protected_symlinks 1 runuser -u nobody -- \$f -o s/proj/o.fna written.fna;
        echo status \$?; ls real" "status 0"
    run_mend protected-regular "mkdir -m 1777 st && echo earlier > st/x.fna && echo earlier > st/x.qual &&
        chown 4000 st/x.qual && chmod 666 st/x.fna st/x.qual && cp \$IN/written.fna \$IN/written.qual . &&
        chmod 644 written.* && f=\$(command -v fastaset) &&
        $tools/with_protection.sh protected_regular 1 runuser -u nobody -- \$f -o st/x.fna written.fna; echo status \$?;
        cat st/x.fna | head -c 20; echo; cmp -s st/x.qual written.qual && echo written" "written"
fi

# A standard output that is a file the run reads (an input, its quality
# file, an entry of a directory read, an accession list) refuses the run
# before its first line; a log beside the inputs and a MID list in error
# are as before.
run_mend appended-to-input "cp \$IN/written.fna \$IN/written.qual . && fastaset -o o.fna written.fna >> written.fna;
    echo status \$?; cmp -s written.fna \$IN/written.fna && echo unchanged; ls" "unchanged"
run_mend over-quality "cp \$IN/written.fna \$IN/written.qual . && fastaset -o o.fna written.fna 1<> written.qual;
    echo status \$?; cmp -s written.qual \$IN/written.qual && echo unchanged; ls" "unchanged"
run_mend over-directory-entry "mkdir d && cp \$IN/written.fna \$IN/written.qual d/ && fastaset -o o.fna d 1<> d/written.fna;
    echo status \$?; cmp -s d/written.fna \$IN/written.fna && echo unchanged; ls" "unchanged"
run_mend appended-to-list "cp \$IN/some.txt l.txt && fastaset -o o.fna -i l.txt \$IN/written.fna >> l.txt; echo status \$?;
    cmp -s l.txt \$IN/some.txt && echo unchanged; ls" "unchanged"
run_case log-beside-inputs "mkdir d && cp \$IN/written.fna \$IN/written.qual d/ && fastaset -o o.fna d \$IN/wrapped.fna > log.txt"
run_case mid-list-in-error "fastaset -mcf \$IN/mids.parse -o o.fna \$IN/wrapped.fna zz:XX@\$IN/written.fna"

# Only a FASTA input is read with a quality file: standard output on the
# quality name of a PHD or SCF input takes the run's lines; on that of a
# FASTA input beside them it is refused as before, and so is standard output
# on the quality name of a FIFO input, whose kind is not seen before it is
# read.
printf 'BEGIN_SEQUENCE p1\nBEGIN_DNA\na 25 1\nc 10 2\nEND_DNA\nEND_SEQUENCE\n' > "$IN/t.phd"
run_mend phd-quality-stdout "cp \$IN/t.phd . && fastaset -o o.fna t.phd > t.phd.qual; echo status \$?; cat t.phd.qual" \
    "status 0"
run_case phd-run "fastaset -o o.fna \$IN/t.phd \$IN/written.fna"
run_case fasta-quality-stdout-beside-phd "cp \$IN/written.fna \$IN/written.qual \$IN/t.phd . &&
    fastaset -o o.fna t.phd written.fna >> written.qual; echo status \$?; cmp -s written.qual \$IN/written.qual && echo unchanged"
run_case fifo-input-quality-stdout "mkfifo f.phd && timeout 10 fastaset -o o.fna f.phd > f.phd.qual; echo status \$?; rm f.phd"
run_case entry-quality-stdout "mkdir d && cp \$IN/written.fna \$IN/t.phd d/ && echo earlier > d/t.phd.qual &&
    fastaset -o o.fna d 1<> d/t.phd.qual; echo status \$?; cat d/t.phd.qual"
if command -v python3 > /dev/null; then
    # An SCF file of two bases, laid out by hand (version 2).
    python3 -c 'import struct, sys
bases = struct.pack(">I4BB3x", 0, 10, 30, 50, 70, ord("A")) + struct.pack(">I4BB3x", 10, 11, 31, 51, 71, ord("C"))
head = b".scf" + struct.pack(">8I", 2, 128, 2, 0, 0, 144, 4, 168) + b"2.00" + struct.pack(">4I", 2, 4, 0, 0)
sys.stdout.buffer.write(head + bytes(128 - len(head)) + bytes(16) + bases + b"COMM")' > "$IN/t.scf"
    run_mend scf-quality-stdout "cp \$IN/t.scf . && fastaset -o o.fna t.scf > t.scf.qual; echo status \$?; cat t.scf.qual" \
        "status 0"
    run_case scf-run "fastaset -o o.fna \$IN/t.scf \$IN/written.fna"
fi
# Directory entries that are no regular files are passed over, never
# opened: one that is a FIFO no longer makes the run wait, and the run is
# the run of the directory without it. The others were passed over before.
# (Files diff cannot compare are removed once the run is over.)
run_mend fifo-entry "mkdir d && cp \$IN/written.fna \$IN/written.qual \$IN/wrapped.fna d/ && mkfifo d/p.fna &&
    timeout 10 fastaset -o o.fna d > log; echo status \$?; rm d/p.fna && fastaset -o o2.fna d > log2;
    cmp -s o.fna o2.fna && cmp -s o.qual o2.qual && cmp -s log log2 && echo same" "same"
run_mend fifo-link-entry-split "mkdir d && cp \$IN/written.fna \$IN/written.qual d/ && mkfifo p && ln -s ../p d/p.fna &&
    timeout 10 fastaset -mcf \$IN/mids.parse -umid none -s vqmids d; echo status \$?; rm p d/p.fna" "status 0"
run_case special-entries "mkdir d d/sub && cp \$IN/written.fna \$IN/written.qual \$IN/wrapped.fna d/ &&
    ln -s \$IN/t.phd d/t.phd && ln -s nothere d/gone.fna && ln -s /dev/null d/null.fna && ln -s loop.fna d/loop.fna &&
    cp \$IN/messy.fna d/sub/ && fastaset -o o.fna d; echo status \$?; rm d/gone.fna d/loop.fna"
run_case special-entries-split "mkdir d d/sub && cp \$IN/written.fna \$IN/written.qual \$IN/wrapped.fna d/ &&
    ln -s \$IN/t.phd d/t.phd && ln -s nothere d/gone.fna && ln -s /dev/null d/null.fna && cp \$IN/messy.fna d/sub/ &&
    fastaset -mcf \$IN/mids.parse -umid none -s vqmids d; echo status \$?; rm d/gone.fna"
# A quality file beside a FASTA input that is there but is no regular file
# is refused by name before the first line, never opened: a FIFO no longer
# makes the run wait, and a directory or device is no longer read as an
# empty quality file. One that is absent, or leads nowhere, gives reads
# without qualities as before.
run_mend fifo-quality "cp \$IN/written.fna a.fna && mkfifo a.qual && timeout 10 fastaset -o o.fna a.fna 2>&1; echo status \$?;
    rm a.qual" \
    "Error:  Quality scores file is not a regular file:  a.qual"
run_mend fifo-quality-entry "mkdir d && cp \$IN/written.fna d/ && mkfifo d/written.qual &&
    timeout 10 fastaset -o o.fna d 2>&1; echo status \$?; rm d/written.qual" "Error:  Quality scores file is not a regular file:  d/written.qual"
run_mend directory-quality "cp \$IN/written.fna a.fna && mkdir a.qual && fastaset -o o.fna a.fna 2>&1; echo status \$?" \
    "Error:  Quality scores file is not a regular file:  a.qual"
run_mend device-quality "cp \$IN/written.fna a.fna && ln -s /dev/null a.qual && fastaset -o o.fna a.fna 2>&1; echo status \$?" \
    "Error:  Quality scores file is not a regular file:  a.qual"
run_case absent-quality "cp \$IN/written.fna a.fna && fastaset -o o.fna a.fna"
run_case dangling-quality "cp \$IN/written.fna a.fna && ln -s nothere a.qual && fastaset -o o.fna a.fna; echo status \$?;
    rm a.qual"
run_case looping-quality "cp \$IN/written.fna a.fna && ln -s a.qual a.qual && fastaset -o o.fna a.fna; echo status \$?; rm a.qual"
# A FIFO named on the command line is read as before, with the quality file
# beside it; so is standard input on a pipe.
run_case fifo-input "cp \$IN/written.qual p.qual && mkfifo p.fna && { cat \$IN/written.fna > p.fna & } &&
    timeout 20 fastaset -o o.fna p.fna; echo status \$?; rm p.fna"
run_case stdin-input "cat \$IN/written.fna | fastaset -o o.fna /dev/stdin"
if [ "$(id -u)" = 0 ] && command -v runuser > /dev/null && id nobody > /dev/null 2>&1; then
    # As a user who is not root: a quality file that user may not read gives
    # reads without qualities; a FIFO entry anyone may open is passed over.
    chmod 755 "$work"
    run_case unreadable-quality "chmod 777 . && cp \$IN/written.fna \$IN/written.qual . && chmod 000 written.qual &&
        runuser -u nobody -- \$(command -v fastaset) -o o.fna written.fna"
    run_mend fifo-entry-nobody "chmod 777 . && mkdir d && cp \$IN/written.fna \$IN/written.qual d/ && mkfifo -m 666 d/p.fna &&
        timeout 10 runuser -u nobody -- \$(command -v fastaset) -o o.fna d; echo status \$?; rm d/p.fna" "status 0"
fi

echo "$count cases, $failed differ, $mended mended"
[ "$failed" -eq 0 ]

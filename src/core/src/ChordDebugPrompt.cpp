// The chord debug prompt for a person at a terminal, and the consistency
// check that prints a chord before it reports a failure.
#include <pthread.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <string>

#include "ChordCache.h"
#include "ChordMatrix.h"
#include "ChordPrint.h"
#include "Failure.h"
#include "SeqCache.h"
#include "SeqUtil.h"
#include "stringbuffer.h"

namespace {

const char* const HELP_LINES[] = {
    "  c # [# #] - print chord alignment [region].",
    "  e # - print chord summary.",
    "  g # - print chord edge graph.",
    "  s # - print seq chord list.",
    "  t # - print seq chord list with diffs.",
    "  b # - print seq bases.",
    "  r # - print seq revcomp bases.",
    "  a   - print all chord alignments to file.",
    "  d   - dump the current stack trace.",
};

// The file name of the a command: "chords", or with a blank after the
// letter "chords" + the rest of the line + ".txt".
std::string dumpFileName(const char* line) {
    if (line[1] != ' ') return "chords";
    std::string suffix(line + 2);
    const size_t nl = suffix.find('\n');
    if (nl != std::string::npos) suffix.erase(nl);
    return "chords" + suffix + ".txt";
}

}  // namespace

Chord* ChordMatrix::_promptChord(int id) const {
    if (id < 0 || id >= chordCache->getNumChords()) {
        printf("Chord ID out of range:  %d\n", id);
        return nullptr;
    }
    Chord* chord = chordCache->getChord(id);
    if (!chord) printf("Chord does not exist:  %d\n", id);
    return chord;
}

void ChordMatrix::ask(FILE* promptStream, FILE* input) {
    // Library code never waits on a pipe or a file that happens to be
    // standard input: only a person at a terminal is asked.
    if (input == stdin && !isatty(fileno(stdin))) return;
    char line[1000];
    for (;;) {
        fputs("Continue [c,e,g,s,t,b,r,a,d,?]? ", promptStream);
        fflush(promptStream);
        // End of input returns as an empty line does.
        if (!fgets(line, sizeof line, input)) return;
        const char cmd = line[0];
        if (cmd == '\n') return;
        if (cmd == 'n') safeExit(-1);
        const bool hasNumber = cmd != '\0' && line[1] != '\0' && isdigit((unsigned char)line[2]);
        int id = 0;
        if (hasNumber) sscanf(line + 2, "%d", &id);

        switch (cmd) {
        case '?':
            for (const char* h : HELP_LINES) printf("%s\n", h);
            break;
        case 'c':
            if (hasNumber) {
                int from = -1, to = -1;
                const bool region = sscanf(line + 2, "%d %d %d", &id, &from, &to) == 3;
                Chord* chord = _promptChord(id);
                if (chord) {
                    printChordAndAlign(this, chord, stdout, false, false, region ? from : -1, region ? to : -1);
                    printf("\n");
                }
            }
            break;
        case 'e':
        case 'g':
            if (hasNumber) {
                Chord* chord = _promptChord(id);
                if (chord) {
                    if (cmd == 'e')
                        printChordSummary(this, chord, stdout, false, "");
                    else
                        printEdges(this, chord, stdout);
                    printf("\n");
                }
            }
            break;
        case 's':
        case 't':
        case 'b':
        case 'r':
            if (!hasNumber) break;
            if (id < 0 || id >= seqCache->getNumSequences()) {
                printf("Seq ID out of range:  %d\n", id);
                break;
            }
            if (cmd == 's' || cmd == 't') {
                printSeqOneLine("", this, id, stdout, cmd == 't');
            } else {
                stringbuffer bases(2000);
                const int seqId = id;
                SAFE_ASSERT(seqCache->hasSeqBases(seqId));
                seqCache->getSeqBases(seqId, bases);
                if (cmd == 'r') SeqUtil::revcomplement(bases);
                printf("Seq %d [%d bp]:  %s\n", seqId, bases.getLen(), bases.c_str());
            }
            break;
        case 'a':
            printAllChords(this, dumpFileName(line));
            break;
        case 'd':
            printStackTrace(stdout);
            break;
        default:
            break;
        }
        fflush(stdout);
    }
}

void ChordMatrix::chordAssert(Chord* chord, bool ok, const char* text) {
    if (ok) return;
    printf("Thread:  %ld\n", (long)pthread_self());
    printChordAndAlign(this, chord, stdout, true, true, -1, -1);
    printf("chkEdges failed:  %s\n", text);
    fflush(stdout);
    // A failed check ends the run through the failure path; the prompt is
    // only for a person who asks for it.
    safeAssert(text, __FILE__, __LINE__, __PRETTY_FUNCTION__);
}

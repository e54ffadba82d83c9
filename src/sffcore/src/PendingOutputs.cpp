/*
 * Keeps a process-wide list of temporary outputs, each in a state: Writing when added, Finished
 * once complete, Gone once renamed or removed. An id is the entry's index in a list that never
 * shrinks, so ids stay valid. An exit handler, registered on the first add, unlinks whatever is
 * not Gone.
 */
#include "PendingOutputs.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

#include "ReplaceFile.h"

namespace {

enum class State { Writing, Finished, Gone };

struct Pending {
    std::string tempPath;
    std::string path;
    State state;
};

std::vector<Pending>& pending() {
    static std::vector<Pending>* list = new std::vector<Pending>;  // outlives the exit handlers
    return *list;
}

void drop(Pending& p) {
    // Unlinks only once: a second drop, or the exit handler after a commit, does nothing.
    if (p.state != State::Gone) unlink(p.tempPath.c_str());
    p.state = State::Gone;
}

// Every end of the process that did not commit (die, doExit(-1), a plain
// exit) takes the temporary files with it.
void dropAllAtExit() {
    for (Pending& p : pending()) drop(p);
}

}  // namespace

int pendingOutputAdd(const std::string& tempPath, const std::string& path) {
    static bool handlerRegistered = false;
    if (!handlerRegistered) {
        atexit(dropAllAtExit);
        handlerRegistered = true;
    }
    pending().push_back({tempPath, path, State::Writing});
    return int(pending().size()) - 1;
}

void pendingOutputFinished(int id) {
    Pending& p = pending()[size_t(id)];
    if (p.state == State::Writing) p.state = State::Finished;
}

void pendingOutputDrop(int id) { drop(pending()[size_t(id)]); }

bool pendingOutputsCommit(std::string& failedPath) {
    bool ok = true;
    for (Pending& p : pending()) {
        if (ok && p.state == State::Finished) {
            // Marked Gone before the rename, so the drop below does not unlink it.
            p.state = State::Gone;
            if (!renameReplacement(p.tempPath, p.path)) {
                ok = false;
                failedPath = p.path;
            }
        }
        drop(p);
    }
    return ok;
}

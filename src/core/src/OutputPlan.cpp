#include "OutputPlan.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "LinkProtection.h"
#include "PathLinks.h"
#include "ReplaceFile.h"

namespace {

OutputPlan unwritable(int error, const char* reason = nullptr) {
    OutputPlan plan;
    plan.error = error;
    plan.reason = reason;
    return plan;
}

OutputPlan inPlace(bool throughDescriptor = false) {
    OutputPlan plan;
    plan.way = OutputPlan::WRITTEN_IN_PLACE;
    plan.throughDescriptor = throughDescriptor;
    return plan;
}

// Opening a socket fails (ENXIO) whatever its permissions say; the
// system's words for that name no socket.
OutputPlan socketRefused() { return unwritable(ENXIO, "it is a socket, which cannot be opened"); }

// As opening `path` for writing would find it, without opening it.
OutputPlan writableInPlace(const std::string& path) {
    return faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) == 0 ? inPlace() : unwritable(errno);
}

}  // namespace

OutputPlan planOutput(const std::string& path) {
    std::string at = path;
    auto stopAt = [](const std::string& p) { return leadsIntoProc(p) || linkFollowForbidden(p); };
    if (!walkLinkChain(at, stopAt)) return unwritable(ELOOP);
    if (linkFollowForbidden(at)) {
        // Opening through it is refused by the kernel.
        OutputPlan plan = unwritable(EACCES);
        plan.forbiddenLink = at;
        return plan;
    }
    if (leadsIntoProc(at)) {
        // A descriptor that is not open, or open on what the process may
        // not write or on a socket, cannot be opened again for writing.
        struct stat st;
        if (stat(at.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) return socketRefused();
        OutputPlan plan = writableInPlace(at);
        plan.throughDescriptor = plan.way == OutputPlan::WRITTEN_IN_PLACE;
        return plan;
    }
    struct stat st;
    const bool exists = lstat(at.c_str(), &st) == 0;
    if (!exists) {
        if (errno != ENOENT) return unwritable(errno);
        // Names no file can be made under.
        if (at.empty()) return unwritable(ENOENT, "the name is empty");
        if (at.back() == '/') return unwritable(EISDIR, "a name ending in \"/\" names a directory");
        // A new name: made by the replacement where the directory lets the
        // process make files, else by no one.
        if (faccessat(AT_FDCWD, directoryOnTheWay(at).c_str(), W_OK | X_OK, AT_EACCESS) != 0)
            return unwritable(errno);
    } else if (S_ISDIR(st.st_mode)) {
        return unwritable(EISDIR);
    } else if (S_ISSOCK(st.st_mode)) {
        return socketRefused();
    } else if (!S_ISREG(st.st_mode)) {
        return writableInPlace(at);
    } else if (faccessat(AT_FDCWD, at.c_str(), W_OK, AT_EACCESS) != 0) {
        return unwritable(errno);
    } else if (!replacementAllowed(at)) {
        return inPlace();
    }
    OutputPlan plan;
    plan.way = OutputPlan::REPLACED;
    plan.target = at;
    if (exists) plan.replaced = replacedFileOf(st);
    return plan;
}

const char* inPlaceReason(const OutputPlan& plan) {
    return plan.throughDescriptor ? "it names an open descriptor, which is written where it stands"
                                  : "its directory does not let this user replace it";
}

std::string unwritableMessage(const std::string& path, const OutputPlan& plan, const std::string& label) {
    return "Error:  Output file " + path + label + " cannot be written:  " +
           (plan.reason ? plan.reason : strerror(plan.error)) + ".\n";
}

#include "SffOutputCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Format.h"
#include "OutputPlan.h"
#include "OutputStart.h"
#include "PathLinks.h"

namespace {

// A terminal cannot seek; /dev/null and the like can, and take an SFF file
// as they take anything. A device named by path is opened to ask, without
// truncating it.
bool seekable(const std::string& path, int fd, const struct stat& st) {
    if (S_ISFIFO(st.st_mode) || S_ISSOCK(st.st_mode)) return false;
    if (fd >= 0) return lseek(fd, 0, SEEK_CUR) >= 0;
    if (!S_ISCHR(st.st_mode)) return true;
    int probe = open(path.c_str(), O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (probe < 0) return true;  // open() reports it
    bool ok = lseek(probe, 0, SEEK_CUR) >= 0;
    close(probe);
    return ok;
}

}  // namespace

std::string sffOutputRefusal(const std::string& path) {
    // A file that is replaced is written from its start by construction.
    if (planOutput(path).way == OutputPlan::REPLACED) return "";
    const int fd = namedDescriptor(path);
    struct stat st;
    if ((fd >= 0 ? fstat(fd, &st) : stat(path.c_str(), &st)) != 0) return "";  // open() reports it
    const char* p = path.c_str();
    if (!seekable(path, fd, st))
        return formatText("Error:  The SFF output must be seekable (its header is completed last), not a pipe, "
                          "FIFO, socket or terminal:  %s\n", p);
    return outputStartRefusal(path, "SFF output");
}

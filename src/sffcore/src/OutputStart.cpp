#include "OutputStart.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "Format.h"
#include "PathLinks.h"

std::string outputStartRefusal(const std::string& path, const char* what) {
    // Only a descriptor already open on a regular file can be placed
    // anywhere but at the start of its file.
    const int fd = namedDescriptor(path);
    struct stat st;
    if (fd < 0 || fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) return "";
    const char* p = path.c_str();
    const int flags = fcntl(fd, F_GETFL);
    if (flags >= 0 && (flags & O_APPEND))
        return formatText("Error:  The %s must start at the beginning of its file, not be appended to it:  %s\n",
                          what, p);
    const off_t at = lseek(fd, 0, SEEK_CUR);
    if (at > 0)
        return formatText("Error:  The %s must start at the beginning of its file, not at byte %lld of it:  %s\n",
                          what, (long long)at, p);
    return "";
}

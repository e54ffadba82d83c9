/*
 * Builds the messages about the open-files limit. The limit text names the soft RLIMIT_NOFILE
 * value when it is finite, and open failures with EMFILE have that text appended.
 * openFilesShortage checks, before a run, that the needed number of extra descriptors can really
 * be opened.
 */
#include "OpenFilesLimit.h"

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

std::string openFilesLimitWords() {
    struct rlimit limit;
    std::string words = "the limit of open files (ulimit -n)";
    // An unlimited or unreadable limit leaves the number out and keeps only the advice.
    if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY)
        words += " is " + std::to_string((unsigned long long)limit.rlim_cur);
    return words + ":  raise it with ulimit -n";
}

std::string openFailureWords(int error) {
    if (error == EMFILE) return std::string(strerror(error)) + ":  " + openFilesLimitWords();
    return strerror(error);
}

std::string openFilesShortage(int count) {
    // Taking the descriptors is the one sure test: the limit counts every
    // descriptor open, whatever the numbers in use.
    std::vector<int> taken;
    int base = -1;
    // Duplicating an already open descriptor from 0 to 2 needs no path. With all three closed,
    // /dev/null is opened instead, and the first descriptor taken becomes the base for the rest.
    for (int fd = 0; fd <= 2 && base < 0; ++fd)
        if (fcntl(fd, F_GETFD) != -1) base = fd;
    while ((int)taken.size() < count) {
        const int fd = base >= 0 ? fcntl(base, F_DUPFD_CLOEXEC, 0) : open("/dev/null", O_RDONLY | O_CLOEXEC);
        if (fd < 0) break;
        taken.push_back(fd);
        if (base < 0) base = fd;
    }
    const int room = (int)taken.size();
    // Every probe descriptor is closed again, so the table is left as it was found.
    for (int fd : taken) close(fd);
    // For example, count 8 with only 5 taken returns a message saying 5 more fit, followed by the
    // limit text.
    if (room >= count) return "";
    return "Error:  This run opens up to " + std::to_string(count) + " files at once besides those open now, but " +
           std::to_string(room) + " more fit:  " + openFilesLimitWords() + ".\n";
}

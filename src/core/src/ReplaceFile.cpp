#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

// The mode a plainly created file gets: 0666 less the process's umask. The
// umask is read from /proc, since umask() would change it for every thread;
// where it cannot be read the temporary file keeps its private 0600.
bool creationMode(mode_t& mode) {
    FILE* status = fopen("/proc/self/status", "r");
    if (!status) return false;
    char line[256];
    bool found = false;
    while (!found && fgets(line, sizeof line, status)) {
        unsigned int mask;
        if (strncmp(line, "Umask:", 6) == 0 && sscanf(line + 6, "%o", &mask) == 1) {
            mode = 0666 & ~(mode_t)mask;
            found = true;
        }
    }
    fclose(status);
    return found;
}

}  // namespace

int createReplacement(const std::string& path, std::string& tempPath) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    tempPath = name.data();
    // mkstemp makes the file private; the replaced file gets the mode any
    // newly written file of the process would have.
    mode_t mode;
    if (creationMode(mode)) fchmod(fd, mode);
    return fd;
}

bool renameReplacement(const std::string& tempPath, const std::string& path) {
    if (rename(tempPath.c_str(), path.c_str()) == 0) return true;
    unlink(tempPath.c_str());
    return false;
}

FILE* openReplacement(const std::string& path, std::string& tempPath) {
    int fd = createReplacement(path, tempPath);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "wb");
    if (!fp) {
        close(fd);
        unlink(tempPath.c_str());
    }
    return fp;
}

bool commitReplacement(FILE* fp, const std::string& tempPath, const std::string& path) {
    bool ok = fflush(fp) == 0 && !ferror(fp) && fsync(fileno(fp)) == 0;
    ok = (fclose(fp) == 0) && ok;
    if (ok) return renameReplacement(tempPath, path);
    unlink(tempPath.c_str());
    return false;
}

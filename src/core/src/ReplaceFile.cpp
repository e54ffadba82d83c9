#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PathNames.h"

namespace {

// What mkostemp replaces with a unique text, after a dot.
const char TEMP_SUFFIX[] = ".XXXXXX";
const size_t TEMP_SUFFIX_LEN = sizeof TEMP_SUFFIX - 1;

// The name of the output and the suffix; a name that leaves no room for the
// suffix under the directory's limit on a name is cut, so that any output
// name the directory takes has a temporary name it takes too. A name it does
// not take is kept whole, to be refused now rather than when renaming.
std::string replacementPattern(const std::string& path) {
    const size_t slash = path.rfind('/');
    const size_t nameAt = slash == std::string::npos ? 0 : slash + 1;
    const size_t nameLen = path.size() - nameAt;
    long most = pathconf(pathDirectory(path).c_str(), _PC_NAME_MAX);
    if (most <= 0) most = NAME_MAX;
    size_t keep = nameLen;
    if (nameLen <= size_t(most) && nameLen + TEMP_SUFFIX_LEN > size_t(most) && size_t(most) > TEMP_SUFFIX_LEN)
        keep = size_t(most) - TEMP_SUFFIX_LEN;
    return path.substr(0, nameAt + keep) + TEMP_SUFFIX;
}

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

// The replacement of a file keeps who may use it: the owner and group where
// the process may give them (root may; a user may give a group it belongs
// to; a refusal leaves the writer's own). The permission bits follow once
// the data is written (keepModeOfReplaced).
void takeOwner(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return;
    if (now.st_uid == old.st_uid && now.st_gid == old.st_gid) return;
    if (fchown(fd, old.st_uid, old.st_gid) != 0 && now.st_gid != old.st_gid) fchown(fd, (uid_t)-1, old.st_gid);
}

// The permission bits of the earlier file. A set-user or set-group bit
// stays only with the owner or group it names, not on a file that now
// belongs to the writer.
void takeMode(int fd, const struct stat& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return;
    mode_t mode = old.st_mode & 07777;
    if (now.st_uid != old.st_uid) mode &= ~mode_t(S_ISUID);
    if (now.st_gid != old.st_gid) mode &= ~mode_t(S_ISGID);
    fchmod(fd, mode);
}

bool replacedRegularFile(const std::string& path, struct stat& old) {
    return stat(path.c_str(), &old) == 0 && S_ISREG(old.st_mode);
}

}  // namespace

int createReplacement(const std::string& path, std::string& tempPath) {
    std::string pattern = replacementPattern(path);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    tempPath = name.data();
    // mkstemp makes the file private to the writer.
    struct stat old;
    mode_t mode;
    if (replacedRegularFile(path, old)) {
        takeOwner(fd, old);
        takeMode(fd, old);
    } else if (creationMode(mode)) {
        fchmod(fd, mode);
    }
    return fd;
}

void keepModeOfReplaced(int fd, const std::string& path) {
    struct stat old;
    if (replacedRegularFile(path, old)) takeMode(fd, old);
}

bool renameReplacement(const std::string& tempPath, const std::string& path) {
    if (rename(tempPath.c_str(), path.c_str()) == 0) return true;
    unlink(tempPath.c_str());
    return false;
}

bool replacementAllowed(const std::string& path) {
    const std::string dir = pathDirectory(path);
    if (faccessat(AT_FDCWD, dir.c_str(), W_OK | X_OK, AT_EACCESS) != 0) return false;
    // In a sticky directory (/tmp) only the owner of a file, the owner of the
    // directory or root may rename over it; anyone else's rename would fail
    // at the end of the run.
    struct stat dirStat, fileStat;
    if (stat(dir.c_str(), &dirStat) != 0 || !(dirStat.st_mode & S_ISVTX)) return true;
    if (stat(path.c_str(), &fileStat) != 0) return true;
    const uid_t me = geteuid();
    return me == 0 || me == fileStat.st_uid || me == dirStat.st_uid;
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
    bool ok = fflush(fp) == 0 && !ferror(fp);
    if (ok) keepModeOfReplaced(fileno(fp), path);
    ok = ok && fsync(fileno(fp)) == 0;
    ok = (fclose(fp) == 0) && ok;
    if (ok) return renameReplacement(tempPath, path);
    unlink(tempPath.c_str());
    return false;
}

#include "ReplaceFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "PathLinks.h"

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
    long most = pathconf(directoryOnTheWay(path).c_str(), _PC_NAME_MAX);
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
void takeOwner(int fd, const ReplacedFile& old) {
    struct stat now;
    if (fstat(fd, &now) != 0) return;
    if (now.st_uid == old.uid && now.st_gid == old.gid) return;
    if (fchown(fd, old.uid, old.gid) != 0 && now.st_gid != old.gid) fchown(fd, (uid_t)-1, old.gid);
}

// The regular file at `path` now, links followed.
ReplacedFile replacedFileAt(const std::string& path) {
    struct stat st;
    return stat(path.c_str(), &st) == 0 ? replacedFileOf(st) : ReplacedFile();
}

}  // namespace

ReplacedFile replacedFileOf(const struct stat& st) {
    ReplacedFile old;
    if (S_ISREG(st.st_mode)) {
        old.exists = true;
        old.mode = st.st_mode & 07777;
        old.uid = st.st_uid;
        old.gid = st.st_gid;
    }
    return old;
}

// The permission bits of the earlier file. A set-user or set-group bit
// stays only with the owner or group it names, not on a file that now
// belongs to the writer.
void keepModeOfReplaced(int fd, const ReplacedFile& old) {
    struct stat now;
    if (!old.exists || fstat(fd, &now) != 0) return;
    mode_t mode = old.mode;
    if (now.st_uid != old.uid) mode &= ~mode_t(S_ISUID);
    if (now.st_gid != old.gid) mode &= ~mode_t(S_ISGID);
    fchmod(fd, mode);
}

int createReplacement(const std::string& path, const ReplacedFile& old, std::string& tempPath) {
    std::string pattern = replacementPattern(path);
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return -1;
    tempPath = name.data();
    // mkstemp makes the file private to the writer.
    mode_t mode;
    if (old.exists) {
        takeOwner(fd, old);
        keepModeOfReplaced(fd, old);
    } else if (creationMode(mode)) {
        fchmod(fd, mode);
    }
    return fd;
}

bool renameReplacement(const std::string& tempPath, const std::string& path) {
    if (rename(tempPath.c_str(), path.c_str()) == 0) return true;
    unlink(tempPath.c_str());
    return false;
}

bool replacementAllowed(const std::string& path) {
    const std::string dir = directoryOnTheWay(path);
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

FILE* openReplacement(const std::string& path, StreamReplacement& r) {
    r.old = replacedFileAt(path);
    int fd = createReplacement(path, r.old, r.tempPath);
    if (fd < 0) return nullptr;
    FILE* fp = fdopen(fd, "wb");
    if (!fp) {
        close(fd);
        unlink(r.tempPath.c_str());
    }
    return fp;
}

bool commitReplacement(FILE* fp, const StreamReplacement& r, const std::string& path) {
    bool ok = fflush(fp) == 0 && !ferror(fp);
    if (ok) keepModeOfReplaced(fileno(fp), r.old);
    ok = ok && fsync(fileno(fp)) == 0;
    ok = (fclose(fp) == 0) && ok;
    if (ok) return renameReplacement(r.tempPath, path);
    unlink(r.tempPath.c_str());
    return false;
}

#include "ReplaceFile.h"

#include <unistd.h>

#include <cstdlib>
#include <vector>

FILE* openReplacement(const std::string& path, std::string& tempPath) {
    std::string pattern = path + ".XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    int fd = mkstemp(name.data());
    if (fd < 0) return nullptr;
    tempPath = name.data();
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
    if (ok && rename(tempPath.c_str(), path.c_str()) == 0) return true;
    unlink(tempPath.c_str());
    return false;
}

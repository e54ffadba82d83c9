#include "LinkProtection.h"

#include <unistd.h>

#include <cstdio>

#include "PathLinks.h"

bool linkProtectionOn(const char* setting) {
    FILE* fp = fopen(setting, "r");
    if (!fp) return false;
    int value = 0;
    bool on = fscanf(fp, "%d", &value) == 1 && value != 0;
    fclose(fp);
    return on;
}

bool linkFollowForbidden(uid_t linkOwner, const struct stat& dir, uid_t follower, bool on) {
    const mode_t shared = S_ISVTX | S_IWOTH;
    return on && linkOwner != follower && (dir.st_mode & shared) == shared && dir.st_uid != linkOwner;
}

bool linkFollowForbidden(const std::string& path, const char* setting) {
    struct stat link, dir;
    if (lstat(path.c_str(), &link) != 0 || !S_ISLNK(link.st_mode)) return false;
    if (stat(directoryOnTheWay(path).c_str(), &dir) != 0) return false;
    // The kernel checks the file-system user, which follows the effective one.
    const uid_t follower = geteuid();
    // The setting is read only for a link the rule would refuse were it on.
    return linkFollowForbidden(link.st_uid, dir, follower, true) && linkProtectionOn(setting);
}

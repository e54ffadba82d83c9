// What the replacement of an output keeps of the earlier file, for the tests
// of the programs that replace their outputs: its permission bits, and its
// owner and group as far as the writer may give them. Rows written by root
// keep all; rows written by "nobody" keep the mode but not another user's
// ownership, and with it lose a set-user bit. A user's own set-user and
// set-group bits stay, though its writing the data clears them.
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>

namespace testsupport {

const uid_t NOBODY = 65534;  // the user "nobody" and its group
const uid_t ROOT = 0;

struct OwnershipCase {
    const char* user;  // who writes the output (see canRunAsNobody)
    uid_t uid, gid;    // of the earlier file
    mode_t mode;
    uid_t wantUid, wantGid;
    mode_t wantMode;
};

const OwnershipCase OWNERSHIP_CASES[] = {
    {"root", NOBODY, NOBODY, 0600, NOBODY, NOBODY, 0600},
    {"root", NOBODY, ROOT, 02750, NOBODY, ROOT, 02750},
    {"root", ROOT, NOBODY, 04711, ROOT, NOBODY, 04711},
    {"nobody", NOBODY, NOBODY, 0640, NOBODY, NOBODY, 0640},
    {"nobody", ROOT, ROOT, 0666, NOBODY, NOBODY, 0666},
    {"nobody", ROOT, ROOT, 04666, NOBODY, NOBODY, 0666},
    {"nobody", NOBODY, NOBODY, 04755, NOBODY, NOBODY, 04755},
    {"nobody", NOBODY, NOBODY, 02775, NOBODY, NOBODY, 02775},
};

// Gives the earlier file at `path` the case's owner, group and mode.
inline void giveOwnership(const std::string& path, const OwnershipCase& c) {
    if (chown(path.c_str(), c.uid, c.gid) != 0 || chmod(path.c_str(), c.mode) != 0)
        throw std::runtime_error("cannot give ownership to " + path);
}

inline void expectOwnership(const std::string& path, const OwnershipCase& c) {
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0) << path;
    EXPECT_EQ(st.st_uid, c.wantUid) << path;
    EXPECT_EQ(st.st_gid, c.wantGid) << path;
    EXPECT_EQ(st.st_mode & 07777, c.wantMode) << path;
}

inline std::string describe(const OwnershipCase& c) {
    char mode[8];
    snprintf(mode, sizeof mode, "%04o", unsigned(c.mode));
    return std::string(c.user) + " over " + std::to_string(c.uid) + ":" + std::to_string(c.gid) + " " + mode;
}

}  // namespace testsupport

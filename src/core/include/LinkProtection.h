// Whether the kernel lets this process follow a symbolic link. While its
// protection of links is on (the setting below), a link in a sticky
// directory that anyone may write (as /tmp) is followed only by the link's
// owner, or when the directory's owner owns the link too: another user's
// link there cannot lead a process to a file it did not mean to touch.
// Code that follows links itself (a rename writes over a link's target
// without opening through the link) asks first.
#pragma once

#include <sys/stat.h>
#include <sys/types.h>

#include <string>

// The kernel's setting: a number, 0 while the protection is off.
const char* const LINK_PROTECTION_SETTING = "/proc/sys/fs/protected_symlinks";

// True when the setting in the file `setting` turns the protection on; a
// setting that cannot be read counts as off, as on a kernel without it.
bool linkProtectionOn(const char* setting = LINK_PROTECTION_SETTING);

// The rule: true when the protection forbids `follower` to follow a link
// owned by `linkOwner` in the directory `dir`, with the protection `on`.
bool linkFollowForbidden(uid_t linkOwner, const struct stat& dir, uid_t follower, bool on);

// True when the kernel would refuse this process following the symbolic
// link at `path` (the setting read from `setting`). False for anything that
// is not a link.
bool linkFollowForbidden(const std::string& path, const char* setting = LINK_PROTECTION_SETTING);

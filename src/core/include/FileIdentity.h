// Whether two paths name the same file. A file that is there is known by its
// device and inode, so that symbolic and hard links and any spelling of its
// path meet. A name not there yet is known by where creating it would put
// the file: through every symbolic link (a link whose target is missing, and
// chains of them), the device and inode of its directory and its last
// component, so that a directory reached through a bind mount meets too.
#pragma once

#include <sys/types.h>

#include <string>
#include <unordered_map>

struct FileIdentity {
    bool exists = false;   // the path leads to a file
    bool regular = false;  // ... and that file is a regular file
    // The file's; of a name not there yet, its directory's (0 when that
    // directory is not there either).
    dev_t dev = 0;
    ino_t ino = 0;
    // Of a name not there yet: its last component; the whole path, as the
    // links lead, when its directory is not there.
    std::string name;
};

struct stat;

FileIdentity identifyFile(const std::string& path);
// The file `st` (what stat() gave) describes.
FileIdentity identifyStat(const struct stat& st);
// What the open descriptor `fd` is open on; nothing there when it is closed.
FileIdentity identifyDescriptor(int fd);
bool sameFile(const FileIdentity& a, const FileIdentity& b);
// The absolute name of `path`, links resolved by realpath(): false, with
// errno, when it has none. realpath() follows the links itself, so what it
// finds counts only where it is `found`, the file the kernel found by
// `path`: `resolved` is "" when it is another file.
bool resolveAsFound(const char* path, const FileIdentity& found, std::string& resolved);
// Whether two paths of a run that lead to `id` clash: a regular file or a
// name not there yet. A device, pipe or terminal keeps no file that one
// writer could cut for another: any number may share it.
bool canClash(const FileIdentity& id);

// Identities of the paths seen so far, to find whether a new path names the
// same file as an earlier one without comparing it with each of them.
class FileIdentitySet {
public:
    // The number of the first identity added that names the same file, or -1.
    long find(const FileIdentity& id) const;
    // Adds `id` under the next number: 0 for the first, then 1, ...
    void add(const FileIdentity& id);

private:
    static std::string _key(const FileIdentity& id);

    std::unordered_map<std::string, long> first_;
    long count_ = 0;
};

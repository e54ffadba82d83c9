// Whether two paths name the same file. A file that is there is known by its
// device and inode, so that symbolic and hard links and any spelling of its
// path meet. A name not there yet is known by where creating it would put
// the file: through every symbolic link (a link whose target is missing, and
// chains of them), in its directory resolved.
#pragma once

#include <sys/types.h>

#include <string>
#include <unordered_map>

struct FileIdentity {
    bool exists = false;   // the path leads to a file
    bool regular = false;  // ... and that file is a regular file
    dev_t dev = 0;
    ino_t ino = 0;
    std::string resolved;  // of a name not there yet: where it would be made
};

FileIdentity identifyFile(const std::string& path);
bool sameFile(const FileIdentity& a, const FileIdentity& b);

// The kernel follows at most this many symbolic links in one path.
const int MAX_LINK_HOPS = 40;

// Where the symbolic link `path` leads: its text, a relative text taken
// from the link's own directory. False when `path` is no link to read.
bool followLink(const std::string& path, std::string& next);

// The absolute directory, links resolved, that holds the last component of
// `path`; "" when that directory cannot be resolved.
std::string resolvedDirectory(const std::string& path);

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

// Following symbolic links as opening a path would, one link at a time, and
// the links of /proc that stand for this process's open descriptors.
#pragma once

#include <functional>
#include <string>

// The kernel follows at most this many symbolic links in one path.
const int MAX_LINK_HOPS = 40;

// Where the symbolic link `path` leads: its text, a relative text taken
// from the link's own directory. False when `path` is no link to read.
bool followLink(const std::string& path, std::string& next);

// Follows the chain of links that starts at `path`, leaving in `path` the
// first one that `stop` accepts (looked at before it is followed) or that is
// no link to follow: a file, a directory, a missing name. False for a chain
// longer than the kernel follows (a loop); `path` is then as it was.
bool walkLinkChain(std::string& path, const std::function<bool(const std::string&)>& stop = nullptr);

// The directory that holds the last component of `path`, spelled so that
// every link on the way is followed as on the way to a name inside it: the
// kernel's protection of links judges only a path's last component, so
// "s/proj" where s/proj is a link is spelled "s/proj/.".
std::string directoryOnTheWay(const std::string& path);

// The absolute directory, links resolved, that holds the last component of
// `path`; "" when that directory cannot be resolved.
std::string resolvedDirectory(const std::string& path);

// True when the last component of `path` is an entry of /proc, as
// /dev/stdout and /dev/fd/N lead to: opening it reaches whatever a
// descriptor is open on, which is written in place even when it is a
// regular file.
bool leadsIntoProc(const std::string& path);

// The descriptor of this process that `path` names (/dev/stdout,
// /dev/fd/N, /proc/self/fd/N, /proc/thread-self/fd/N, or a link to one),
// or -1.
int namedDescriptor(const std::string& path);

#include "LinkRefusal.h"

#include <cerrno>

#include "LinkProtection.h"
#include "PathLinks.h"
#include "ProjectUtil.h"

std::string forbiddenLinkOnTheWay(const std::string& path) {
    // A trailing slash makes the kernel follow a link that is the last
    // component ("s/run/" follows s/run), in a link's text too ("../s/run/"),
    // and makes lstat follow it as well: each step is looked at without it.
    std::string at = path;
    for (int hop = 0; hop <= MAX_LINK_HOPS; hop++) {
        trimLastSlash(at);
        if (linkFollowForbidden(at)) return at;
        if (!followLink(at, at)) return "";
    }
    return "";
}

std::string forbiddenLinkMessage(const std::string& what, const std::string& path, const std::string& link) {
    return "Error:  " + what + " " + path + " leads through the link " + link +
           ", which this user may not follow:  another user's link in a sticky directory that anyone may write.\n";
}

std::string inputLinkRefusal(const std::string& path, int error) {
    // The kernel refuses such a link with EACCES; any other failure has
    // another cause.
    if (error != EACCES) return "";
    const std::string link = forbiddenLinkOnTheWay(path);
    return link.empty() ? "" : forbiddenLinkMessage("Input", path, link);
}

// Links the kernel may forbid following, for the tests of programs that
// refuse paths through them: a directory that is sticky and anyone may
// write, owned by "nobody", holding links of chosen owners.
#pragma once

#include <sys/stat.h>
#include <unistd.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "TestSupport.h"

namespace testsupport {

const uid_t ANOTHER_USER = 4000;  // owns no file of the tests but their links

struct StickyLink {
    const char* name;    // below the sticky directory
    const char* target;  // the link's text
    uid_t owner;
};

// Makes the sticky directory `sticky` in `dir` (a link in it is followed
// only by its owner, the directory's owner "nobody", or another user when
// the protection of links is off) and the links in it.
inline void makeStickyLinks(const TempDir& dir, const std::string& sticky, const std::vector<StickyLink>& links) {
    const std::string s = dir.file(sticky);
    if (mkdir(s.c_str(), 0755) != 0 || chown(s.c_str(), 65534, 65534) != 0 || chmod(s.c_str(), 01777) != 0)
        throw std::runtime_error("cannot make " + s);
    for (const StickyLink& l : links) {
        const std::string link = s + "/" + l.name;
        if (symlink(l.target, link.c_str()) != 0 || lchown(link.c_str(), l.owner, l.owner) != 0)
            throw std::runtime_error("cannot make " + link);
    }
}

// How flowset, fastaset and seqkin refuse the input `input` that leads
// through the link `link`, which the user may not follow.
inline std::string forbiddenInputError(const std::string& input, const std::string& link) {
    return "Error:  Input " + input + " leads through the link " + link +
           ", which this user may not follow:  another user's link in a sticky directory that anyone may write.\n";
}

}  // namespace testsupport

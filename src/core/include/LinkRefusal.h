// Paths of a run that lead through a symbolic link the kernel forbids this
// process to follow (see LinkProtection.h): an input or output there is
// refused in one set of words, naming the link, rather than reported as
// missing or unwritable.
#pragma once

#include <string>

// The link along `path` that the kernel forbids this process to follow, or
// "". Looked at as the kernel looks: the last component of the path, then
// of each link's text in turn, also before a trailing slash.
std::string forbiddenLinkOnTheWay(const std::string& path);

// "Error:  <what> <path> leads through the link <link>, which this user may
// not follow:  ..." and a line end.
std::string forbiddenLinkMessage(const std::string& what, const std::string& path, const std::string& link);

// The error refusing the input `path`, which the kernel refused to reach
// with `error` (an errno value), when a forbidden link is why; else "".
std::string inputLinkRefusal(const std::string& path, int error);

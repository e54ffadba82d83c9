// The two halves of a path as the kernel splits it when it creates a name:
// the directory that holds the last component, and that component. Trailing
// slashes belong to neither: "dir/name/" is "name" in "dir".
#pragma once

#include <string>

// "." for a bare name, "/" for a name in the root.
std::string pathDirectory(const std::string& path);
// "" only for "/" and "".
std::string pathLastComponent(const std::string& path);

// Absolute, resolved paths for the phd= and scf= annotations.
#pragma once

#include <string>

// The resolved absolute path of an existing file; an unresolvable path is an
// internal error.
std::string resolvedPath(const char* path);

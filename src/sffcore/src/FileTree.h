// Removal of a directory tree by direct system calls. The paths come from
// the command line and may hold any character, so no shell is involved.
#pragma once

// Removes `path` and everything below it without following symbolic links
// (links to run data are removed, never their targets). A missing path is
// not an error. Returns false when something could not be removed.
bool removeTree(const char* path);

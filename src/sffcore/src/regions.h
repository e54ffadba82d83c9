// The region prefix of a run-directory argument: "1,3-5,7:R_dir/D_dir".
#pragma once

#include <string>
#include <vector>

// Splits `argument` into its regions (ascending, each once, 0..999) and path
// part, and returns the number of regions. An argument without a valid
// prefix is all path (result 0). A region above 999 ends the program.
// A path part beginning with "~" is taken relative to $HOME.
int parseFileWithRegions(const char* argument, std::string& path, std::vector<int>& regions);

// Runs the user's -ac command for one read.
#pragma once

#include <string>

// Runs `command` through the shell with the accession and the description as
// its two positional arguments ("$1", "$2"): the values are passed as separate
// arguments and never parsed by the shell, whatever quotes or "$(...)" they
// hold. Puts the first output line, without its line feed, into `out`;
// returns false when the command printed nothing. A command that cannot be
// started ends the program.
bool runAccnoCommand(const std::string& command, const char* accno, const char* description,
                     std::string& out);

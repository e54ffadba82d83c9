// The two copy modes: an existing SCF file, or a command's standard output,
// copied unchanged to the output. A source that fails part way (a read
// error, a command that cannot run, exits non-zero or is killed) is an
// error, and the partial output is removed.
#pragma once

#include <string>

void writeScfFile(const std::string& source, const std::string& output, bool noFollow);

// `command` runs through the shell (running it is the job); `shown` is the
// text named in its errors.
void writeScfCommand(const std::string& command, const std::string& shown, const std::string& output,
                     bool noFollow);

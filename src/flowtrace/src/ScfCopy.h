// The two copy modes: an existing SCF file, or a command's standard output,
// copied unchanged to the output.
#pragma once

#include <string>

void writeScfFile(const std::string& source, const std::string& output, bool noFollow);

// `command` runs through the shell (running it is the job); `shown` is the
// text named when it cannot be started.
void writeScfCommand(const std::string& command, const std::string& shown, const std::string& output,
                     bool noFollow);

#include "DumpFail.h"

#include <cstdarg>
#include <cstdlib>
#include <string>

#include "Failure.h"
#include "Format.h"

void dumpFail(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    die("%s", text.c_str());
    exit(255);  // die returns only while the process is already exiting
}

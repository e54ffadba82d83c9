/*
 * Prints the call stack, one frame per line, to out or through warn when out is NULL. The name
 * between a frame's last '(' and last '+' is demangled. If that fails, the raw name is printed
 * with () appended, cut to fit the static buffer, and frames without that pattern print as given.
 */
#include <cxxabi.h>
#include <execinfo.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "Failure.h"

// Call stack of fatal reports. The static buffers make it single-threaded.
void printStackTrace(FILE* out) {
    static void* stack_addrs[100];
    static char function[1024];

    int count = backtrace(stack_addrs, 100);
    char** symbols = backtrace_symbols(stack_addrs, count);

    if (out) fprintf(out, "\nCall Stack:\n");
    else warn("\nCall Stack:\n");

    // Frame 0 is this function and the last frame is the process entry.
    for (int i = 1; i <= count - 2; ++i) {
        const char* symbol = symbols ? symbols[i] : "";
        std::string text(symbol);
        // Symbol texts read object(name+offset) [address].
        const char* open = strrchr(symbol, '(');
        const char* plus = strrchr(symbol, '+');
        if (open && plus && plus > open) {
            std::string mangled(open + 1, plus);
            int status = -1;
            char* demangled = abi::__cxa_demangle(mangled.c_str(), nullptr, nullptr, &status);
            if (status == 0 && demangled) {
                text = demangled;
            } else {
                size_t keep = mangled.size();
                if (keep > sizeof function - 3) keep = sizeof function - 3;
                memcpy(function, mangled.data(), keep);
                memcpy(function + keep, "()", 3);
                text = function;
            }
            free(demangled);
        }
        // Frames get numbers from count - 2 down to 1, innermost first.
        if (out) fprintf(out, "   %d:  %s\n", count - 1 - i, text.c_str());
        else warn("   %d:  %s\n", count - 1 - i, text.c_str());
    }
    free(symbols);
    if (out) fflush(out);
}

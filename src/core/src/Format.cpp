#include "Format.h"

#include <cstdio>

std::string vformatText(const char* format, va_list args) {
    // Messages carry text from input files, so no fixed size is safe: try a
    // stack buffer first and format again at the exact length when it is short.
    char small[1024];
    va_list again;
    va_copy(again, args);
    int n = vsnprintf(small, sizeof small, format, args);
    if (n < 0) {
        va_end(again);
        return std::string();
    }
    if ((size_t)n < sizeof small) {
        va_end(again);
        return std::string(small, n);
    }
    std::string text((size_t)n, '\0');
    vsnprintf(&text[0], (size_t)n + 1, format, again);
    va_end(again);
    return text;
}

std::string formatText(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    return text;
}

// printf-style formatting into a string of whatever length the text needs.
#pragma once

#include <cstdarg>
#include <string>

// Formats `format` with `args`; the result is never cut short. An encoding
// error gives an empty string.
std::string vformatText(const char* format, va_list args);
std::string formatText(const char* format, ...) __attribute__((format(printf, 1, 2)));

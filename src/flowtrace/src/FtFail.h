// The one failure path of flowtrace: message to standard error, status 255.
#pragma once

[[noreturn]] void ftFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

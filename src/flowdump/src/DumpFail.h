// The failure path of flowdump: message to standard error, status 255.
#pragma once

[[noreturn]] void dumpFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

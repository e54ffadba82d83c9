// The failure path of flowdump: the core's die, which never returns here.
#pragma once

[[noreturn]] void dumpFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

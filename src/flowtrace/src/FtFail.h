// The failure path of flowtrace: the core's die, which never returns here.
#pragma once

[[noreturn]] void ftFail(const char* format, ...) __attribute__((format(printf, 1, 2)));

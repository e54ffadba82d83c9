// The one failure path of every program: warnings, fatal errors, failed
// internal checks and the process exit they all end in.
#pragma once

#include <atomic>
#include <cstdio>

class Logger;

// Set by the first safeExit. Once set, die and fatal return at once and
// buffers shared with other threads are no longer freed by destructors.
extern std::atomic<bool> atexitFlag;

// Messages are written whole: no prefix or newline is added. By convention
// errors begin "Error:  " and warnings "Warning:  ".
void warn(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints the message, then ends the process through safeExit.
void die(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Prints the call stack, the message and a request to report the error,
// then ends the process through safeExit.
void fatal(const char* format, ...) __attribute__((format(printf, 1, 2)));
// Reports a failed internal check and ends the process; call it through
// SAFE_ASSERT. While the process is already exiting it reports and returns.
void safeAssert(const char* expression, const char* file, unsigned int line, const char* function);
// Runs once per process: stops the registered worker threads and exits with
// status 255. Later calls return at once. The argument is ignored.
void safeExit(int status);
// Prints the current call stack to `out`, or through warn when it is null.
void printStackTrace(FILE* out);
// Interactive "Continue? " prompt answered from standard input: "n" exits,
// "d" prints the call stack, anything else returns.
void ask(FILE* out);
// Sends the messages of warn, die and fatal to `log` (null: standard error).
void setDieErrorLog(Logger* log);

// Internal checks are always on.
#define SAFE_ASSERT(expr)                                                    \
    do {                                                                     \
        if (!(expr)) safeAssert(#expr, __FILE__, __LINE__, __PRETTY_FUNCTION__); \
    } while (0)

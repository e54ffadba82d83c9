/*
 * Sends diagnostic text either to a registered Logger or to stderr. warn only writes, die writes
 * and then exits, and fatal adds a stack trace and a support request before exiting. Every exit
 * goes through safeExit, whose atomic flag lets only the first caller shut threads down and exit.
 * Once that flag is set, die, fatal and the tail of safeAssert return without output.
 * setDieErrorLog must run before a failure for its message to reach the log rather than stderr.
 */
#include "Failure.h"

#include <pthread.h>

#include <cstdarg>
#include <cstring>
#include <string>

#include "Format.h"
#include "Logger.h"
#include "Thread.h"

// Set by the first safeExit call; while true, die and fatal return before formatting anything.
std::atomic<bool> atexitFlag(false);

// When non-null, every message goes here instead of stderr; this file never frees it.
static Logger* dieErrorLog = nullptr;

static const char REPORT_REQUEST[] = "        Please report this error to your customer support representative.\n";

void setDieErrorLog(Logger* log) { dieErrorLog = log; }

static void writeMessage(const std::string& text) {
    if (dieErrorLog) {
        // Starts a fresh line so the message is not glued onto partial output already in the log.
        if (!dieErrorLog->atLineStart) dieErrorLog->print("\n");
        dieErrorLog->print("%s", text.c_str());
    } else {
        fputs(text.c_str(), stderr);
        fflush(stderr);
    }
}

void warn(const char* format, ...) {
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    writeMessage(text);
}

void die(const char* format, ...) {
    // Failures raised while the process is already exiting add no output and do not reach safeExit
    // again.
    if (atexitFlag) return;
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    writeMessage(text);
    safeExit(-1);
}

void fatal(const char* format, ...) {
    if (atexitFlag) return;
    va_list args;
    va_start(args, format);
    std::string text = vformatText(format, args);
    va_end(args);
    if (dieErrorLog) {
        if (!dieErrorLog->atLineStart) dieErrorLog->print("\n");
        dieErrorLog->print("\n");
        // The stack trace sits between blank lines, ahead of the message and the support request.
        printStackTrace(nullptr);
        dieErrorLog->print("\n");
        dieErrorLog->print("%s", text.c_str());
        dieErrorLog->print("%s", REPORT_REQUEST);
    } else {
        fputs("\n", stderr);
        printStackTrace(stderr);
        fputs("\n", stderr);
        fputs(text.c_str(), stderr);
        fputs(REPORT_REQUEST, stderr);
        fflush(stderr);
    }
    safeExit(-1);
}

void safeAssert(const char* expression, const char* file, unsigned int line, const char* function) {
    printStackTrace(nullptr);
    // The thread id tells apart which of several threads hit the assertion.
    warn("Thread:  %ld\n", (long)pthread_self());
    const char* slash = strrchr(file, '/');
    const char* base = slash ? slash + 1 : file;
    warn("\nError:  An internal error has occurred in the computation.\n"
         "             Assertion:  %s\n"
         "             Location: '%s'   [%s:%d]\n"
         "        Please report this error to your customer support representative.\n",
         expression, function, base, (int)line);
    // die with an empty message: returns at once while the process is exiting.
    if (atexitFlag) return;
    // An empty message only inserts a newline in the log when it is mid-line; on stderr it writes
    // nothing.
    writeMessage(std::string());
    safeExit(-1);
}

void safeExit(int) {
    // Atomic test-and-set: two threads failing at once must not both exit.
    if (atexitFlag.exchange(true)) return;
    // Threads are shut down before exit; the argument is ignored, so the status is always -1.
    Thread::_exit();
    exit(-1);
}

void ask(FILE* out) {
    // Repeats the prompt: an answer starting with 'n' exits, 'd' prints a stack trace to stdout
    // and asks again, and anything else returns.
    for (;;) {
        fputs("Continue? ", out);
        fflush(out);
        char line[1000];
        char* s = fgets(line, sizeof line, stdin);
        // The report spells the expression as the compiler expands NULL.
        SAFE_ASSERT(s != __null);
        if (s == NULL) return;
        if (line[0] == 'n') {
            safeExit(-1);
        } else if (line[0] == 'd') {
            printStackTrace(stdout);
        } else {
            return;
        }
    }
}

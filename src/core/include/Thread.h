// Polymorphic thread base: start() runs run() on a new thread that is
// registered for the process exit while it runs.
#pragma once

#include <pthread.h>

#include <vector>

#include "ThreadMutex.h"

class Thread {
public:
    Thread() : threadId(0) {}
    virtual ~Thread() {}
    // The thread's work; the base does nothing.
    virtual void run() {}

    // Creates the thread with a 4,200,000-byte stack; returns the platform
    // status (0 on success).
    int start();
    // Waits for the thread to end (the platform join); returns its status.
    int join() { return pthread_join(threadId, nullptr); }
    pthread_t getThreadId() const { return threadId; }

    // Registry and exit countdown of the process exit (see safeExit).
    static ThreadMutex threadMutex;          // guards all the statics below
    static std::vector<pthread_t> threadIds; // workers now inside run()
    static bool exitFlag;                    // set by the first thread to exit
    static int exitCnt;                      // threads still to pass the countdown
    // The main thread, recorded before main() by this unit's static set-up,
    // so that a worker that begins the exit also stops the main thread.
    static pthread_t mainThreadId;

    // Begins or joins the process exit: signals the other registered threads
    // (SIGUSR2), then either ends the calling thread or the process (255).
    static void _exit();
    // Thread entry: register, run(), unregister.
    static void* _dispatch(void* self);

protected:
    pthread_t threadId;
};

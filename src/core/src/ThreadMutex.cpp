/*
 * Wraps a pthread mutex whose creation is tried up to three times, warning with the error name on
 * each failure; ok records success and gates destruction.
 */
#include "ThreadMutex.h"

#include <cerrno>

#include "Util.h"

// Turns a pthread_mutex_init status into a warning naming the errno value, printing the raw number
// for any other status.
static void warnInitFailure(int status) {
    switch (status) {
    case EPERM: warn("Mutex initialization failed: EPERM.\n"); break;
    case EAGAIN: warn("Mutex initialization failed: EAGAIN.\n"); break;
    case ENOMEM: warn("Mutex initialization failed: ENOMEM.\n"); break;
    case EBUSY: warn("Mutex initialization failed: EBUSY.\n"); break;
    case EINVAL: warn("Mutex initialization failed: EINVAL.\n"); break;
    case EDEADLK: warn("Mutex initialization failed: EDEADLK.\n"); break;
    case ETIMEDOUT: warn("Mutex initialization failed: ETIMEDOUT.\n"); break;
    default: warn("Mutex initialization failed: Other status %d.\n", status); break;
    }
}

ThreadMutex::ThreadMutex() : ok(false) {
    // Creation can fail transiently when resources run short; static mutexes
    // are built before main, so retry instead of failing outright.
    for (int attempt = 0; attempt < 3 && !ok; ++attempt) {
        int status = pthread_mutex_init(&mutex, nullptr);
        if (status == 0) {
            ok = true;
        } else {
            warnInitFailure(status);
            // The pause follows every failure, including the third, so a mutex that never succeeds
            // costs about 2.4 seconds.
            millisleep(800);
        }
    }
    if (!ok) warn("Mutex cannot be properly initialized after multiple attempts.\n\n");
}

ThreadMutex::~ThreadMutex() {
    if (ok && pthread_mutex_destroy(&mutex) != 0) fatal("Error:  Mutex failure in ThreadMutex::destructor.");
}

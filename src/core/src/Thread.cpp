#include "Thread.h"

#include <signal.h>

#include <algorithm>
#include <new>

#include "Failure.h"

ThreadMutex Thread::threadMutex;
std::vector<pthread_t> Thread::threadIds;
bool Thread::exitFlag = false;
int Thread::exitCnt = 0;
// Static set-up runs on the main thread, before main().
pthread_t Thread::mainThreadId = pthread_self();

int Thread::start() {
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 4200000);
    int status = pthread_create(&threadId, &attr, &Thread::_dispatch, this);
    pthread_attr_destroy(&attr);
    return status;
}

void* Thread::_dispatch(void* self) {
    Thread* thread = static_cast<Thread*>(self);
    try {
        pthread_t me = pthread_self();
        threadMutex.lock();
        threadIds.push_back(me);
        threadMutex.unlock();

        thread->run();

        threadMutex.lock();
        std::vector<pthread_t>::iterator at = std::find_if(threadIds.begin(), threadIds.end(),
                                                           [me](pthread_t id) { return pthread_equal(id, me); });
        if (at != threadIds.end()) threadIds.erase(at);
        threadMutex.unlock();
    } catch (const std::bad_alloc&) {
        die("Error:  The _dispatch computation ran out of memory and is unable to continue.\n");
    }
    return nullptr;
}

void Thread::_exit() {
    pthread_t me = pthread_self();
    threadMutex.lock();
    if (!exitFlag) {
        exitFlag = true;
        exitCnt = (int)threadIds.size() + 1;
        // No handler is installed for SIGUSR2: its default action ends the
        // whole process once any other thread is signalled.
        for (pthread_t id : threadIds)
            if (!pthread_equal(id, me)) pthread_kill(id, SIGUSR2);
        // Without registered workers the caller ends the countdown itself and
        // exits with 255; with them, the main thread must not go on alone.
        if (!threadIds.empty() && !pthread_equal(mainThreadId, me)) pthread_kill(mainThreadId, SIGUSR2);
    }
    threadMutex.unlock();

    threadMutex.lock();
    SAFE_ASSERT(exitFlag);
    SAFE_ASSERT(exitCnt > 0);
    int left = --exitCnt;
    threadMutex.unlock();
    if (left != 0) pthread_exit(nullptr);
}

// java::lang::ThreadImp: the record behind each Thread and the pool that holds
// the records (a C-heap array of slots; a null slot is free), plus the POSIX
// back end: start, the thread body, sleep and yield. The pool, its size and
// the count of ended threads are guarded by one lock, under which
// currentThread copies its answer and reclaiming removes records, so no thread
// acquires a Thread that reclaiming destroys.
//
// A record lives in its slot from the Thread's construction until it is
// reclaimed: after its thread has ended and nothing but the record holds the
// Thread. A record is passed straight to its POSIX thread, whose last touch of
// it marks it ended.
#pragma once

#include <pthread.h>

#include <atomic>
#include <chrono>
#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Runnable.h"

namespace java::lang {

class Thread;

class ThreadImp {
  public:
    // Deadlines of sleep and wait: never moved by setting the wall clock.
    using Clock = std::chrono::steady_clock;
    // The call that makes a POSIX thread, pthread_create by default. Tests
    // replace it to see a failing creation.
    using CreateFunction = int (*)(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*);

    ThreadImp(const JavaPtr<Runnable>& target, Thread* thread);
    ThreadImp(const ThreadImp&) = delete;
    ThreadImp& operator=(const ThreadImp&) = delete;
    // Releases the target, then the Thread. The slot must already be free.
    ~ThreadImp();

    // Registers a new record for thread (after reclaiming ended threads) in
    // the first free slot, growing the pool by one when there is none.
    // Returns the slot. OutOfMemoryError when the pool cannot grow.
    static int32_t add(const JavaPtr<Runnable>& target, Thread* thread);
    // The record of thread in slot index, or null when that slot is not its.
    static ThreadImp* find(int32_t index, const Thread* thread);
    // The number of slots (free or not).
    static int32_t poolSize();
    // Thread::currentThread.
    static JavaPtr<Thread> current();
    // Frees the slots of ended threads that nothing but their record holds,
    // and destroys those records and Threads.
    static void destroyTerminatedThreads();

    // Starts the POSIX thread once.
    void start();
    bool isAlive() const { return started.load() && !terminated.load(); }

    // Blocks until deadline, in steps of at most SLEEP_STEP.
    static void sleepUntil(Clock::time_point deadline);
    // sleepUntil(now + ms); 0 or less returns at once. Longer than
    // MAX_SLEEP_MS sleeps MAX_SLEEP_MS.
    static void sleep(int64_t ms);
    static void yield();

    static constexpr std::chrono::milliseconds SLEEP_STEP{1};
    static constexpr int64_t MAX_SLEEP_MS = int64_t{1} << 40;  // about 35 years

    static std::atomic<CreateFunction> createThread;

    int32_t index = -1;
    std::atomic<bool> terminated{false};
    std::atomic<bool> started{false};
    // What the thread runs; null runs the Thread's own run.
    JavaPtr<Runnable> target;
    // This count keeps the Thread alive until the record is reclaimed.
    JavaPtr<Thread> thread;

  private:
    static void* threadStarterNormal(void* record);
    // Sets terminated and counts the thread for reclaiming (under the guard).
    void markEnded();
    void logFailure(const char* what, int code) const;
};

}  // namespace java::lang

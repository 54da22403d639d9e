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
//
// Cooperative mode (DisplayModes::usesUserThreading, read at start): the
// thread gets a stack and a context instead of a POSIX thread, and runs only
// inside iterateThreads, which the service loop calls on every pass; it runs
// until it sleeps, yields or waits, then hands control back. Such a thread has
// a monitor identity of its own, and currentThread answers its Thread. sleep
// and yield outside a cooperative thread block the OS thread as in POSIX mode.
// The cooperative statics are the scheduler's: only the OS thread that calls
// iterateThreads touches them (allSleepingUntilMS excepted).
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

    // Starts the thread once: a POSIX thread, or in cooperative mode a stack
    // and a context that the next scheduler pass launches.
    void start();
    bool isAlive() const { return started.load() && !terminated.load(); }
    // True when this record's thread is the calling one.
    bool isCurrentThread() const;

    // Blocks until deadline, in steps of at most SLEEP_STEP. Inside a
    // cooperative thread: hands over to the scheduler once, for the time
    // left in whole ms (callers re-check their condition).
    static void sleepUntil(Clock::time_point deadline);
    // sleepUntil(now + ms); 0 or less returns at once. Longer than
    // MAX_SLEEP_MS sleeps MAX_SLEEP_MS. Inside a cooperative thread: hands
    // over to the scheduler, runnable again once ms have passed on
    // System::currentTimeMillis (0 or less: at the next pass).
    static void sleep(int64_t ms);
    // Inside a cooperative thread a sleep of 0 ms; elsewhere sched_yield.
    static void yield();
    // True on a cooperative thread (which must hand the service thread back
    // now and then: it shares it with the scheduler and the other threads).
    static bool inCooperativeThread() { return currentlyRunningThreadIndex != -1; }

    // One scheduler pass on the calling (service) thread: launches the first
    // started thread not yet running, or else resumes the next due thread
    // round-robin after the one that ran last, until it hands control back.
    // Returns -1 when no cooperative thread exists, -2 when the scheduler's
    // context cannot be allocated, else the ms until the earliest sleeper is
    // due when every thread sleeps, else 0. Once the MIDlet's quit flag is
    // set, every sleeper is due.
    static int32_t iterateThreads();
    // Cooperative stacks allocated and not yet freed (a record frees its
    // stack when it is reclaimed).
    static int32_t cooperativeStacksInUse();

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

    // The C++ runtime's per-OS-thread record of the exceptions being handled
    // (libstdc++ and libc++abi lay it out alike: the caught chain, the
    // uncaught count). Cooperative threads share one OS thread, so the
    // scheduler swaps a copy per thread: one that sleeps inside a catch block
    // finds its own exception there when it resumes.
    struct ExceptionsInFlight {
        void* caughtExceptions = nullptr;
        unsigned int uncaughtExceptions = 0;
    };

    // Cooperative mode. The saved context (THREAD_CONTEXT_SIZE bytes) and the
    // stack (THREAD_STACK_SIZE bytes, above an inaccessible guard page so an
    // overflow faults instead of writing into the heap); null otherwise.
    void* context = nullptr;
    void* stack = nullptr;
    // Entered for the first time.
    bool running = false;
    // ms when it last went to sleep, and from when it may run again; -1 none.
    int64_t sleepStart = -1;
    int64_t wakeTime = -1;

    // The cooperative thread now running on this OS thread; -1 outside one.
    static inline thread_local int32_t currentlyRunningThreadIndex = -1;
    // Scheduler statics: the thread that ran last (-1 none), the switch state
    // (4 idle, 0 launching, 1 resuming, 2 a thread handed control back) and
    // the scheduler's own saved context.
    static int32_t lastRunThreadIndex;
    static int32_t state;
    static void* mainThreadContext;
    // The earliest wake time while every thread sleeps, else -1. A start
    // resets it (from any thread), so a new thread runs at the next pass.
    static std::atomic<int64_t> allSleepingUntilMS;

  private:
    static void* threadStarterNormal(void* record);
    void startCooperative();
    // Runs this record's thread from the scheduler until it hands back.
    void enterFromScheduler(bool launch);
    // Inside this record's thread: back to the scheduler; returns when the
    // scheduler resumes the thread.
    void handBackToScheduler();
    static void sleepCooperatively(int64_t ms);
    [[noreturn]] static void threadStarter();
    // The record of the cooperative thread running here, or null.
    static ThreadImp* runningCooperative();
    void freeCooperativeParts();
    // Sets terminated and counts the thread for reclaiming (under the guard).
    void markEnded();
    void logFailure(const char* what, int code) const;

    // Set by the thread body as it ends; the scheduler then marks it ended.
    bool bodyReturned = false;
    // The monitor identity the thread runs under.
    uint32_t monitorIdentity = 0;
    // The exceptions this thread is handling while it is switched out.
    ExceptionsInFlight exceptions;
    // The sanitizers' view of the stack switch (unused in other builds).
    void* sanitizerFiber = nullptr;
    void* sanitizerFakeStack = nullptr;
};

}  // namespace java::lang

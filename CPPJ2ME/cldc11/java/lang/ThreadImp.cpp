#include "java/lang/ThreadImp.h"

#include <cxxabi.h>
#include <sched.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "StaticHolder.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/String.h"
#include "java/lang/Thread.h"
#include "platform/Log.h"

namespace java::lang {

namespace {

struct ThreadPool {
    std::mutex guard;
    // The slots; a null slot is free.
    ThreadImp** ThreadImpPool = nullptr;
    int32_t threadPoolSize = 0;
    // Ended threads whose records are not reclaimed yet.
    int32_t numTerminatedThreads = 0;
};

StaticHolder<ThreadPool> pool;

// The record whose thread body runs on this OS thread.
thread_local ThreadImp* runningRecord = nullptr;

}  // namespace

std::atomic<ThreadImp::CreateFunction> ThreadImp::createThread{&pthread_create};

ThreadImp::ThreadImp(const JavaPtr<Runnable>& target, Thread* thread)
    : target(target), thread(thread) {}

ThreadImp::~ThreadImp() {
    target = nullptr;
    thread = nullptr;
}

int32_t ThreadImp::add(const JavaPtr<Runnable>& target, Thread* thread) {
    destroyTerminatedThreads();
    auto* record = new ThreadImp(target, thread);
    ThreadPool& p = pool.create();
    std::unique_lock lock(p.guard);
    int32_t slot = 0;
    while (slot < p.threadPoolSize && p.ThreadImpPool[slot] != nullptr) {
        ++slot;
    }
    if (slot == p.threadPoolSize) {
        void* grown =
            std::realloc(p.ThreadImpPool, sizeof(ThreadImp*) * static_cast<size_t>(slot + 1));
        if (grown == nullptr) {
            lock.unlock();
            delete record;
            throw OutOfMemoryError();
        }
        p.ThreadImpPool = static_cast<ThreadImp**>(grown);
        p.ThreadImpPool[slot] = nullptr;
        p.threadPoolSize = slot + 1;
    }
    record->index = slot;
    p.ThreadImpPool[slot] = record;
    return slot;
}

ThreadImp* ThreadImp::find(int32_t index, const Thread* thread) {
    if (!pool.exists()) {
        return nullptr;
    }
    ThreadPool& p = pool.get();
    std::lock_guard lock(p.guard);
    if (index < 0 || index >= p.threadPoolSize) {
        return nullptr;
    }
    ThreadImp* record = p.ThreadImpPool[index];
    return record != nullptr && record->thread.get() == thread ? record : nullptr;
}

int32_t ThreadImp::poolSize() {
    if (!pool.exists()) {
        return 0;
    }
    ThreadPool& p = pool.get();
    std::lock_guard lock(p.guard);
    return p.threadPoolSize;
}

JavaPtr<Thread> ThreadImp::current() {
    if (!pool.exists()) {
        return nullptr;
    }
    ThreadPool& p = pool.get();
    std::lock_guard lock(p.guard);
    if (runningRecord != nullptr) {
        return runningRecord->thread;
    }
    // Not a thread started through Thread: taken for the last occupied slot.
    for (int32_t slot = p.threadPoolSize - 1; slot >= 0; --slot) {
        if (p.ThreadImpPool[slot] != nullptr) {
            return p.ThreadImpPool[slot]->thread;
        }
    }
    return nullptr;
}

void ThreadImp::destroyTerminatedThreads() {
    if (!pool.exists()) {
        return;
    }
    std::vector<ThreadImp*> reclaimed;
    {
        ThreadPool& p = pool.get();
        std::lock_guard lock(p.guard);
        if (p.numTerminatedThreads == 0) {
            return;
        }
        for (int32_t slot = 0; slot < p.threadPoolSize; ++slot) {
            ThreadImp* record = p.ThreadImpPool[slot];
            if (record == nullptr || !record->terminated.load()) {
                continue;
            }
            // Only the record's own counts left: the Thread, and the target
            // when the Thread is its own target. Nobody else can copy them
            // now, since currentThread copies under this guard.
            Smart* counted = record->thread.getSmart();
            int32_t held = counted->getRefCount();
            bool ownTarget = record->target.getSmart() == counted;
            if (held == 1 || (held == 2 && ownTarget)) {
                p.ThreadImpPool[slot] = nullptr;
                --p.numTerminatedThreads;
                reclaimed.push_back(record);
            }
        }
    }
    // Destroyed outside the guard: a target's destructor may make threads.
    for (ThreadImp* record : reclaimed) {
        delete record;
    }
}

void ThreadImp::start() {
    ThreadPool& p = pool.get();
    std::lock_guard lock(p.guard);
    if (started.load() || terminated.load()) {
        return;
    }
    started.store(true);
    pthread_t handle;
    int failure = createThread.load()(&handle, nullptr, &threadStarterNormal, this);
    if (failure != 0) {
        terminated.store(true);
        ++p.numTerminatedThreads;
        logFailure("could not be started", failure);
        return;
    }
    // Nobody joins: join polls isAlive, and the record may outlive the thread.
    pthread_detach(handle);
}

void* ThreadImp::threadStarterNormal(void* opaque) {
    auto* record = static_cast<ThreadImp*>(opaque);
    runningRecord = record;
    try {
        if (record->target != nullptr) {
            record->target->run();
        } else {
            record->thread->run();
        }
    } catch (abi::__forced_unwind&) {
        // The thread is being cancelled or exits: it ends, and the unwind goes on.
        runningRecord = nullptr;
        record->markEnded();
        throw;
    } catch (...) {
        record->logFailure("ended by an uncaught exception", 0);
    }
    runningRecord = nullptr;
    record->markEnded();
    return nullptr;
}

void ThreadImp::markEnded() {
    ThreadPool& p = pool.get();
    std::lock_guard lock(p.guard);
    terminated.store(true);
    ++p.numTerminatedThreads;
}

void ThreadImp::logFailure(const char* what, int code) const {
    const char* name = thread != nullptr && thread->name != nullptr ? thread->name->val() : nullptr;
    if (code != 0) {
        platform::Log::write("%s %s (error %d)", name != nullptr ? name : "Thread", what, code);
    } else {
        platform::Log::write("%s %s", name != nullptr ? name : "Thread", what);
    }
}

void ThreadImp::sleepUntil(Clock::time_point deadline) {
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        std::this_thread::sleep_until(std::min(deadline, now + SLEEP_STEP));
    }
}

void ThreadImp::sleep(int64_t ms) {
    if (ms <= 0) {
        return;
    }
    sleepUntil(Clock::now() + std::chrono::milliseconds(std::min(ms, MAX_SLEEP_MS)));
}

void ThreadImp::yield() {
    sched_yield();
}

}  // namespace java::lang

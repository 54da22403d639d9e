/*
 * Runs Java threads either as detached POSIX threads or as cooperative stacks that take turns on
 * the OS thread calling iterateThreads. A record enters the pool through add, start picks the
 * mode, and once the body has ended destroyTerminatedThreads can free the record. In cooperative
 * mode control passes from iterateThreads through enterFromScheduler into the thread, and comes
 * back through handBackToScheduler when it sleeps or yields, or from threadStarter when its body
 * ends. The pool's guard is not recursive, so markEnded must be called without it.
 */
#include "java/lang/ThreadImp.h"

#include <cxxabi.h>
#include <sched.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

#include "StaticHolder.h"
#include "java/lang/Monitor.h"
#include "java/lang/OutOfMemoryError.h"
#include "java/lang/String.h"
#include "java/lang/System.h"
#include "java/lang/Thread.h"
#include "java/lang/ThreadContext.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/midlet/MIDlet.h"
#include "platform/Log.h"

#include "platform/Sanitizers.h"

#if defined(VX_ASAN)
#define VX_ASAN_FIBERS 1
#endif
#if defined(VX_TSAN)
#define VX_TSAN_FIBERS 1
#endif
#if defined(VX_ASAN_FIBERS)
#include <sanitizer/common_interface_defs.h>
#endif
#if defined(VX_TSAN_FIBERS)
#include <sanitizer/tsan_interface.h>
#endif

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

// The record whose thread body runs on this OS thread (a cooperative one
// while the scheduler has switched to it).
thread_local ThreadImp* runningRecord = nullptr;

using javax::microedition::lcdui::DisplayModes;

constexpr size_t COOPERATIVE_CONTEXT_BYTES = DisplayModes::THREAD_CONTEXT_SIZE;
constexpr size_t COOPERATIVE_STACK_BYTES = DisplayModes::THREAD_STACK_SIZE;

// Relaxed order is enough: the count is read on its own and publishes no other memory.
std::atomic<int32_t> stacksInUse{0};

size_t guardPageBytes() {
    return static_cast<size_t>(sysconf(_SC_PAGESIZE));
}

// THREAD_STACK_SIZE bytes of zeros above a guard page, or null.
void* mapCooperativeStack() {
    size_t guard = guardPageBytes();
    void* base = mmap(nullptr, guard + COOPERATIVE_STACK_BYTES, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // The stack grows down, so the guard page sits at the low end, where an overflow arrives
    // first. A mapping whose guard cannot be protected is given back, and only a complete stack is
    // counted.
    if (base == MAP_FAILED) {
        return nullptr;
    }
    if (mprotect(base, guard, PROT_NONE) != 0) {
        munmap(base, guard + COOPERATIVE_STACK_BYTES);
        return nullptr;
    }
    stacksInUse.fetch_add(1, std::memory_order_relaxed);
    return static_cast<char*>(base) + guard;
}

// Takes the pointer mapCooperativeStack returned, which lies one guard page above the start of the
// mapping; the subtraction restores the address and length that munmap needs.
void unmapCooperativeStack(void* stack) {
    size_t guard = guardPageBytes();
    munmap(static_cast<char*>(stack) - guard, guard + COOPERATIVE_STACK_BYTES);
    stacksInUse.fetch_sub(1, std::memory_order_relaxed);
}

// The scheduler's stack as the address sanitizer last reported it, and its
// fake-stack handle while a cooperative thread runs.
[[maybe_unused]] const void* schedulerStackBottom = nullptr;
[[maybe_unused]] size_t schedulerStackSize = 0;
[[maybe_unused]] void* schedulerFakeStack = nullptr;
[[maybe_unused]] void* schedulerFiber = nullptr;

// Refers to the live record of the calling OS thread: reading it copies that state out, assigning
// to it puts another thread's state in place.
ThreadImp::ExceptionsInFlight& exceptionsInFlight() {
    return *reinterpret_cast<ThreadImp::ExceptionsInFlight*>(abi::__cxa_get_globals());
}

// The scheduler's own record while a cooperative thread runs.
ThreadImp::ExceptionsInFlight schedulerExceptions{};

// The milliseconds of the cooperative scheduler.
int64_t cooperativeNow() {
    return System::currentTimeMillis();
}

// Caps the sum at INT64_MAX. Without the cap, 1000 + INT64_MAX would wrap to a negative wake time,
// and the longest sleep would be due at once. Only a positive b is checked, which suits
// sleepCooperatively since it clamps negative times to 0.
int64_t saturatingAdd(int64_t a, int64_t b) {
    return b > 0 && a > INT64_MAX - b ? INT64_MAX : a + b;
}

}  // namespace

int32_t ThreadImp::lastRunThreadIndex = -1;
int32_t ThreadImp::state = 4;
void* ThreadImp::mainThreadContext = nullptr;
std::atomic<int64_t> ThreadImp::allSleepingUntilMS{-1};

std::atomic<ThreadImp::CreateFunction> ThreadImp::createThread{&pthread_create};

ThreadImp::ThreadImp(const JavaPtr<Runnable>& target, Thread* thread)
    : target(target), thread(thread) {}

// When the Thread is its own target the record holds two counts on it, and the second release is
// the one that lets it go.
ThreadImp::~ThreadImp() {
    freeCooperativeParts();
    target = nullptr;
    thread = nullptr;
}

int32_t ThreadImp::add(const JavaPtr<Runnable>& target, Thread* thread) {
    // Reclaiming comes first so that slots of ended threads can be reused before the array grows.
    // It takes the guard itself and so must run before the lock below.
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
        // A failed realloc leaves the old array intact, so the pool stays valid. The guard is
        // dropped before the delete, because releasing the target can run a destructor that needs
        // the pool.
        if (grown == nullptr) {
            lock.unlock();
            delete record;
            throw OutOfMemoryError();
        }
        // With three occupied slots, slot is 3 here and the array now has room for four; the new
        // entry is nulled before the size makes it visible to scans.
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
    // A slot is reused after reclaiming, so an index alone may by now belong to another Thread;
    // the pointer comparison rejects such a stale index.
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
    // Records are only collected under the guard. Once its slot is null, find and the scans can no
    // longer reach a record, so it can be deleted after the lock is released.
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
            // Example: a Thread with a separate target is reclaimed at count 1. A Thread that is
            // its own target is counted by both fields, so its floor is 2. A higher count means
            // someone still uses the Thread, and a later call tries again.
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
    if (DisplayModes::usesUserThreading.load(std::memory_order_acquire)) {
        startCooperative();
        return;
    }
    ThreadPool& p = pool.get();
    std::lock_guard lock(p.guard);
    if (started.load() || terminated.load()) {
        return;
    }
    // Set under the guard before the thread exists, so a second start returns above without
    // creating another.
    started.store(true);
    pthread_t handle;
    // The guard stays held across the creation and the detach. A body that finishes at once waits
    // in markEnded until start is done, so the record cannot be reclaimed under it.
    int failure = createThread.load()(&handle, nullptr, &threadStarterNormal, this);
    if (failure != 0) {
        // Ended without having run: isAlive answers false and the slot becomes reclaimable. The
        // two steps are written out because markEnded would lock the guard again.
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
    // Lets current and isCurrentThread recognise this OS thread for as long as the body runs.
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
        // The runtime requires a forced unwind to be rethrown; swallowing it in the general
        // handler below would abort the process.
        throw;
    } catch (...) {
        record->logFailure("ended by an uncaught exception", 0);
    }
    // Cleared before markEnded, because from then on another thread may delete the record and
    // current must not follow a dangling pointer.
    runningRecord = nullptr;
    record->markEnded();
    return nullptr;
}

// Takes the guard itself. After it returns the record may be reclaimed at any moment, so callers
// must not touch it again.
void ThreadImp::markEnded() {
    ThreadPool& p = pool.get();
    std::lock_guard lock(p.guard);
    terminated.store(true);
    ++p.numTerminatedThreads;
}

void ThreadImp::logFailure(const char* what, int code) const {
    // Both the Thread and its name may be null; the log then says "Thread".
    const char* name = thread != nullptr && thread->name != nullptr ? thread->name->val() : nullptr;
    if (code != 0) {
        platform::Log::write("%s %s (error %d)", name != nullptr ? name : "Thread", what, code);
    } else {
        platform::Log::write("%s %s", name != nullptr ? name : "Thread", what);
    }
}

void ThreadImp::sleepUntil(Clock::time_point deadline) {
    if (runningCooperative() != nullptr) {
        // Rounded up so that the thread does not wake early: 1.2 ms left becomes 2. A deadline
        // already past gives 0 or less, which sleepCooperatively treats as a plain yield.
        auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
        sleepCooperatively(left.count());
        return;
    }
    for (Clock::time_point now = Clock::now(); now < deadline; now = Clock::now()) {
        std::this_thread::sleep_until(std::min(deadline, now + SLEEP_STEP));
    }
}

void ThreadImp::sleep(int64_t ms) {
    if (runningCooperative() != nullptr) {
        sleepCooperatively(ms);
        return;
    }
    if (ms <= 0) {
        return;
    }
    // The cap keeps the conversion in range: 2^40 ms is about 1.1e18 ns, while a signed 64-bit
    // nanosecond count ends near 9.2e18.
    sleepUntil(Clock::now() + std::chrono::milliseconds(std::min(ms, MAX_SLEEP_MS)));
}

void ThreadImp::yield() {
    if (runningCooperative() != nullptr) {
        sleepCooperatively(0);
        return;
    }
    sched_yield();
}

bool ThreadImp::isCurrentThread() const {
    // A record with a context is cooperative and is compared by slot. The running index is per OS
    // thread and is -1 outside a cooperative thread, so a call from elsewhere answers false.
    if (context != nullptr) {
        return index == currentlyRunningThreadIndex;
    }
    return runningRecord == this;
}

int32_t ThreadImp::cooperativeStacksInUse() {
    return stacksInUse.load(std::memory_order_relaxed);
}

ThreadImp* ThreadImp::runningCooperative() {
    // runningRecord is also set on POSIX threads, so the index has to tell the two modes apart.
    return currentlyRunningThreadIndex != -1 ? runningRecord : nullptr;
}

void ThreadImp::startCooperative() {
    ThreadPool& p = pool.get();
    std::lock_guard lock(p.guard);
    if (started.load() || terminated.load()) {
        return;
    }
    // The guard is held to the end, so the scheduler's scans see this record either without a
    // context or with context, stack and identity all set.
    started.store(true);
    context = std::calloc(1, COOPERATIVE_CONTEXT_BYTES);
    stack = context != nullptr ? mapCooperativeStack() : nullptr;
    // Covers both failures, since stack is also null when the context could not be allocated. The
    // context goes back to null so that isCooperative skips the record.
    if (stack == nullptr) {
        std::free(context);
        context = nullptr;
        terminated.store(true);
        ++p.numTerminatedThreads;
        logFailure("could not be started (no memory for its stack)", 0);
        return;
    }
    monitorIdentity = Monitor::newIdentity();
#if defined(VX_TSAN_FIBERS)
    sanitizerFiber = __tsan_create_fiber(0);
#endif
    // A sleeper's wake time must not hold the new thread back.
    allSleepingUntilMS.store(-1, std::memory_order_release);
}

// Does nothing for a POSIX record, whose parts are null. It must not run while the thread is on
// its stack, which holds because only ended records are reclaimed.
void ThreadImp::freeCooperativeParts() {
    if (stack != nullptr) {
        unmapCooperativeStack(stack);
        stack = nullptr;
    }
    std::free(context);
    context = nullptr;
#if defined(VX_TSAN_FIBERS)
    if (sanitizerFiber != nullptr) {
        __tsan_destroy_fiber(sanitizerFiber);
        sanitizerFiber = nullptr;
    }
#endif
}

namespace {

// The scans below run under the pool's guard: other threads reclaim ended
// records (and start new ones) meanwhile. A record they pick is not ended,
// so it cannot be reclaimed until the scheduler itself marks it ended.
bool isCooperative(const ThreadImp* record) {
    // The context tells a cooperative record from a POSIX one in the same pool.
    return record != nullptr && record->context != nullptr && !record->terminated.load();
}

// The first started thread not yet entered, in slot order.
ThreadImp* threadToLaunch(ThreadPool& p) {
    std::lock_guard lock(p.guard);
    for (int32_t slot = 0; slot < p.threadPoolSize; ++slot) {
        ThreadImp* record = p.ThreadImpPool[slot];
        // threadStarter sets running on entry, so a thread is picked here once and afterwards only
        // by threadToResume.
        if (isCooperative(record) && record->started.load() && !record->running) {
            return record;
        }
    }
    return nullptr;
}

// The first due thread round-robin after slot `last` (every slot once).
ThreadImp* threadToResume(ThreadPool& p, int32_t last, bool quitting, int64_t now) {
    std::lock_guard lock(p.guard);
    const int32_t slots = p.threadPoolSize;
    // With three slots and last 1 the order is 2, 0, 1. The thread that ran last is tried last, so
    // one that keeps yielding cannot starve others that are due.
    for (int32_t step = 1; step <= slots; ++step) {
        ThreadImp* record = p.ThreadImpPool[(last + step) % slots];
        if (isCooperative(record) && record->running &&
            (quitting || record->wakeTime == -1 || record->wakeTime <= now)) {
            return record;
        }
    }
    return nullptr;
}

// Whether any cooperative thread exists, and the earliest wake time when
// every one sleeps (-1 when one can run now).
struct Sleepers {
    bool threadsExist = false;
    int64_t earliest = -1;
};
Sleepers scanSleepers(ThreadPool& p) {
    std::lock_guard lock(p.guard);
    Sleepers found;
    for (int32_t slot = 0; slot < p.threadPoolSize; ++slot) {
        ThreadImp* record = p.ThreadImpPool[slot];
        if (!isCooperative(record) || !record->started.load()) {
            continue;
        }
        found.threadsExist = true;
        // One thread that can run, or has not been entered yet, settles the answer: -1 tells the
        // caller not to wait. Otherwise the minimum is kept, so wake times 500 and 300 give 300.
        if (record->wakeTime == -1 || !record->running) {
            found.earliest = -1;
            break;
        }
        found.earliest =
            found.earliest == -1 ? record->wakeTime : std::min(found.earliest, record->wakeTime);
    }
    return found;
}

}  // namespace

// Enters at most one thread per call, and a thread not yet launched goes before any that could be
// resumed. The result tells the service loop how long it may wait.
int32_t ThreadImp::iterateThreads() {
    state = 4;
    if (mainThreadContext == nullptr) {
        mainThreadContext = std::calloc(1, COOPERATIVE_CONTEXT_BYTES);
        if (mainThreadContext == nullptr) {
            return -2;
        }
    }
    if (!pool.exists()) {
        return -1;
    }
    ThreadPool& p = pool.get();
    bool quitting = javax::microedition::midlet::MIDlet::isQuitInvoked();
    int64_t now = cooperativeNow();
    int64_t sleepingUntil = allSleepingUntilMS.load(std::memory_order_acquire);
    // While every thread sleeps, passes end here without scanning the pool: with a wake time of
    // 1500 and now at 1200 the result is 300. Quitting skips this shortcut.
    if (!quitting && sleepingUntil != -1 && now < sleepingUntil) {
        return static_cast<int32_t>(std::min<int64_t>(sleepingUntil - now, INT32_MAX));
    }

    if (ThreadImp* launch = threadToLaunch(p)) {
        launch->enterFromScheduler(true);
    } else if (ThreadImp* resume = threadToResume(
                   p, lastRunThreadIndex == -1 ? 0 : lastRunThreadIndex, quitting, now)) {
        resume->enterFromScheduler(false);
    }

    // Every thread asleep: note when the first one is due.
    allSleepingUntilMS.store(-1, std::memory_order_release);
    Sleepers sleepers = scanSleepers(p);
    if (!sleepers.threadsExist) {
        return -1;
    }
    allSleepingUntilMS.store(sleepers.earliest, std::memory_order_release);
    // Read again because the thread just run may have taken a while; a sleeper that came due
    // meanwhile gives 0, not a negative wait.
    now = cooperativeNow();
    if (sleepers.earliest != -1 && sleepers.earliest >= now) {
        return static_cast<int32_t>(std::min<int64_t>(sleepers.earliest - now, INT32_MAX));
    }
    return 0;
}

// Swaps in what belongs to the OS thread but must differ per cooperative thread (running record,
// monitor identity, exception state), switches stacks, and swaps it all back when the thread
// returns control.
void ThreadImp::enterFromScheduler(bool launch) {
    state = launch ? 0 : 1;
    // These locals are set before the context is stored and never changed afterwards, so they
    // still hold when storeThreadContextASM returns for the second time.
    ThreadImp* const self = this;
    ThreadImp* const outerRecord = runningRecord;
    const uint32_t outerIdentity = Monitor::exchangeIdentity(monitorIdentity);
    runningRecord = self;
    schedulerExceptions = exceptionsInFlight();
    exceptionsInFlight() = self->exceptions;
    // Returns 0 on the way in, and the branch leaves this stack. When the thread hands back, the
    // same call returns 1 and execution continues below the branch.
    if (storeThreadContextASM(mainThreadContext) == 0) {
        currentlyRunningThreadIndex = self->index;
#if defined(VX_TSAN_FIBERS)
        schedulerFiber = __tsan_get_current_fiber();
        __tsan_switch_to_fiber(self->sanitizerFiber, 0);
#endif
#if defined(VX_ASAN_FIBERS)
        __sanitizer_start_switch_fiber(&schedulerFakeStack, self->stack, COOPERATIVE_STACK_BYTES);
#endif
        if (launch) {
            // The Part's layout: the context's size is kept free at the top.
            auto top = reinterpret_cast<uintptr_t>(self->stack) + COOPERATIVE_STACK_BYTES -
                       COOPERATIVE_CONTEXT_BYTES;
            // On function entry the ABI wants the stack pointer 8 below a multiple of 16. If the
            // stack ends at 0x10000 and the context takes 72 bytes, top goes from 0xFFB8 to 0xFFB0
            // and then to 0xFFA8.
            top = (top & ~uintptr_t{15}) - 8;  // as if a call had pushed its return address
            *reinterpret_cast<void**>(top) = nullptr;
            // The record lies on the scheduler's stack. startThreadASM reaches it through its
            // argument register, so it can still read entry after changing the stack pointer.
            ThreadStartRecord start{reinterpret_cast<void*>(top), &ThreadImp::threadStarter};
            startThreadASM(&start);
        }
        restoreThreadContextASM(self->context);
    }
#if defined(VX_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(schedulerFakeStack, nullptr, nullptr);
#endif
    currentlyRunningThreadIndex = -1;
    // The thread's exception state is saved before the scheduler's overwrites it; the other order
    // would lose it.
    self->exceptions = exceptionsInFlight();
    exceptionsInFlight() = schedulerExceptions;
    runningRecord = outerRecord;
    Monitor::exchangeIdentity(outerIdentity);
    state = 4;
    lastRunThreadIndex = self->index;
    // Marked only now, on the scheduler's stack. Had the thread marked itself, another OS thread
    // could have reclaimed the record and unmapped the stack it was still running on. It comes
    // last because self may be gone afterwards.
    if (self->bodyReturned) {
        self->markEnded();
    }
}

// The counterpart of enterFromScheduler: stores this thread's context and jumps to the
// scheduler's. The later resume makes the store return 1, and the method returns to its caller as
// if nothing had happened.
void ThreadImp::handBackToScheduler() {
    state = 2;
    if (storeThreadContextASM(context) == 0) {
#if defined(VX_TSAN_FIBERS)
        __tsan_switch_to_fiber(schedulerFiber, 0);
#endif
#if defined(VX_ASAN_FIBERS)
        __sanitizer_start_switch_fiber(&sanitizerFakeStack, schedulerStackBottom,
                                       schedulerStackSize);
#endif
        restoreThreadContextASM(mainThreadContext);
    }
#if defined(VX_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(sanitizerFakeStack, &schedulerStackBottom, &schedulerStackSize);
#endif
}

// Needs a cooperative thread running here, since it uses runningRecord without a test. A time of 0
// or less sets the wake time to now, which is due at the next pass.
void ThreadImp::sleepCooperatively(int64_t ms) {
    ThreadImp* self = runningRecord;
    int64_t now = cooperativeNow();
    self->sleepStart = now;
    self->wakeTime = saturatingAdd(now, std::max<int64_t>(ms, 0));
    self->handBackToScheduler();
    // Back to -1, which the scans read as able to run.
    self->wakeTime = -1;
}

// First code on a new stack. It has no caller to return to, so it must leave by a context switch,
// and an exception must not get past its handler.
void ThreadImp::threadStarter() {
#if defined(VX_ASAN_FIBERS)
    __sanitizer_finish_switch_fiber(nullptr, &schedulerStackBottom, &schedulerStackSize);
#endif
    ThreadImp* self = runningRecord;
    // From here on the scheduler resumes this thread instead of launching it again.
    self->running = true;
    try {
        if (self->target != nullptr) {
            self->target->run();
        } else {
            self->thread->run();
        }
    } catch (...) {
        self->logFailure("ended by an uncaught exception", 0);
    }
    // Only a flag: enterFromScheduler marks the record ended once this stack is no longer in use.
    self->bodyReturned = true;
    state = 2;
    // Gone for good: nothing resumes this stack, which is freed when the
    // record is reclaimed.
#if defined(VX_TSAN_FIBERS)
    __tsan_switch_to_fiber(schedulerFiber, 0);
#endif
#if defined(VX_ASAN_FIBERS)
    // A null handle tells the address sanitizer that this stack is left for good, so it can drop
    // its fake stack.
    __sanitizer_start_switch_fiber(nullptr, schedulerStackBottom, schedulerStackSize);
#endif
    restoreThreadContextASM(mainThreadContext);
}

}  // namespace java::lang

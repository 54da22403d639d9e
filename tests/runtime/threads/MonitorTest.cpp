// Monitors: exclusion between every kind of thread, ticket order, re-entry,
// and wait / notify / notifyAll with their counters.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <latch>
#include <limits>
#include <mutex>
#include <thread>
#include <vector>

#include "JavaPtr.h"
#include "LockObject.h"
#include "ThreadTestSupport.h"
#include "java/lang/IllegalMonitorStateException.h"
#include "java/lang/Monitor.h"
#include "java/lang/Object.h"
#include "java/lang/Thread.h"
#include "java/lang/ThreadImp.h"

namespace {

using java::lang::IllegalMonitorStateException;
using java::lang::Monitor;
using java::lang::Object;
using java::lang::Thread;
using vx::test::task;
using vx::test::waitUntil;

using Guard = JavaPtr<LockObject>;

// Reports its destruction to a counter that the test hands in, so a test can tell whether a guard
// still keeps the object alive. With the default null counter the destructor counts nothing.
class Counted : public Object {
  public:
    VX_CLASS(Counted, Object, "vaultrix.test.MonitorCounted")
    explicit Counted(std::atomic<int>* destroyed = nullptr) : destroyed(destroyed) {}
    ~Counted() override {
        if (destroyed != nullptr) {
            destroyed->fetch_add(1);
        }
    }
    // Not owned: the counter must outlive the object, whose destructor writes to it.
    std::atomic<int>* destroyed;
};

// A monitor that nobody owns and nobody queues for has a word of 0. This reads the word without
// entering, so the answer is conclusive once the other threads using the object have been joined.
bool isFree(const JavaPtr<Object>& object) {
    return object->monitorWord.load() == 0;
}

// Mixes Java Threads and plain std::threads on one monitor, since both kinds must exclude each
// other and not just their own kind.
TEST(Monitor, ThreadsAndPlainThreadsCountExactly) {
    constexpr int kEach = 4;
    constexpr int kRounds = 2000;
    JavaPtr<Object> lock = jnew<Object>();
    int64_t counter = 0;  // deliberately plain: only the monitor protects it
    // Sized for both kinds, 2 * 4 = 8 arrivals, so no thread enters the monitor until all eight
    // are running and contend for it.
    std::latch go(2 * kEach);
    auto body = [&] {
        go.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            Guard guard(lock->startSync());
            ++counter;
        }
    };
    std::vector<JavaPtr<Thread>> threads;
    for (int i = 0; i < kEach; ++i) {
        threads.push_back(jnew<Thread>(task(body)));
        threads.back()->start();
    }
    std::vector<std::thread> plain;
    for (int i = 0; i < kEach; ++i) {
        plain.emplace_back(body);
    }
    for (auto& thread : threads) {
        thread->join();
    }
    for (auto& thread : plain) {
        thread.join();
    }
    // 2 * 4 * 2000 = 16000. Two threads inside at once could both read the same value and write
    // back the same sum, which would leave the total short.
    EXPECT_EQ(counter, int64_t{2} * kEach * kRounds);
    EXPECT_TRUE(isFree(lock));
}

// With no Thread in the pool, currentThread() has nothing to return, so the monitor must tell two
// plain threads apart without a Thread object. If both counted as the same owner, the second would
// pass as a re-entry and get in beside the first.
TEST(Monitor, PlainThreadsExcludeEachOtherWithNoThreadMade) {
    if (java::lang::ThreadImp::poolSize() != 0) {
        GTEST_SKIP() << "needs a process in which no Thread was made";
    }
    constexpr int kRounds = 5000;
    JavaPtr<Object> lock = jnew<Object>();
    std::atomic<bool> inside{false};
    std::atomic<int> overlaps{0};
    std::atomic<int> nullCurrent{0};
    int64_t counter = 0;
    std::latch go(2);
    auto body = [&] {
        // Each of the two threads adds 1 when it finds no current Thread, which is why the test
        // expects 2 at the end.
        nullCurrent += Thread::currentThread() == nullptr ? 1 : 0;
        go.arrive_and_wait();
        for (int i = 0; i < kRounds; ++i) {
            Guard guard(lock->startSync());
            // A null guard would mean that the monitor took this entry for a re-entry. The
            // assertion leaves just this lambda, so the other thread still runs to its end.
            ASSERT_NE(guard, nullptr);
            // exchange returns the earlier value: true means that the other thread had set the
            // flag and not yet cleared it, which is an overlap.
            overlaps += inside.exchange(true) ? 1 : 0;
            ++counter;
            std::this_thread::yield();  // widens the window for an intruder
            inside.store(false);
        }
    };
    std::thread a(body);
    std::thread b(body);
    a.join();
    b.join();
    EXPECT_EQ(nullCurrent.load(), 2);
    EXPECT_EQ(overlaps.load(), 0);
    EXPECT_EQ(counter, 2 * kRounds);
    EXPECT_TRUE(isFree(lock));
}

// Short blocks back to back: entrants keep drawing tickets just as owners
// leave and hand over. Every one must get in, and the monitor ends free.
TEST(Monitor, EntrantsRacingALeavingOwnerAreAllAdmitted) {
    constexpr int kThreads = 8;
    constexpr int kRounds = 1500;
    JavaPtr<Object> lock = jnew<Object>();
    std::atomic<int> admitted{0};
    std::latch go(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t) {
        threads.emplace_back([&] {
            go.arrive_and_wait();
            for (int i = 0; i < kRounds; ++i) {
                Guard guard(lock->startSync());
                // Relaxed order is enough for a tally: the joins below order every increment
                // before the final load.
                admitted.fetch_add(1, std::memory_order_relaxed);
            }
        });
    }
    for (auto& thread : threads) {
        thread.join();
    }
    // 8 * 1500 = 12000. An entrant passed over during a hand-over would block its thread for good,
    // so the failure would show as a hang in join rather than as a smaller count.
    EXPECT_EQ(admitted.load(), kThreads * kRounds);
    EXPECT_TRUE(isFree(lock));
}

// The test's own thread holds the monitor while three entrants queue up one after the other, then
// lets go once and checks that they were admitted in the order of their tickets.
TEST(Monitor, AdmitsInTicketOrderAndEndsFree) {
    JavaPtr<Object> lock = jnew<Object>();
    std::vector<int> order;  // written under the monitor only
    Guard held(lock->startSync());
    ASSERT_NE(held, nullptr);
    // The owner is recorded as an identity that any thread has, not as a Thread object.
    EXPECT_EQ(lock->lockOwner(), Monitor::currentIdentity());
    std::vector<std::thread> entrants;
    for (int i = 0; i < 3; ++i) {
        entrants.emplace_back([&, i] {
            Guard guard(lock->startSync());
            order.push_back(i);
        });
        // The next entrant is started only after this one has drawn its ticket: nextTicket()
        // reaches 1, 2 and 3 in turn. Without the wait the three could draw in any order and the
        // expected sequence would mean nothing.
        waitUntil([&] { return lock->nextTicket() == i + 1; });
    }
    // Three tickets are drawn but none is admitted yet, as the holder is still inside.
    EXPECT_EQ(lock->nowServing(), 0);
    // Dropping the guard is what leaves the monitor; this admits ticket 0, and each entrant's own
    // guard passes the monitor on as its lambda ends.
    held = nullptr;
    for (auto& entrant : entrants) {
        entrant.join();
    }
    EXPECT_EQ(order, (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(isFree(lock));
}

// startSync() returns null when the calling thread already owns the monitor. A null guard does
// nothing when its block ends, so the outermost guard alone decides when the monitor is left.
TEST(Monitor, ReentryMakesNoGuardAndOnlyTheOutermostBlockLeaves) {
    JavaPtr<Object> lock = jnew<Object>();
    Guard outer(lock->startSync());
    ASSERT_NE(outer, nullptr);
    {
        Guard inner(lock->startSync());
        EXPECT_EQ(inner, nullptr);
    }
    // The inner block has ended and the monitor is still owned; had it left, the thread started
    // below could walk straight in.
    EXPECT_EQ(lock->lockOwner(), Monitor::currentIdentity());
    std::atomic<bool> entered{false};
    std::thread other([&] {
        Guard guard(lock->startSync());
        entered = true;
    });
    // Once the ticket is drawn the other thread has met the owned monitor, so the check that it
    // has not entered is made against a real contender and not against a thread that has yet to
    // run.
    waitUntil([&] { return lock->nextTicket() == 1; });
    EXPECT_FALSE(entered.load());
    outer = nullptr;
    other.join();
    EXPECT_TRUE(entered.load());
    EXPECT_TRUE(isFree(lock));
}

// Unwinding destroys the guard before the handler runs, so a throw needs no leaving code of its
// own.
TEST(Monitor, ExceptionLeavingABlockLeavesTheMonitor) {
    JavaPtr<Object> lock = jnew<Object>();
    try {
        Guard guard(lock->startSync());
        throw IllegalMonitorStateException();
    } catch (const IllegalMonitorStateException&) {
    }
    EXPECT_TRUE(isFree(lock));
}

// The guard holds a counted reference of its own to the locked object. Without it, code that drops
// its last reference inside the block would leave the guard to unlock a destroyed object.
TEST(Monitor, GuardKeepsTheObjectAliveUntilTheBlockEnds) {
    std::atomic<int> destroyed{0};
    JavaPtr<Counted> object(new Counted(&destroyed));
    Guard guard(object->startSync());
    // Drops the test's reference; the guard's is now the last one, so the object must die when the
    // guard does and not here.
    object = nullptr;
    EXPECT_EQ(destroyed.load(), 0);
    guard = nullptr;
    EXPECT_EQ(destroyed.load(), 1);
}

// A guard made on one thread and dropped on another goes to the dropping
// thread's cache; blocks there reuse it for other objects and still leave, count
// and exclude correctly, and the making thread goes on making guards.
TEST(Monitor, GuardDroppedOnAnotherThreadServesThatThreadsBlocks) {
    JavaPtr<Object> first = jnew<Object>();
    JavaPtr<Object> second = jnew<Object>();
    JavaPtr<Object> third = jnew<Object>();
    Guard handed;
    // The making thread has ended before the guard is used further, so the guard must not depend
    // on that thread still existing.
    std::thread([&] { handed = first->startSync(); }).join();
    ASSERT_NE(handed, nullptr);
    // One reference is the local variable, the other is the one inside the guard.
    EXPECT_EQ(first->getRefCount(), 2);

    std::thread([&] {
        // This thread is not the one that entered, yet dropping the guard must free the monitor
        // and give back the reference, taking the count from 2 to 1.
        handed = nullptr;
        EXPECT_TRUE(isFree(first));
        EXPECT_EQ(first->getRefCount(), 1);
        // Two guards are alive at once in each round and both are dropped at its end, so later
        // rounds run on storage that earlier ones gave back.
        for (int round = 0; round < 3; ++round) {
            Guard outer(second->startSync());
            Guard inner(third->startSync());
            ASSERT_NE(outer, nullptr);
            ASSERT_NE(inner, nullptr);
            // A reused guard must carry the new object; one left over from its former use would
            // unlock the wrong monitor.
            EXPECT_EQ(outer->lock, second);
            EXPECT_EQ(inner->lock, third);
            // Reuse must start the guard's own count afresh: 1 for the local variable. The locked
            // object stands at 2, its variable plus the guard.
            EXPECT_EQ(outer->getRefCount(), 1);
            EXPECT_EQ(second->getRefCount(), 2);
            EXPECT_EQ(third->lockOwner(), Monitor::currentIdentity());
        }
    }).join();
    EXPECT_TRUE(isFree(second));
    EXPECT_TRUE(isFree(third));
    EXPECT_EQ(third->getRefCount(), 1);

    // The first object can be entered again by yet another thread, which shows that the foreign
    // drop left no trace of the old owner in its monitor.
    Guard again(first->startSync());
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(first->lockOwner(), Monitor::currentIdentity());
}

// More guards at once than a thread caches, and a guard that a thread_local
// holder drops after the thread's cache is gone: every block leaves its monitor
// and releases its object (the asan preset reports any guard storage kept).
TEST(Monitor, GuardsBeyondTheCacheAndAtThreadExitLeaveAndAreFreed) {
    // One more than twice the cache's capacity, so that dropping them all at once fills the cache
    // and leaves guards that do not fit.
    constexpr int kObjects = 2 * LockObject::CACHED_PER_THREAD + 1;
    std::vector<JavaPtr<Object>> objects;
    for (int i = 0; i < kObjects; ++i) {
        objects.push_back(jnew<Object>());
    }
    JavaPtr<Object> heldAtExit = jnew<Object>();
    std::thread([&] {
        // Made before any guard is cached, so destroyed after the cache.
        static thread_local Guard holder;
        // The first round ends with an empty cache being filled and overrun; the second starts
        // from that full cache and must both take guards from it and make new ones.
        for (int round = 0; round < 2; ++round) {
            std::vector<Guard> guards;
            for (const auto& object : objects) {
                guards.emplace_back(object->startSync());
                ASSERT_NE(guards.back(), nullptr);
            }
        }
        // Assigned last and not cleared, so this guard is dropped by the thread's exit, when the
        // cache can no longer take it back.
        holder = heldAtExit->startSync();
        ASSERT_NE(holder, nullptr);
    }).join();
    // A count of 1 leaves just the vector's reference: any guard that kept its object would show
    // here as a 2.
    for (const auto& object : objects) {
        EXPECT_TRUE(isFree(object));
        EXPECT_EQ(object->getRefCount(), 1);
    }
    EXPECT_TRUE(isFree(heldAtExit));
    EXPECT_EQ(heldAtExit->getRefCount(), 1);
}

// Runs each operation against a free monitor and against one that another thread owns. The two
// cases differ, since a check for a non-zero word alone would let the second through.
TEST(Monitor, OperationsWithoutOwnershipThrowAndChangeNothing) {
    const std::vector<std::pair<const char*, std::function<void(Object&)>>> operations = {
        {"wait()", [](Object& o) { o.wait(); }},
        {"wait(10)", [](Object& o) { o.wait(10); }},
        {"wait(0, 5)", [](Object& o) { o.wait(0, 5); }},
        {"notify()", [](Object& o) { o.notify(); }},
        {"notifyAll()", [](Object& o) { o.notifyAll(); }},
    };
    JavaPtr<Object> lock = jnew<Object>();
    for (const auto& entry : operations) {
        const auto& operation = entry.second;
        SCOPED_TRACE(entry.first);
        // Nobody owns it.
        EXPECT_THROW(operation(*lock), IllegalMonitorStateException);
        // Another thread owns it.
        Guard held(lock->startSync());
        // The thread tries the operation while the test's thread owns the monitor, so the throw
        // must come from comparing owners. The checks after it show that the rightful owner and
        // both counters are untouched.
        std::thread([&] { EXPECT_THROW(operation(*lock), IllegalMonitorStateException); }).join();
        EXPECT_EQ(lock->lockOwner(), Monitor::currentIdentity());
        held = nullptr;
        EXPECT_EQ(lock->waitCount.load(), 0);
        EXPECT_EQ(lock->notifyCount.load(), 0);
        EXPECT_TRUE(isFree(lock));
    }
}

// Follows one waiter through the whole cycle: it enters, leaves the monitor while waiting, is
// notified by the test's thread, and owns the monitor again before wait() returns.
TEST(Monitor, NotifyWakesAWaiterThatOwnsTheMonitorAgain) {
    JavaPtr<Object> lock = jnew<Object>();
    std::atomic<bool> ownedAfterWait{false};
    std::thread waiter([&] {
        Guard guard(lock->startSync());
        lock->wait();
        // Read while the waiter's guard is still alive. If wait() returned without the monitor,
        // that guard would afterwards leave a monitor its thread does not own.
        ownedAfterWait = Monitor::isOwnedByCurrentThread(lock.get());
    });
    // Notifying before the waiter is counted would be lost, as a notification with nobody waiting
    // leaves nothing pending, and the waiter would then hang.
    waitUntil([&] { return lock->waitCount.load() == 1; });
    {
        // The waiter left the monitor while it waits.
        Guard guard(lock->startSync());
        ASSERT_NE(guard, nullptr);
        lock->notify();
    }
    waiter.join();
    EXPECT_TRUE(ownedAfterWait.load());
    EXPECT_EQ(lock->waitCount.load(), 0);
    EXPECT_EQ(lock->notifyCount.load(), 0);
    EXPECT_TRUE(isFree(lock));
}

// notifyCount holds notifications given but not yet taken. Two are given to one waiter, so 2 - 1 =
// 1 stays behind and lets a later wait return without a notifier.
TEST(Monitor, UntakenNotificationStaysPendingForTheNextWait) {
    JavaPtr<Object> lock = jnew<Object>();
    {
        Guard guard(lock->startSync());
        lock->notify();  // nobody waits: nothing pending
        EXPECT_EQ(lock->notifyCount.load(), 0);
    }
    std::thread waiter([&] {
        Guard guard(lock->startSync());
        lock->wait();
    });
    waitUntil([&] { return lock->waitCount.load() == 1; });
    {
        Guard guard(lock->startSync());
        // Both calls are made in one block while the waiter is counted, so both are recorded even
        // though one waiter can take just one of them.
        lock->notify();
        lock->notify();
    }
    waiter.join();
    EXPECT_EQ(lock->notifyCount.load(), 1);
    Guard guard(lock->startSync());
    // No other thread is left to notify, so this untimed wait would hang if the pending
    // notification had been lost.
    lock->wait();  // takes the pending one at its first poll
    EXPECT_EQ(lock->notifyCount.load(), 0);
    lock->notifyAll();  // nobody waits
    EXPECT_EQ(lock->notifyCount.load(), 0);
}

TEST(Monitor, NotifyAllReturnsEachWaiterOnce) {
    constexpr int kWaiters = 6;
    JavaPtr<Object> lock = jnew<Object>();
    std::atomic<int> returns{0};
    std::vector<JavaPtr<Thread>> threads;
    std::vector<std::thread> plain;
    auto waiter = [&] {
        Guard guard(lock->startSync());
        lock->wait();
        returns.fetch_add(1);
    };
    // Three turns add one thread of each kind, which makes the six waiters; an odd kWaiters would
    // leave the wait below short of its count.
    for (int i = 0; i < kWaiters / 2; ++i) {
        threads.push_back(jnew<Thread>(task(waiter)));
        threads.back()->start();
        plain.emplace_back(waiter);
    }
    // All six must be counted first: one that began to wait after notifyAll() would find no
    // notification meant for it and block the joins.
    waitUntil([&] { return lock->waitCount.load() == kWaiters; });
    {
        Guard guard(lock->startSync());
        lock->notifyAll();
    }
    for (auto& thread : threads) {
        thread->join();
    }
    for (auto& thread : plain) {
        thread.join();
    }
    // Six returns with nothing pending and nobody counted as waiting: the six notifications were
    // each taken once and none was left over.
    EXPECT_EQ(returns.load(), kWaiters);
    EXPECT_EQ(lock->notifyCount.load(), 0);
    EXPECT_EQ(lock->waitCount.load(), 0);
    EXPECT_TRUE(isFree(lock));
}

TEST(Monitor, TimedWaitLastsAtLeastItsTimeoutAndOwnsTheMonitorAgain) {
    using Clock = std::chrono::steady_clock;
    JavaPtr<Object> lock = jnew<Object>();
    Guard guard(lock->startSync());
    // This guard is null, as the thread already owns the monitor.
    Guard inner(lock->startSync());  // re-entered: wait leaves every level
    auto start = Clock::now();
    lock->wait(20);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(20));
    EXPECT_TRUE(Monitor::isOwnedByCurrentThread(lock.get()));
    EXPECT_EQ(lock->waitCount.load(), 0);
    lock->wait(-1);  // a negative timeout times out at once
    EXPECT_TRUE(Monitor::isOwnedByCurrentThread(lock.get()));
}

// waitTimeout turns a pair of milliseconds and nanoseconds into a 32-bit timeout, in which 0 means
// no limit and a negative value times out at once. Whole milliseconds in ns are added, so 7 ms and
// 3000000 ns give 7 + 3 = 10. Larger sums must stop at the limits instead of being cut to their
// low 32 bits, as the cut could turn a long wait into an endless or a short one.
TEST(Monitor, WaitTimeoutIsClampedToTheIntRange) {
    constexpr int32_t kMax = std::numeric_limits<int32_t>::max();
    constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
    struct Case {
        int64_t ms;
        int32_t ns;
        int32_t timeout;
    };
    // The rows with both arguments at their extremes also cover the sum itself: 2147483647 ns are
    // 2147 whole ms, which no longer fit on top of the largest int64_t.
    const Case cases[] = {
        {0, 0, 0},                           // waits for a notification
        {20, 0, 20},                         //
        {0, 999999, 0},                      // below one ms
        {7, 3000000, 10},                    //
        {int64_t{1} << 31, 0, kMax},         // would be negative in 32 bits
        {(int64_t{1} << 32) - 1, 0, kMax},   //
        {int64_t{1} << 32, 0, kMax},         // would be 0: forever
        {(int64_t{1} << 32) + 20, 0, kMax},  // would be 20
        {std::numeric_limits<int64_t>::max(), std::numeric_limits<int32_t>::max(), kMax},
        {-5, 0, -5},                     // times out at once
        {-(int64_t{1} << 32), 0, kMin},  // would be 0: forever
        {std::numeric_limits<int64_t>::min(), std::numeric_limits<int32_t>::min(), kMin},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Monitor::waitTimeout(c.ms, c.ns), c.timeout) << "ms " << c.ms << " ns " << c.ns;
    }
}

}  // namespace

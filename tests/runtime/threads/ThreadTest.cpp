// Threads: names and slots, start / isAlive / join, currentThread, reclaiming
// of ended threads, and the failures that must end a thread cleanly.
#include <gtest/gtest.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <latch>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "JavaPtr.h"
#include "ThreadTestSupport.h"
#include "java/lang/RuntimeException.h"
#include "java/lang/String.h"
#include "java/lang/Thread.h"
#include "java/lang/ThreadImp.h"

namespace {

using java::lang::Runnable;
using java::lang::Thread;
using java::lang::ThreadImp;
using vx::test::task;
using vx::test::waitUntil;

// Returns a std::string of its own, so the text stays valid after a temporary String such as the
// result of getName() is gone.
std::string text(const JavaPtr<java::lang::String>& s) {
    return s == nullptr ? "<null>" : s->val();
}

// Makes a Thread that runs the body and returns it already started. A body that captures by
// reference needs its variables to live until the caller has joined the thread.
JavaPtr<Thread> startedThread(std::function<void()> body) {
    JavaPtr<Thread> thread = jnew<Thread>(task(std::move(body)));
    thread->start();
    return thread;
}

// A Thread subclass that runs its own run, given as a null target or as its
// own target; counts its destruction.
class OwnRun : public Thread {
  public:
    VX_CLASS(OwnRun, Thread, "vaultrix.test.OwnRun")
    OwnRun* VELMinvokeconstructor(bool selfTarget, std::atomic<int>* runs,
                                  std::atomic<int>* destroyed) {
        // Both counters are stored before the Thread part is set up, so they are in place by the
        // time the object can be run or destroyed.
        this->runs = runs;
        this->destroyed = destroyed;
        // With selfTarget the thread is handed a reference to itself as the target; otherwise the
        // target is null and the overridden run() is what executes.
        Thread::VELMinvokeconstructor(selfTarget ? JavaPtr<Runnable>(static_cast<Runnable*>(this))
                                                 : nullptr);
        return this;
    }
    ~OwnRun() override { destroyed->fetch_add(1); }
    void run() override { runs->fetch_add(1); }
    // Neither pointer is tested for null where it is used, so an OwnRun must be built through the
    // constructor above, and both counters must outlive it.
    std::atomic<int>* runs = nullptr;
    std::atomic<int>* destroyed = nullptr;
};

// The name is taken from the pool's size at construction, not from the slot that the thread gets,
// so names can repeat while slots stay distinct. The test starts from an empty pool to know both
// numbers.
TEST(Thread, NamesFollowThePoolSizeAndReclaimedSlotsAreReused) {
    if (ThreadImp::poolSize() != 0) {
        GTEST_SKIP() << "needs a process in which no Thread was made";
    }
    JavaPtr<Thread> first = startedThread([] {});
    JavaPtr<Thread> second = startedThread([] {});
    EXPECT_EQ(text(first->getName()), "Thread-0");
    EXPECT_EQ(text(second->getName()), "Thread-1");
    EXPECT_EQ(text(first->toString()), "[Thread-0,1,main]");
    EXPECT_FALSE(first->toString()->isLiteral);
    first->setPriority(7);
    // Setting the priority has no effect here: the 7 is dropped and the value stays 1, the same 1
    // that toString() shows.
    EXPECT_EQ(first->getPriority(), 1);
    first->join();
    second->join();
    first = nullptr;
    second = nullptr;
    // Both slots are reclaimed; the pool keeps its size of 2, so the names repeat.
    std::vector<JavaPtr<Thread>> next;
    for (int i = 0; i < 3; ++i) {
        // The first two take over slots 0 and 1 and leave the size at 2. The third finds no slot
        // to reuse and takes index 2, but it too is named while the size is 2, so all three are
        // "Thread-2"; only then does the pool grow to 3.
        next.push_back(jnew<Thread>(task([] {})));
        EXPECT_EQ(text(next.back()->getName()), "Thread-2") << i;
        EXPECT_EQ(next.back()->poolIndex, i);
    }
    EXPECT_EQ(ThreadImp::poolSize(), 3);
    // Constructed threads that have not run are not ended ones, so they are started and joined
    // here before the test lets go of them.
    for (auto& thread : next) {
        thread->start();
        thread->join();
    }
}

TEST(Thread, ConvertsToItsClassAndInterfaces) {
    JavaPtr<Thread> thread = startedThread([] {});
    JavaPtr<java::lang::Object> object = thread;
    // Converts sideways from Object to an interface and then back to the class. Runnable is a
    // separate base of Thread, so the pointer may differ from the Thread's and has to match what
    // static_cast gives.
    JavaPtr<Runnable> runnable = object;
    JavaPtr<Thread> back = runnable;
    EXPECT_EQ(runnable.get(), static_cast<Runnable*>(thread.get()));
    EXPECT_EQ(back.get(), thread.get());
    EXPECT_EQ(recastObj(thread.getSmart(), java::lang::Smart::getClassTypeID()), thread.getSmart());
    // A conversion to a class that the object does not belong to yields null instead of a wrong
    // pointer.
    EXPECT_EQ(JavaPtr<java::lang::String>(object), nullptr);
    thread->join();
}

// Two latches pin the moment of the check: entered shows that run has begun, and release keeps it
// from returning, so isAlive() is read while the thread is certain to be inside run.
TEST(Thread, IsAliveFromStartUntilRunReturnsAndJoinWaitsForIt) {
    std::latch entered(1);
    std::latch release(1);
    std::atomic<int> runs{0};
    std::atomic<bool> sawItself{false};
    JavaPtr<Thread> thread;
    // Assigned after its declaration because the body compares the current Thread with this very
    // variable; the assignment is complete before start().
    thread = jnew<Thread>(task([&] {
        runs.fetch_add(1);
        entered.count_down();
        release.wait();
        sawItself = Thread::currentThread() == thread;
    }));
    EXPECT_FALSE(thread->isAlive());
    thread->start();
    entered.wait();
    EXPECT_TRUE(thread->isAlive());
    thread->start();  // a second start does nothing
    release.count_down();
    thread->join();
    EXPECT_FALSE(thread->isAlive());
    EXPECT_TRUE(sawItself.load());
    thread->start();  // neither does a start after the end
    thread->join();
    // Three calls of start() in all, before, during and after the run, and still one execution.
    EXPECT_EQ(runs.load(), 1);
}

// The second start follows at once, possibly before the first thread has fetched its target. If
// the two shared a hand-over place, one target could run twice and the other not at all; a hundred
// rounds give that a chance to show.
TEST(Thread, ThreadsStartedBackToBackEachRunTheirOwnTargetOnce) {
    for (int round = 0; round < 100; ++round) {
        std::atomic<int> a{0};
        std::atomic<int> b{0};
        JavaPtr<Thread> first = jnew<Thread>(task([&] { a.fetch_add(1); }));
        JavaPtr<Thread> second = jnew<Thread>(task([&] { b.fetch_add(1); }));
        first->start();
        second->start();
        first->join();
        second->join();
        ASSERT_EQ(a.load(), 1) << "round " << round;
        ASSERT_EQ(b.load(), 1) << "round " << round;
    }
}

// A plain thread has no Thread of its own, so currentThread() answers with the one in the pool's
// last occupied slot, even if that one was never started, and with null while the pool is empty.
TEST(Thread, CurrentThreadOnAPlainThreadIsTheLastOccupiedSlot) {
    if (ThreadImp::poolSize() != 0) {
        GTEST_SKIP() << "needs a process in which no Thread was made";
    }
    std::thread([] { EXPECT_EQ(Thread::currentThread(), nullptr); }).join();
    JavaPtr<Thread> first = jnew<Thread>(task([] {}));
    JavaPtr<Thread> last = jnew<Thread>(task([] {}));
    JavaPtr<Thread> seen;
    std::thread([&] { seen = Thread::currentThread(); }).join();
    EXPECT_EQ(seen, last);
    EXPECT_EQ(Thread::currentThread(), last);  // this test's own thread too
    for (auto* thread : {&first, &last}) {
        (*thread)->start();
        (*thread)->join();
    }
}

// An ended Thread stays in the pool until a later construction reclaims it, and that happens only
// when nobody outside the pool refers to it. The test steps through both conditions, for a thread
// without a target and for one that is its own target.
TEST(Thread, EndedThreadsAreReclaimedOnlyOnceUnreferenced) {
    for (bool selfTarget : {false, true}) {
        SCOPED_TRACE(selfTarget ? "own target" : "null target");
        std::atomic<int> runs{0};
        std::atomic<int> destroyed{0};
        JavaPtr<OwnRun> thread = jnew<OwnRun>(selfTarget, &runs, &destroyed);
        thread->start();
        thread->join();
        EXPECT_EQ(runs.load(), 1);
        // Still referenced here: a later construction must keep it.
        startedThread([] {})->join();
        EXPECT_EQ(destroyed.load(), 0);
        // Compares the prefix alone, since the number depends on how many threads the process has
        // made before.
        EXPECT_EQ(text(thread->getName()).rfind("Thread-", 0), 0u);
        thread = nullptr;
        EXPECT_EQ(destroyed.load(), 0);  // the pool still holds it
        // This construction finds the thread ended and held by nothing but the pool, so it is
        // destroyed now.
        startedThread([] {})->join();
        EXPECT_EQ(destroyed.load(), 1);
    }
}

// currentThread copies its answer under the pool's guard, so it never takes a
// Thread that the reclaiming of ended threads destroys meanwhile.
TEST(Thread, CurrentThreadRacesReclaimingSafely) {
    std::atomic<bool> done{false};
    std::vector<std::thread> askers;
    for (int i = 0; i < 3; ++i) {
        askers.emplace_back([&] {
            while (!done.load()) {
                JavaPtr<Thread> current = Thread::currentThread();
                // Null is a valid answer here, for the askers may run before the first Thread is
                // made.
                if (current != nullptr) {
                    EXPECT_NE(current->getName(), nullptr);
                }
            }
        });
    }
    for (int i = 0; i < 200; ++i) {
        // The returned reference is gone at the end of the statement, so the next turn's
        // construction can reclaim this thread while the askers are copying references.
        startedThread([] {})->join();
    }
    done = true;
    for (auto& asker : askers) {
        asker.join();
    }
}

// Covers a Java exception and a plain C++ one. Leaving a std::thread's function with an exception
// would end the whole process; here the survivor, held at its latch meanwhile, must still be alive
// and able to finish.
TEST(Thread, AnExceptionLeavingRunEndsOnlyThatThread) {
    const std::vector<std::function<void()>> throwers = {
        [] { throw java::lang::RuntimeException(); },
        [] { throw std::runtime_error("not a Java exception"); },
    };
    for (const auto& thrower : throwers) {
        std::latch release(1);
        std::atomic<bool> finished{false};
        JavaPtr<Thread> survivor = startedThread([&] {
            release.wait();
            finished = true;
        });
        JavaPtr<Thread> failing = startedThread(thrower);
        failing->join();
        EXPECT_FALSE(failing->isAlive());
        EXPECT_TRUE(survivor->isAlive());
        release.count_down();
        survivor->join();
        EXPECT_TRUE(finished.load());
    }
}

// Stands in for pthread_create with the same signature. Like the real one it reports failure
// through its return value, and it starts nothing.
int failingCreate(pthread_t*, const pthread_attr_t*, void* (*)(void*), void*) {
    return EAGAIN;
}

TEST(Thread, AFailedCreationEndsTheThreadWithoutRunningIt) {
    std::atomic<int> runs{0};
    JavaPtr<Thread> thread = jnew<Thread>(task([&] { runs.fetch_add(1); }));
    // exchange installs the failing function and keeps the former one, which is put back right
    // after start() so that later threads are created normally.
    auto real = ThreadImp::createThread.exchange(&failingCreate);
    thread->start();
    ThreadImp::createThread.store(real);
    // The failed start counts as the thread's end, so join() has nothing to wait for and a further
    // start() does nothing, even with the real function back in place.
    EXPECT_FALSE(thread->isAlive());
    thread->join();   // returns at once
    thread->start();  // it has ended: no second attempt
    thread->join();
    EXPECT_EQ(runs.load(), 0);
}

TEST(Thread, SleepLastsAtLeastItsTime) {
    using Clock = std::chrono::steady_clock;
    auto start = Clock::now();
    Thread::sleep(30);
    EXPECT_GE(Clock::now() - start, std::chrono::milliseconds(30));
    // Zero and negative times have no length to check; the calls just have to return.
    Thread::sleep(0);
    Thread::sleep(-5);
}

}  // namespace

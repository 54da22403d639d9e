// Cooperative threads: every Thread runs on the calling (service) thread,
// switched in by ThreadImp::iterateThreads. The scheduler's clock is the
// runtime clock, driven by hand here, so each run is the same.
#include <gtest/gtest.h>

#include <chrono>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "JavaPtr.h"
#include "LockObject.h"
#include "ThreadTestSupport.h"
#include "java/lang/Object.h"
#include "java/lang/RuntimeException.h"
#include "java/lang/System.h"
#include "java/lang/Thread.h"
#include "java/lang/ThreadImp.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/midlet/MIDlet.h"

namespace {

using java::lang::Object;
using java::lang::Thread;
using java::lang::ThreadImp;
using javax::microedition::lcdui::DisplayModes;
using javax::microedition::midlet::MIDlet;
using vx::test::task;

// Runs cooperative threads pass by pass on the test's own thread and checks the exact order of
// their steps. started makes a Thread from a lambda, iterateThreads switches it in, and
// runToTheEnd repeats passes until it gets -1. Bodies append to log, so comparing log pins down
// the schedule. Time is this variable, in the unit Thread::sleep takes, and it moves only when a
// test or runToTheEnd adds to it. The fixture sets the threading flag, clock hook and quit flag
// around each test.
int64_t cooperativeFakeNow = 0;
int64_t cooperativeFakeClock() {
    return cooperativeFakeNow;
}

class Cooperative : public ::testing::Test {
  protected:
    void SetUp() override {
        DisplayModes::usesUserThreading.store(true);
        // A fixed start makes each test independent of how far earlier ones moved the clock.
        cooperativeFakeNow = 1000000;
        java::lang::System::setClockHook(&cooperativeFakeClock);
        // A quit flag left set would make every sleeper due at once and spoil the timing checks.
        MIDlet::clearQuitInvoked();
        // Resets the round-robin position, so that the first pass begins with the thread started
        // first.
        ThreadImp::lastRunThreadIndex = -1;
    }
    void TearDown() override {
        MIDlet::clearQuitInvoked();
        java::lang::System::setClockHook(nullptr);
        DisplayModes::restoreDefaults();
    }

    // The body does not run inside start() but in a later pass. Whatever a lambda captures by
    // reference must therefore live until the passes are done.
    JavaPtr<Thread> started(std::function<void()> body) {
        JavaPtr<Thread> thread = jnew<Thread>(task(std::move(body)));
        thread->start();
        return thread;
    }
    // Passes until no cooperative thread is left, moving the clock on to the
    // first sleeper whenever all sleep. The number of passes.
    int runToTheEnd() {
        // The bound turns a schedule that never finishes into a test failure instead of a hang.
        for (int passes = 1; passes < 10000; ++passes) {
            // The result is -1 when no thread is left, 0 when one can run at once, and otherwise
            // the time until the first sleeper is due.
            int32_t wait = ThreadImp::iterateThreads();
            if (wait == -1) {
                return passes;
            }
            // Adding 0 changes nothing. With sleepers due in 100 and 40, the clock moves on by 40
            // first and by the remaining 60 later.
            cooperativeFakeNow += wait;
        }
        ADD_FAILURE() << "the threads never ended";
        return -1;
    }

    std::vector<std::string> log;
};

TEST_F(Cooperative, ThreadsTakeTurnsRoundRobinOnTheCallingThread) {
    const auto scheduler = std::this_thread::get_id();
    std::vector<JavaPtr<Thread>> threads;
    for (const char* name : {"A", "B", "C"}) {
        // Capturing threads by reference works because the bodies first run after this loop, when
        // the vector has its final contents. Each body finds its own entry from its letter: 'B' -
        // 'A' is 1.
        threads.push_back(started([this, name, scheduler, &threads] {
            for (int turn = 0; turn < 3; ++turn) {
                bool here = std::this_thread::get_id() == scheduler;
                bool self = Thread::currentThread().get() == threads[name[0] - 'A'].get();
                // A "?" joins the entry if the body runs on another system thread or
                // currentThread() is not its own Thread, and the comparison of log then fails.
                log.push_back(std::string(name) + std::to_string(turn) + (here && self ? "" : "?"));
                Thread::yield();
            }
        }));
    }
    for (const JavaPtr<Thread>& thread : threads) {
        // A started thread counts as alive before it has had its first turn.
        EXPECT_TRUE(thread->isAlive());
    }
    runToTheEnd();
    EXPECT_EQ(log,
              (std::vector<std::string>{"A0", "B0", "C0", "A1", "B1", "C1", "A2", "B2", "C2"}));
    for (const JavaPtr<Thread>& thread : threads) {
        EXPECT_FALSE(thread->isAlive());
    }
}

TEST_F(Cooperative, OneMonitorWithWaitAndNotifyIsSharedByThreeThreads) {
    JavaPtr<Object> lock = jnew<Object>();
    JavaPtr<Thread> waiter = started([&] {
        // The guard holds the monitor until the body ends. wait() gives it up meanwhile, or B
        // could not enter to notify.
        JavaPtr<LockObject> guard(lock->startSync());
        log.push_back("A waits");
        lock->wait();
        log.push_back("A woke");
    });
    JavaPtr<Thread> notifier = started([&] {
        JavaPtr<LockObject> guard(lock->startSync());
        log.push_back("B notifies");
        // Notifying does not hand over the monitor: B keeps it through the yield, so A cannot go
        // on before "B leaves".
        lock->notify();
        Thread::yield();  // C queues for the monitor meanwhile
        log.push_back("B leaves");
    });
    JavaPtr<Thread> latecomer = started([&] {
        JavaPtr<LockObject> guard(lock->startSync());
        log.push_back("C enters");
    });
    runToTheEnd();
    // A is notified before C asks for the monitor, yet logs last: it has to get the monitor back
    // first, and the turn after B's is C's.
    EXPECT_EQ(
        log, (std::vector<std::string>{"A waits", "B notifies", "B leaves", "C enters", "A woke"}));
    // A zero word means that no owner or entry count is left behind by the three threads.
    EXPECT_EQ(lock->monitorWord.load(), 0u);
    // The scheduler's own identity is untouched: it takes the monitor at once.
    JavaPtr<LockObject> guard(lock->startSync());
    EXPECT_NE(guard, nullptr);
}

TEST_F(Cooperative, SleepersWaitForTheClockUnlessQuitting) {
    EXPECT_EQ(ThreadImp::iterateThreads(), -1);  // no cooperative thread yet
    JavaPtr<Thread> slow = started([&] {
        Thread::sleep(100);
        log.push_back("slow");
    });
    JavaPtr<Thread> quick = started([&] {
        Thread::sleep(40);
        log.push_back("quick");
    });
    EXPECT_EQ(ThreadImp::iterateThreads(), 0);   // launched slow; quick waits for its launch
    EXPECT_EQ(ThreadImp::iterateThreads(), 40);  // launched quick; all sleep
    EXPECT_EQ(ThreadImp::iterateThreads(), 40);  // nobody due yet
    // One unit short of the 40 that quick sleeps: the pass must report 1 and wake nobody.
    cooperativeFakeNow += 39;
    EXPECT_EQ(ThreadImp::iterateThreads(), 1);
    EXPECT_TRUE(log.empty());

    MIDlet::quitInvoked.store(true);  // every sleeper is due now
    // Each of these two passes lets one sleeper finish. They go in turn order and not by wake
    // time, so slow comes before quick.
    ThreadImp::iterateThreads();
    ThreadImp::iterateThreads();
    EXPECT_EQ(log, (std::vector<std::string>{"slow", "quick"}));
    EXPECT_EQ(ThreadImp::iterateThreads(), -1);
}

TEST_F(Cooperative, AThreadStartedWhileAllSleepRunsAtTheNextPass) {
    JavaPtr<Thread> sleeper = started([&] {
        // The clock stays still in this test, so only the quit flag set further down can end this
        // sleep.
        Thread::sleep(100000000);
        log.push_back("sleeper");
    });
    ThreadImp::iterateThreads();
    EXPECT_EQ(ThreadImp::iterateThreads(), 100000000);
    JavaPtr<Thread> newcomer = started([&] { log.push_back("newcomer"); });
    // The newcomer runs although the pass before reported a long wait. A reported wait holds only
    // until another thread is started.
    ThreadImp::iterateThreads();
    EXPECT_EQ(log, (std::vector<std::string>{"newcomer"}));
    MIDlet::quitInvoked.store(true);
    runToTheEnd();
    EXPECT_EQ(log, (std::vector<std::string>{"newcomer", "sleeper"}));
}

TEST_F(Cooperative, AnEndedThreadFreesItsStackWhenReclaimed) {
    // Must come before the count is taken; otherwise stacks of older threads could be freed during
    // the test and lower the figure.
    ThreadImp::destroyTerminatedThreads();  // what earlier tests left
    const int32_t before = ThreadImp::cooperativeStacksInUse();
    // The exception leaves the body after a switch away and back. It must end this thread only and
    // not reach the caller of runToTheEnd.
    JavaPtr<Thread> failing = started([] {
        std::vector<int> deep(512, 7);  // some stack and heap in use across the throw
        Thread::yield();
        throw java::lang::RuntimeException();
    });
    // The stack is taken by start(), before any pass has run the body.
    EXPECT_EQ(ThreadImp::cooperativeStacksInUse(), before + 1);
    runToTheEnd();
    EXPECT_FALSE(failing->isAlive());
    // Drops the test's reference, so that the ended thread can be reclaimed when the next Thread
    // is made. That one is not started and takes no stack, which brings the count back to its old
    // value.
    failing = nullptr;
    JavaPtr<Thread> next = jnew<Thread>(task([] {}));  // reclaims the ended thread
    EXPECT_EQ(ThreadImp::cooperativeStacksInUse(), before);
}

// The exception being handled, as its text.
std::string handledText() {
    try {
        // Rethrows the exception in progress, so this may be called only from inside a handler.
        // With none active, the language ends the program.
        throw;
    } catch (std::exception& e) {
        return e.what();
    }
}

TEST_F(Cooperative, AThreadSleepingInACatchBlockKeepsItsOwnException) {
    // Both bodies share one system thread, and the C++ runtime keeps its record of handled
    // exceptions per system thread. Each switch must therefore swap that record, or this body
    // would report "second" after its yield.
    JavaPtr<Thread> first = started([&] {
        try {
            throw std::runtime_error("first");
        } catch (std::exception&) {
            Thread::yield();  // the second thread throws and catches meanwhile
            log.push_back(handledText());
        }
    });
    JavaPtr<Thread> second = started([&] {
        try {
            throw std::runtime_error("second");
        } catch (std::exception&) {
            // Two yields let the first thread leave its handler before this one looks at its
            // exception, so the handlers do not end in the reverse of the order they began.
            Thread::yield();
            Thread::yield();
            log.push_back(handledText());
        }
    });
    runToTheEnd();
    EXPECT_EQ(log, (std::vector<std::string>{"first", "second"}));
    EXPECT_EQ(std::uncaught_exceptions(), 0);
    EXPECT_EQ(std::current_exception(), nullptr) << "the scheduler handles none";
}

TEST_F(Cooperative, SleepOutsideACooperativeThreadBlocksAsUsual) {
    const auto start = std::chrono::steady_clock::now();
    // The hooked clock stands still here, so a sleep that waited for it would not return. The test
    // measures real time with steady_clock instead.
    Thread::sleep(3);
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(3));
    Thread::yield();  // returns: nothing to hand over to
}

}  // namespace

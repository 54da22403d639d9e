// Post-and-wait: it runs on the UI thread, inline when called there, and never
// waits once termination began (pending waits are released unrun).
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>

#include "platform/MainQueue.h"

using platform::Clock;
using platform::MainQueue;

// Counts `second` down at the queue's second wake (two posts queued).
void countDownAtSecondWake(MainQueue& queue, std::atomic<int>& wakes, std::latch& second) {
    queue.setWakeHook([&wakes, &second] {
        if (++wakes == 2) {
            second.count_down();
        }
    });
}

TEST(MainQueue, PostAndWaitRunsOnTheUiThreadAndInlineThere) {
    Clock clock(Clock::Mode::Real);
    MainQueue queue(clock);
    queue.bindToCurrentThread();

    bool inlineRan = false;
    EXPECT_TRUE(queue.postAndWait([&] { inlineRan = true; }));
    EXPECT_TRUE(inlineRan);  // no loop ran: it was inline

    std::thread::id ranOn;
    std::atomic<bool> done{false};
    std::thread worker([&] {
        EXPECT_TRUE(queue.postAndWait([&] { ranOn = std::this_thread::get_id(); }));
        done = true;
        queue.wake();
    });
    while (!done) {
        queue.runPosted();
        if (!done) {
            queue.waitForWork(std::nullopt);
        }
    }
    worker.join();
    EXPECT_EQ(ranOn, std::this_thread::get_id());
}

TEST(MainQueue, TerminationReleasesPendingWaitsAndLaterOnesNeverWait) {
    Clock clock(Clock::Mode::Real);
    MainQueue queue(clock);
    queue.bindToCurrentThread();
    std::latch queued(1);
    queue.setWakeHook([&] { queued.count_down(); });

    std::atomic<bool> ran{false};
    bool answer = true;
    std::thread worker([&] { answer = queue.postAndWait([&] { ran = true; }); });
    queued.wait();  // the wait is pending: the UI thread never runs it
    queue.setWakeHook(nullptr);
    queue.beginTermination();
    worker.join();
    EXPECT_FALSE(answer);
    queue.runPosted();
    EXPECT_FALSE(ran);

    std::thread late([&] { answer = queue.postAndWait([&] { ran = true; }); });
    late.join();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(queue.postAndWait([&] { ran = true; }));  // on the UI thread too
    EXPECT_FALSE(ran);
}

TEST(MainQueue, WaitQueuedBehindTheTerminationIsDroppedUnrun) {
    Clock clock(Clock::Mode::Real);
    MainQueue queue(clock);
    queue.bindToCurrentThread();
    std::latch queued(1);
    std::atomic<int> wakes{0};
    countDownAtSecondWake(queue, wakes, queued);

    queue.post([&] { queue.beginTermination(); });  // wake 1
    std::atomic<bool> ran{false};
    bool answer = true;
    std::thread worker([&] { answer = queue.postAndWait([&] { ran = true; }); });  // wake 2
    queued.wait();
    queue.setWakeHook(nullptr);
    queue.runPosted();  // one batch: the termination, then the wait
    worker.join();
    EXPECT_FALSE(answer);
    EXPECT_FALSE(ran);
}

// The task that begins the termination then waits for the thread whose wait
// is queued behind it (the UI thread ending the game while the game's loop
// asks it for a hook): the wait must be released at once, not after the task.
TEST(MainQueue, TaskThatTerminatesAndJoinsReleasesTheWaitBehindIt) {
    Clock clock(Clock::Mode::Real);
    MainQueue queue(clock);
    queue.bindToCurrentThread();
    std::latch queued(1);
    std::atomic<int> wakes{0};
    countDownAtSecondWake(queue, wakes, queued);

    std::atomic<bool> ran{false};
    bool answer = true;
    std::thread worker;
    bool joinedInTask = false;
    queue.post([&] {  // wake 1
        queue.beginTermination();
        worker.join();
        joinedInTask = true;
    });
    worker = std::thread([&] { answer = queue.postAndWait([&] { ran = true; }); });  // wake 2
    queued.wait();
    queue.setWakeHook(nullptr);
    queue.runPosted();
    EXPECT_TRUE(joinedInTask);
    EXPECT_FALSE(answer);
    EXPECT_FALSE(ran);
}

// The game canvas across threads: a flood of touches from a second thread,
// a touch handler that waits for the UI thread while that thread queues more
// input, and a pause requested during touch dispatch.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <latch>
#include <thread>
#include <vector>

#include "../CanvasTestSupport.h"
#include "../FakeLoopClock.h"
#include "ThreadTestSupport.h"

namespace {

using core::GCanvas;
using vx::test::RecordingCanvas;
using vx::test::Touch;

// Drives one canvas from two threads: a second thread queues touches, size changes or a pause
// request, while the test's own thread acts as the loop thread and calls processCachedEvents to
// deliver them. The recording canvas collects what was delivered, and takeTouches hands that over
// after a pass. Latches force the second thread's calls to land inside a running touch handler, so
// the interleaving does not depend on timing. The flood test has no such control and checks rules
// that hold for whichever touches get through.
constexpr int32_t PRESS = GCanvas::TOUCH_PRESS;
constexpr int32_t DRAG = GCanvas::TOUCH_DRAG;
constexpr int32_t RELEASE = GCanvas::TOUCH_RELEASE;

// Each event carries its sequence number in x, so order can be checked.
TEST(GCanvasThreads, FloodOfTouchesKeepsOrderAndPairsEveryPressWithItsRelease) {
    vx::test::FakeLoopClock clock;
    JavaPtr<RecordingCanvas> canvas = jnew<RecordingCanvas>();
    std::atomic<bool> done{false};
    std::atomic<int32_t> sent{0};
    std::thread ui([&] {
        int32_t seq = 0;
        for (int32_t gesture = 0; gesture < 4000; ++gesture) {
            canvas->pointerPressed(seq++, gesture);
            for (int32_t d = 0; d < gesture % 7; ++d) {
                canvas->pointerDragged(seq++, gesture);
            }
            canvas->pointerReleased(seq++, gesture);
        }
        // Gesture n sends n % 7 drags between press and release, so 4000 gestures make 8000 +
        // 11994 = 19994 touches.
        sent.store(seq);
        done.store(true);
    });
    std::vector<Touch> delivered;
    int32_t maxQueued = 0;
    for (bool last = false; !last;) {
        // Let the queue fill up so that the full-queue rules are exercised.
        vx::test::waitUntil([&] { return done.load() || canvas->getQueuedTouchCount() >= 63; });
        // Read before the pass, not after it: once done is seen here, the last touch is already
        // queued and this pass still collects it. Read afterwards, touches queued in between could
        // be left behind.
        last = done.load();
        maxQueued = std::max(maxQueued, canvas->getQueuedTouchCount());
        canvas->processCachedEvents();
        std::vector<Touch> frame = canvas->takeTouches();
        delivered.insert(delivered.end(), frame.begin(), frame.end());
    }
    // Joined ahead of the first ASSERT, which returns from the test on failure; destroying a
    // thread that is still joinable would terminate the program.
    ui.join();
    EXPECT_LE(maxQueued, GCanvas::TOUCH_QUEUE_EVENTS);
    ASSERT_FALSE(delivered.empty());
    EXPECT_LT(delivered.size(), static_cast<size_t>(sent.load())) << "the flood overran the queue";
    // Gesture 2 sends x 5 (press), 6 and 7 (drags) and 8 (release), all with y 2. Losing 6 is
    // accepted, since x still rises; losing 8 is caught at the next press, which finds down still
    // true.
    bool down = false;
    int32_t gesture = -1;
    for (size_t i = 0; i < delivered.size(); ++i) {
        const Touch& t = delivered[i];
        if (i > 0) {
            ASSERT_GT(t.x, delivered[i - 1].x) << "order kept at event " << i;
        }
        switch (t.type) {
            case PRESS:
                ASSERT_FALSE(down) << "a press before the last release, event " << i;
                down = true;
                gesture = t.y;
                break;
            case DRAG:
                ASSERT_TRUE(down) << "a drag without its press, event " << i;
                ASSERT_EQ(t.y, gesture);
                break;
            case RELEASE:
                ASSERT_TRUE(down) << "a release without its press, event " << i;
                ASSERT_EQ(t.y, gesture) << "the release ends the gesture of its press";
                down = false;
                break;
            default:
                FAIL() << "type " << t.type;
        }
    }
    EXPECT_FALSE(down) << "every delivered press is followed by its release";
}

// The first touch's handler waits for a UI-thread hook; meanwhile the UI
// thread queues a touch and a size change. Nothing may be held that they need.
TEST(GCanvasThreads, TouchHandlerWaitingForTheUIThreadDoesNotBlockItsInput) {
    vx::test::FakeLoopClock clock;
    JavaPtr<RecordingCanvas> canvas = jnew<RecordingCanvas>();
    std::latch inHandler(1);
    std::latch uiDone(1);
    std::atomic<bool> first{true};
    canvas->onTouch = [&](const Touch&) {
        // Only the first touch waits. The release delivered by the second pass runs this handler
        // too, and must not count the latch down below zero.
        if (first.exchange(false)) {
            inHandler.count_down();
            uiDone.wait();
        }
    };
    std::thread ui([&] {
        inHandler.wait();
        // Runs while the loop thread is still inside the handler. A lock held across dispatch and
        // needed here would make the test hang rather than fail.
        canvas->pointerReleased(7, 8);
        canvas->sizeChanged(200, 100);
        uiDone.count_down();
    });
    canvas->pointerPressed(1, 2);
    canvas->processCachedEvents();
    ui.join();
    EXPECT_EQ(canvas->takeTouches(), (std::vector<Touch>{{PRESS, 1, 2}}));
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->takeTouches(), (std::vector<Touch>{{RELEASE, 7, 8}}));
    EXPECT_EQ(canvas->getScreenWidth(), 200);
}

// The handler holds the first pass open until the pause and a release are both queued, which fixes
// the order the second pass has to show.
TEST(GCanvasThreads, PauseRequestedDuringDispatchRunsOnTheLoopThreadBeforeTheNextTouches) {
    vx::test::FakeLoopClock clock;
    JavaPtr<RecordingCanvas> canvas = jnew<RecordingCanvas>();
    std::latch inHandler(1);
    std::latch requested(1);
    std::atomic<bool> first{true};
    canvas->onTouch = [&](const Touch&) {
        if (first.exchange(false)) {
            inHandler.count_down();
            requested.wait();
        }
    };
    std::thread other([&] {
        inHandler.wait();
        canvas->requestPause();
        canvas->pointerReleased(3, 4);
        requested.count_down();
    });
    canvas->pointerPressed(1, 2);
    canvas->processCachedEvents();
    other.join();
    EXPECT_EQ(canvas->log, (std::vector<std::string>{"touch"}))
        << "the pause waits for the next frame";
    canvas->processCachedEvents();
    EXPECT_EQ(canvas->log, (std::vector<std::string>{"touch", "pause", "touch"}));
    // The request came from the other thread, but the pause hook must run on the thread that calls
    // processCachedEvents.
    EXPECT_EQ(canvas->pauseThread, std::this_thread::get_id());
}

}  // namespace

// The threaded repaint mode: canvases wait in the display's repaint table and
// the repaint thread paints them whole, then runs the serial calls on a fresh
// thread. Switched off (the game's setting), set-up and tidy-up do nothing.
// Tests synchronise on state (a canvas that holds its paint, the count of
// completed passes), never on time. Run under tsan.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "JavaPtr.h"
#include "ThreadTestSupport.h"
#include "java/lang/Thread.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/DisplayThreadedPaint.h"
#include "javax/microedition/lcdui/Graphics.h"

namespace {

using namespace javax::microedition::lcdui;
using vx::test::task;
using vx::test::waitUntil;

// Records its paints; while `hold` is set a paint waits inside paint().
class HeldCanvas : public Canvas {
  public:
    // Records the clip and the painting thread before it sets entered, and counts the paint after
    // the hold is lifted. A test that sees entered set and paints unchanged therefore knows that
    // the paint is still going on.
    void paint(const JavaPtr<Graphics>& g) override {
        clipX = g->getClipX();
        clipY = g->getClipY();
        clipW = g->getClipWidth();
        clipH = g->getClipHeight();
        painter = std::this_thread::get_id();
        entered.store(true);
        waitUntil([this] { return !hold.load(); });
        paints.fetch_add(1);
    }
    // Set it before the repaint request and clear it to let the paint end; a canvas left on hold
    // would block the repaint thread and with it the join in TearDown.
    std::atomic<bool> hold{false};
    std::atomic<bool> entered{false};
    std::atomic<int> paints{0};
    // -1 marks values that no paint has written yet, as 0 is a real clip origin.
    std::atomic<int> clipX{-1}, clipY{-1}, clipW{-1}, clipH{-1};
    std::atomic<std::thread::id> painter{};
};

// Waits until the repaint thread has completed `count` more passes.
void waitForPasses(uint64_t count) {
    // A pass may already be under way when the count is read, so the first one to complete can
    // have begun before the call. Asking for 2 makes sure that one whole pass has started and
    // ended since.
    uint64_t target = DisplayThreadedPaint::completedPasses.load() + count;
    waitUntil([&] { return DisplayThreadedPaint::completedPasses.load() >= target; });
}

class ThreadedPaint : public ::testing::Test {
  protected:
    void SetUp() override {
        // Must come before the set-up call, which starts no thread while the mode is off.
        DisplayModes::usesThreadedRepaint = true;
        Display::threadedRepaintSetup();
        // Keeps a reference of its own, since tidy-up clears the display's and TearDown still has
        // to join the thread.
        thread = Display::getThreadedRepaintThread();
        Display::getDisplay();
        master = JavaPtr<Graphics>(new Graphics());
        master->setSurface(pixels.data(), 320, 480);
    }
    // Tidy-up tells the thread to end and the join waits for it, so the defaults are restored
    // after the last pass that could read them.
    void TearDown() override {
        Display::threadedRepaintTidyUp();
        if (thread != nullptr) {
            thread->join();
        }
        // Runs on the test's own thread now that the repaint thread has ended, so no serial call
        // stays queued for the next test.
        Display::runSerialCalls();
        DisplayModes::restoreDefaults();
    }
    JavaPtr<HeldCanvas> canvas() {
        JavaPtr<HeldCanvas> c = jnew<HeldCanvas>();
        c->setGraphicsRef(master);
        return c;
    }

    std::vector<uint32_t> pixels = std::vector<uint32_t>(320 * 480, 0);
    JavaPtr<Graphics> master;
    JavaPtr<java::lang::Thread> thread;
};

// With a held inside its paint, the single slot is free for b. The second request for b finds it
// queued already, and c finds the slot taken and is dropped, not kept for later.
TEST_F(ThreadedPaint, OneSlotQueuesNoSecondCanvasAndEachCanvasOnce) {
    ASSERT_NE(thread, nullptr);
    JavaPtr<HeldCanvas> a = canvas(), b = canvas(), c = canvas();
    a->hold = true;
    a->repaint();
    waitUntil([&] { return a->entered.load(); });  // the slot is empty again, the thread held

    b->repaint();
    b->repaint();
    c->repaint();
    JavaPtr<Display::CanvasArray> table = Display::getRepaintTable();
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(table->length, DisplayModes::CANVAS_REPAINT_TOTAL);
    EXPECT_EQ(JavaPtr<Canvas>((*table)[0]), JavaPtr<Canvas>(b));
    // Lets go of the table before the repaint thread moves on; the test needed it for the checks
    // alone.
    table = nullptr;

    a->hold = false;
    waitUntil([&] { return b->paints.load() == 1; });
    // Two further passes give a second paint of b or a late one of c time to happen, so the counts
    // below prove that neither was queued.
    waitForPasses(2);
    EXPECT_EQ(a->paints.load(), 1);
    EXPECT_EQ(b->paints.load(), 1);
    EXPECT_EQ(c->paints.load(), 0);
    EXPECT_NE(b->painter.load(), std::this_thread::get_id());
}

TEST_F(ThreadedPaint, APartialRequestRepaintsAllAndServiceRepaintsWaitsForTheEnd) {
    JavaPtr<HeldCanvas> c = canvas();
    c->hold = true;
    c->repaint(10, 20, 5, 6);
    waitUntil([&] { return c->entered.load(); });

    std::atomic<bool> waiting{false};
    // -1 stands for a call that has not returned. Afterwards it holds the number of paints at the
    // return: 1 if the call waited for the held paint, 0 if it came back early.
    std::atomic<int> paintsSeenOnReturn{-1};
    std::thread waiter([&] {
        waiting = true;
        c->serviceRepaints();
        paintsSeenOnReturn = c->paints.load();
    });
    waitUntil([&] { return waiting.load(); });
    for (int i = 0; i < 1000 && paintsSeenOnReturn.load() < 0; ++i) {
        std::this_thread::yield();  // give an early return its chance to show
    }
    c->hold = false;
    waiter.join();
    EXPECT_EQ(paintsSeenOnReturn.load(), 1);
    // The request was for 5 by 6 at (10, 20), but the threaded mode paints canvases whole, so the
    // clip is the full canvas.
    EXPECT_EQ(c->clipX.load(), 0);
    EXPECT_EQ(c->clipY.load(), 0);
    EXPECT_EQ(c->clipW.load(), c->getWidth());
    EXPECT_EQ(c->clipH.load(), c->getHeight());
}

TEST_F(ThreadedPaint, SerialCallsRunOnANewThreadAfterAPaintingPassOnly) {
    std::atomic<int> runs{0};
    std::atomic<std::thread::id> runner{};
    JavaPtr<Display> display = Display::getDisplay();
    display->callSerially(task([&] {
        runner = std::this_thread::get_id();
        runs.fetch_add(1);
    }));
    // These passes have nothing to paint, so the queued call must stay where it is; it runs only
    // after a pass that painted.
    waitForPasses(3);
    EXPECT_EQ(runs.load(), 0) << "an empty pass ran the serial calls";

    JavaPtr<HeldCanvas> c = canvas();
    c->repaint();
    waitUntil([&] { return runs.load() == 1; });
    // Neither the test's thread nor the one that painted runs the call: the repaint thread hands
    // it to a fresh one.
    EXPECT_NE(runner.load(), std::this_thread::get_id());
    EXPECT_NE(runner.load(), c->painter.load());
}

// The canvas asks for its own repaint and then waits for it from inside paint(), on the very
// thread that would have to do the painting. serviceRepaints() must return there instead of
// waiting for itself.
TEST_F(ThreadedPaint, ServiceRepaintsInsideAThreadedPaintReturns) {
    class SelfServicing : public HeldCanvas {
      public:
        void paint(const JavaPtr<Graphics>& g) override {
            repaint();  // queues this canvas again
            serviceRepaints();
            HeldCanvas::paint(g);
        }
    };
    JavaPtr<SelfServicing> c = jnew<SelfServicing>();
    c->setGraphicsRef(master);
    c->repaint();
    // At least 2, not exactly 2: every paint queues another, so the count goes on rising until
    // tidy-up.
    waitUntil([&] { return c->paints.load() >= 2; });
}

// Tidy-up arrives in the middle of a pass. The paint under way is finished, so a counts 1, while
// b, still waiting in the dropped table, is not painted at all.
TEST_F(ThreadedPaint, AfterTidyUpTheThreadEndsItsPassAndReturns) {
    JavaPtr<HeldCanvas> a = canvas(), b = canvas();
    a->hold = true;
    a->repaint();
    waitUntil([&] { return a->entered.load(); });
    b->repaint();  // waits in the table that tidy-up drops under the pass

    Display::threadedRepaintTidyUp();
    EXPECT_EQ(Display::getThreadedRepaintThread(), nullptr);
    EXPECT_EQ(Display::getRepaintTable(), nullptr);
    b->repaint();  // no table: dropped
    a->hold = false;
    // Possible only after the hold is lifted, as the thread has to finish its paint before it can
    // end; TearDown joins it a second time, which returns at once.
    thread->join();
    EXPECT_FALSE(thread->isAlive());
    EXPECT_EQ(a->paints.load(), 1);
    EXPECT_EQ(b->paints.load(), 0);
    b->serviceRepaints();  // nothing waits: returns
}

// Uses no fixture, since the fixture would switch the mode on. The default mode paints on the
// calling thread within repaint() and keeps the requested clip.
TEST(ThreadedPaintSwitchedOff, SetUpAndTidyUpStartNothingAndRepaintPaintsAtOnce) {
    ASSERT_FALSE(DisplayModes::usesThreadedRepaint.load());
    Display::threadedRepaintSetup();
    EXPECT_EQ(Display::getThreadedRepaintThread(), nullptr);
    EXPECT_EQ(Display::getRepaintTable(), nullptr);

    std::vector<uint32_t> pixels(320 * 480, 0);
    JavaPtr<Graphics> g(new Graphics());
    g->setSurface(pixels.data(), 320, 480);
    JavaPtr<HeldCanvas> c = jnew<HeldCanvas>();
    c->setGraphicsRef(g);
    c->repaint(1, 2, 3, 4);
    // Checked without any waiting: the paint was over before repaint() returned.
    EXPECT_EQ(c->paints.load(), 1);
    EXPECT_EQ(c->painter.load(), std::this_thread::get_id());
    // The width that was asked for, in contrast to the threaded mode, which widens a partial
    // request to the whole canvas.
    EXPECT_EQ(c->clipW.load(), 3);

    Display::threadedRepaintTidyUp();
    EXPECT_EQ(Display::getThreadedRepaintThread(), nullptr);
}

}  // namespace

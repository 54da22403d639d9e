// Repaints on the caller's thread that would never end: a paint that asks for
// a repaint, a serial call that queues itself and repaints, and a
// serviceRepaints called from inside a paint. Each returns after a bounded
// number of paints.
#include <gtest/gtest.h>

#include <vector>

#include "JavaPtr.h"
#include "ThreadTestSupport.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Graphics.h"

namespace {

using namespace javax::microedition::lcdui;

// Counts its paints and runs `onPaint` inside each.
class ReentrantCanvas : public Canvas {
  public:
    void paint(const JavaPtr<Graphics>&) override {
        ++paints;
        if (onPaint) {
            onPaint(*this);
        }
    }
    int paints = 0;
    std::function<void(ReentrantCanvas&)> onPaint;
};

class CanvasRepaint : public ::testing::Test {
  protected:
    void SetUp() override {
        graphics->setSurface(pixels.data(), 16, 16);
        canvas->setGraphicsRef(graphics);
    }
    void TearDown() override { Display::runSerialCalls(); }

    std::vector<uint32_t> pixels = std::vector<uint32_t>(16 * 16, 0);
    JavaPtr<Graphics> graphics = JavaPtr<Graphics>(new Graphics());
    JavaPtr<ReentrantCanvas> canvas = jnew<ReentrantCanvas>();
};

TEST_F(CanvasRepaint, APaintThatRepaintsIsRepaintedOnceMore) {
    canvas->onPaint = [](ReentrantCanvas& c) { c.repaint(); };
    canvas->repaint();
    EXPECT_EQ(canvas->paints, 2);
    canvas->repaint();  // nothing was left recorded from the first call
    EXPECT_EQ(canvas->paints, 4);
}

TEST_F(CanvasRepaint, ASerialCallThatQueuesItselfAndRepaintsReturns) {
    JavaPtr<Display> display = Display::getDisplay();
    int runs = 0;
    bool finished = false;
    JavaPtr<java::lang::Runnable> self;
    self = vx::test::task([&] {
        if (finished) {
            return;
        }
        ++runs;
        display->callSerially(self);
        canvas->repaint();
    });
    display->callSerially(self);
    canvas->repaint();
    EXPECT_EQ(canvas->paints, 2);
    EXPECT_EQ(runs, 2);
    // It waits queued once more: empty the slot while its captures live.
    finished = true;
    Display::runSerialCalls();
    self = nullptr;
}

TEST_F(CanvasRepaint, ServiceRepaintsInsideAPaintReturnsAtOnce) {
    canvas->onPaint = [](ReentrantCanvas& c) { c.serviceRepaints(); };
    canvas->repaint();
    EXPECT_EQ(canvas->paints, 1);
    EXPECT_FALSE(Canvas::midRepaint.load());
}

}  // namespace

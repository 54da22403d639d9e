// A screen layout started while another thread paints the screen waits for
// that paint to end; run under tsan, the busy flag carries the hand-over.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "ThreadTestSupport.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Form.h"
#include "javax/microedition/lcdui/FormCanvas.h"

namespace {

using namespace javax::microedition::lcdui;

class LayoutProbeCanvas : public FormCanvas {
  public:
    void sizeChanged(int32_t, int32_t) override { resized.store(true); }
    std::atomic<bool> resized{false};
};

TEST(FormLayoutThreads, LayoutWaitsForAPaintOnAnotherThread) {
    Display::getDisplay();
    JavaPtr<LayoutProbeCanvas> canvas(new LayoutProbeCanvas());
    JavaPtr<Form> form = jnew<Form>(JavaPtr<FormCanvas>(canvas));

    std::atomic<bool> painting{false};
    std::atomic<bool> paintMayEnd{false};
    std::atomic<bool> layoutStarting{false};
    std::thread painter([&] {
        canvas->setBusy(true);
        painting.store(true);
        vx::test::waitUntil([&] { return paintMayEnd.load(); });
        canvas->setBusy(false);
    });
    vx::test::waitUntil([&] { return painting.load(); });
    std::thread layout([&] {
        layoutStarting.store(true);
        canvas->reLayout();
    });
    vx::test::waitUntil([&] { return layoutStarting.load(); });
    // The layout has started; as long as the paint lasts it changes nothing.
    bool changedDuringPaint = false;
    for (int i = 0; i < 2000 && !changedDuringPaint; ++i) {
        changedDuringPaint = canvas->resized.load();
        std::this_thread::yield();
    }
    paintMayEnd.store(true);
    painter.join();
    layout.join();
    EXPECT_FALSE(changedDuringPaint);
    EXPECT_TRUE(canvas->resized.load());
    EXPECT_TRUE(canvas->laidOut);
}

}  // namespace

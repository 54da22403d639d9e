// The current canvas and its Graphics cross threads: the service thread makes
// canvases current and hands over the master Graphics while the UI thread
// delivers touches to the current canvas and the game thread paints and
// flushes. Run under tsan: no race, every touch reaches a live canvas.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <thread>
#include <vector>

#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "javax/microedition/lcdui/game/GameCanvas.h"

namespace {

using namespace javax::microedition::lcdui;

class TouchCanvas : public game::GameCanvas {
  public:
    void pointerPressed(int32_t, int32_t) override { touches.fetch_add(1); }
    std::atomic<int> touches{0};
};

std::atomic<int> flushCount{0};

TEST(DisplayThreads, TouchesAndPaintsMeetCanvasSwitchesSafely) {
    JavaPtr<Display> display = Display::getDisplay();
    std::vector<uint32_t> frame(320 * 480, 0xFF000000u);
    JavaPtr<Graphics> master = Display::createMasterGraphics(frame.data());
    Hooks::frameBufferUpdate = [] { flushCount.fetch_add(1); };

    constexpr int SWITCHES = 300;
    constexpr int TOUCHES = 2000;
    std::latch start(3);
    std::atomic<int> delivered{0};

    std::thread service([&] {
        start.arrive_and_wait();
        for (int i = 0; i < SWITCHES; ++i) {
            JavaPtr<TouchCanvas> c = jnew<TouchCanvas>(false);
            display->setCurrent(c);
            Display::handMasterGraphicsToCurrent();
        }
    });
    std::thread ui([&] {
        start.arrive_and_wait();
        for (int i = 0; i < TOUCHES; ++i) {
            JavaPtr<Canvas> current = Display::getMyDisplayableCanvas();
            if (current != nullptr) {
                current->pointerPressed(i, i);
                delivered.fetch_add(1);
            }
        }
    });
    std::thread game([&] {
        start.arrive_and_wait();
        for (int i = 0; i < TOUCHES; ++i) {
            JavaPtr<Canvas> current = Display::getMyDisplayableCanvas();
            if (current != nullptr) {
                JavaPtr<Graphics> g = current->getGraphics();
                if (g != nullptr) {
                    EXPECT_EQ(g, master);
                }
                current->flushGraphics();
            }
        }
    });
    service.join();
    ui.join();
    game.join();

    JavaPtr<TouchCanvas> last = Display::getMyDisplayableCanvas();
    ASSERT_NE(last, nullptr);
    EXPECT_EQ(last->getGraphics(), master);

    Hooks::frameBufferUpdate = nullptr;
    display->setCurrentNonLCDUI(nullptr);
    Display::setMasterGraphics(nullptr);
}

}  // namespace

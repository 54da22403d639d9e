// A game on the game canvas, run through the whole shell: each frame draws
// through the canvas's 2D target into the screen's frame buffer and ends with
// a canvas flush.
#include <gtest/gtest.h>

#include <atomic>

#include "ShellHarness.h"
#include "core/GCanvas.h"
#include "core/graphics/IQZGraphics.h"
#include "game/Game.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "nativewrappers/iphone/ShellGlobals.h"

namespace {

using namespace shelltest;

std::atomic<int> framesDrawn{0};
std::atomic<int> framesTicked{0};
std::atomic<int> flushes{0};

// Fills one box in red every frame, in screen coordinates of orientation 0.
class BoxGame : public core::GCanvas {
  public:
    VX_CLASS(BoxGame, GCanvas, "vaultrix.test.BoxGame")
    void initialize() override { setScreenOrientation(0); }
    void draw(const JavaPtr<core::graphics::IQZGraphics>& g) override {
        g->setColor(0xFFFF0000);
        g->fillRect(10, 20, 30, 40);
        framesDrawn.fetch_add(1);
    }
    void tick() override { framesTicked.fetch_add(1); }
    BoxGame* VELMinvokeconstructor() {
        GCanvas::VELMinvokeconstructor();
        return this;
    }
};

TEST(GameCanvasFrame, EachFrameDrawsThroughTheTargetIntoTheScreenAndFlushes) {
    framesDrawn = 0;
    framesTicked = 0;
    flushes = 0;
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> { return jnew<BoxGame>(); });
    javax::microedition::lcdui::Hooks::frameBufferUpdate = [] { flushes.fetch_add(1); };
    ShellDirs dirs;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = "1000 terminate\n";
    // Counted as the run begins to end: later frames run while the canvas
    // is already hidden, and a hidden canvas does not flush.
    int ticked = 0;
    int flushed = 0;
    run.beforeTerminate = [&](platform::Application&) {
        flushed = flushes.load();
        ticked = framesTicked.load();
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    // The game has ended: the frame buffer holds its last frame.
    const uint32_t inside = frameBufferPixels[25 * 320 + 15];
    const uint32_t outside = frameBufferPixels[10 * 320 + 5];
    javax::microedition::lcdui::Hooks::frameBufferUpdate = nullptr;
    game::Game::setFactory(nullptr);
    EXPECT_GT(ticked, 10);
    EXPECT_GE(framesDrawn.load(), framesTicked.load()) << "platform paints draw too";
    // One frame may be between its tick and its flush.
    EXPECT_GE(flushed, ticked - 1) << "a flush ends every frame";
    EXPECT_EQ(inside, 0xFF0000FFu) << "red, as the frame buffer stores it (0xAABBGGRR)";
    EXPECT_EQ(outside, 0xFF000000u);
}

}  // namespace

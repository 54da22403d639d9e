// The 2D presentation on the real launch path: with the 2D setting on, the
// image view is the screen, and each canvas flush reaches the frame sink
// through it as a picture of its own.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "ShellHarness.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/EGLGlue.h"
#include "nativewrappers/iphone/MyImageView.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Png.h"
#include "platform/Window.h"

namespace {

using namespace shelltest;
using namespace javax::microedition::lcdui;

// On the demo's loop thread: a box on black, flushed, then the same box in
// another colour flushed at once, before the UI thread could show the first.
void drawTwoBoxesAndFlushEach() {
    nativewrappers::iphone::IPhoneNativeWrapper::startupFinished();
    JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas();
    JavaPtr<Graphics> g = canvas != nullptr ? canvas->getGraphics() : nullptr;
    for (int turn = 0; g == nullptr && turn < 100; ++turn) {
        core::MainThread::clock().sleepMillis(48);  // the service loop hands the graphics over
        g = canvas->getGraphics();
    }
    ASSERT_NE(g, nullptr);
    for (int32_t colour : {0xFF0000, 0x0000FF}) {
        g->setColor(0x000000);
        g->fillRect(0, 0, 320, 480);
        g->setColor(colour);
        g->fillRect(100, 200, 40, 30);
        canvas->flushGraphics(0, 0, 320, 480);
    }
}

TEST(TwoDPresentation, EachFlushedCanvasReachesTheDumpedFramesThroughTheImageView) {
    ShellDirs dirs;
    const std::filesystem::path dump = dirs.documents() / "frames";
    std::filesystem::create_directories(dump);
    DisplayModes::uses2DGraphics = true;
    Scenario scenario;
    scenario.loopBody = &drawTwoBoxesAndFlushEach;
    uint8_t shownAtLaunch = 0;
    ShellRun run;
    run.script = "1500 terminate\n";
    run.afterLaunch = [&](platform::Application& app) {
        shownAtLaunch = in2dmode.load();
        app.headlessFrameSink()->dumpEveryFrameTo(dump.string());
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    DisplayModes::restoreDefaults();

    EXPECT_EQ(shownAtLaunch, 1) << "the image view is the screen";
    ASSERT_TRUE(std::filesystem::exists(dumpedFrame(dump, 2)));
    EXPECT_FALSE(std::filesystem::exists(dumpedFrame(dump, 3)));
    EXPECT_EQ(dumpedFramePixel(dumpedFrame(dump, 1), 110, 210), 0x0000FFu);  // red (0xBBGGRR)
    EXPECT_EQ(dumpedFramePixel(dumpedFrame(dump, 1), 50, 50), 0x000000u);
    EXPECT_EQ(dumpedFramePixel(dumpedFrame(dump, 2), 139, 229), 0xFF0000u);  // blue
    EXPECT_EQ(dumpedFramePixel(dumpedFrame(dump, 2), 140, 230), 0x000000u);
}

bool twoDWindowShows(const platform::View* view) {
    for (const auto& child : windowHolder->subviews()) {
        if (child.get() == view) {
            return true;
        }
    }
    return false;
}

// A 2D build shows the image view until GL starts: the first GL frame swaps
// the GL view in, and stopping GL swaps the image view back. The checks are
// posted to the UI thread between the swaps, which run in posting order.
TEST(TwoDPresentation, GLFramesSwapTheGLViewInAndStoppingSwapsItOut) {
    ShellDirs dirs;
    DisplayModes::uses2DGraphics = true;
    std::vector<std::string> seen;
    auto note = [&seen](const char* when) {
        seen.push_back(std::string(when) + (twoDWindowShows(imageViewHolder) ? " image" : "") +
                       (twoDWindowShows(glViewHolder.load()) ? " gl" : "") + " mode " +
                       std::to_string(in2dmode.load()));
    };
    Scenario scenario;
    scenario.loopBody = [&] {
        nativewrappers::iphone::IPhoneNativeWrapper::startupFinished();
        platform::MainQueue& ui = current->application->mainQueue();
        ui.post([&] { note("launch"); });
        EGLstart();
        EGLWaitGL();
        ui.post([&] { note("started"); });
        EGLstop();
        ui.post([&] { note("stopped"); });
    };
    ShellRun run;
    run.script = "1000 terminate\n";
    EXPECT_EQ(run.run(scenario, dirs), 0);
    DisplayModes::restoreDefaults();
    EXPECT_EQ(seen, (std::vector<std::string>{"launch image mode 1", "started gl mode 0",
                                              "stopped image mode 1"}));
}

TEST(TwoDPresentation, AThreeDLaunchLeavesTheFlushAlone) {
    ShellDirs dirs;
    Scenario scenario;
    scenario.loopBody = &drawTwoBoxesAndFlushEach;
    ShellRun run;
    run.script = "1000 terminate\n";
    uint64_t frames = 1;
    run.beforeTerminate = [&](platform::Application& app) {
        frames = app.headlessFrameSink()->frameCount();
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(frames, 0u) << "only GL presents in a 3D build";
    EXPECT_EQ(Hooks::frameBufferUpdate, nullptr);
}

}  // namespace

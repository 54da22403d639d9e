// The demo MIDlet on the real launch path with both switched-off display
// modes on: canvases repaint on the repaint thread and lcdui draws over GL.
// Its small screen (a fill, an image, a drawRGB) reaches the presented frames,
// and a touch shows on the first frame painted after it.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "ShellHarness.h"
#include "core/LoopClock.h"
#include "core/MainThread.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Image.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Png.h"

namespace {

using namespace shelltest;
using namespace javax::microedition::lcdui;

constexpr int FRAMES = 30;

std::atomic<int32_t> backgroundColour{0x0000FF};
std::atomic<uint64_t> touchFrame{0};

TEST(DisplayModes, TheDemoScreenIsDrawnOverGLByTheRepaintThread) {
    ShellDirs dirs;
    const std::filesystem::path dump = dirs.documents() / "frames";
    std::filesystem::create_directories(dump);
    DisplayModes::usesThreadedRepaint = true;
    DisplayModes::attempts2DOver3D = true;
    DisplayModes::uses3DGraphics = false;
    backgroundColour = 0x0000FF;
    touchFrame = 0;

    Scenario scenario;
    JavaPtr<Image> image;
    JavaPtr<JArray<int32_t>> rgb(new JArray<int32_t>(8 * 8));
    for (int i = 0; i < 64; ++i) {
        (*rgb)[i] = static_cast<int32_t>(0xFFFFFF00u);  // yellow
    }
    platform::HeadlessFrameSink* sink = nullptr;
    scenario.paint = [&](Graphics& g) {
        if (image == nullptr) {
            image = Image::createImage(16, 16);
            JavaPtr<Graphics> ig = image->getGraphics();
            ig->setColor(0x00FF00);
            ig->fillRect(0, 0, 16, 16);
        }
        g.setColor(backgroundColour.load());
        g.fillRect(0, 0, 320, 480);
        g.drawImage(image, 100, 100, Graphics::TOP | Graphics::LEFT);
        g.drawRGB(rgb, 0, 8, 200, 200, 8, 8, false);
    };
    scenario.pressed = [&](int32_t, int32_t) {
        touchFrame = sink->frameCount();
        backgroundColour = 0xFF0000;
    };
    // The demo's own loop: a repaint each 48 ms frame, waited for.
    scenario.loopBody = [] {
        nativewrappers::iphone::IPhoneNativeWrapper::startupFinished();
        core::LoopClock& clock = core::MainThread::clock();
        for (int i = 0; i < FRAMES; ++i) {
            if (JavaPtr<Canvas> c = Display::getMyDisplayableCanvas()) {
                c->repaint();
                c->serviceRepaints();
            }
            clock.sleepMillis(48);
        }
    };
    ShellRun run;
    run.script = "700 touch down 50 50\n700 touch up 50 50\n2000 terminate\n";
    run.afterLaunch = [&](platform::Application& app) {
        sink = app.headlessFrameSink();
        sink->dumpEveryFrameTo(dump.string());
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    DisplayModes::restoreDefaults();
    image = nullptr;

    ASSERT_NE(sink, nullptr);
    ASSERT_GT(touchFrame.load(), 0u) << "the touch came before any frame";
    const uint64_t first = 1;
    const std::filesystem::path before = dumpedFrame(dump, first);
    ASSERT_TRUE(std::filesystem::exists(before));
    EXPECT_EQ(dumpedFramePixel(before, 10, 10), 0xFF0000u);    // blue fill (0xBBGGRR)
    EXPECT_EQ(dumpedFramePixel(before, 108, 108), 0x00FF00u);  // the image
    EXPECT_EQ(dumpedFramePixel(before, 204, 204), 0x00FFFFu);  // the yellow drawRGB
    EXPECT_EQ(dumpedFramePixel(before, 300, 400), 0xFF0000u);

    uint64_t firstRed = 0;
    for (uint64_t n = first; std::filesystem::exists(dumpedFrame(dump, n)); ++n) {
        if (dumpedFramePixel(dumpedFrame(dump, n), 10, 10) == 0x0000FFu) {
            firstRed = n;
            break;
        }
    }
    ASSERT_GT(firstRed, 0u) << "no frame showed the touch";
    EXPECT_LE(firstRed, touchFrame.load() + 1);
    EXPECT_EQ(dumpedFramePixel(dumpedFrame(dump, firstRed), 108, 108), 0x00FF00u);
}

}  // namespace

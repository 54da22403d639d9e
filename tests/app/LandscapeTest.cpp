// Landscape mode on the real launch path: a 480 x 320 frame buffer and
// display, the splash turned onto the landscape picture, the status bar
// turned, and (with the 2D presentation) landscape frames turned back onto
// the portrait screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "nativewrappers/iphone/MyImageView.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Image.h"
#include "platform/Png.h"

namespace {

using namespace shelltest;
using namespace javax::microedition::lcdui;

constexpr uint32_t LANDSCAPE_RED = 0xFF0000FFu;  // as words 0xAABBGGRR
constexpr uint32_t LANDSCAPE_GREEN = 0xFF00FF00u;

// What the launch and the demo saw.
struct LandscapeSeen {
    int outputWidth = 0;
    int outputHeight = 0;
    int32_t canvasWidth = 0;
    int32_t canvasHeight = 0;
    std::shared_ptr<const platform::Image> picture;
    std::shared_ptr<const platform::Image> onScreen;
    std::vector<std::string> services;
};
LandscapeSeen landscapeSeen;

// A 32 x 48 splash: the top-left quarter red, the rest green.
void writeMarkedSplash(const ShellDirs& dirs) {
    std::vector<uint8_t> rgba(32 * 48 * 4);
    for (int y = 0; y < 48; ++y) {
        for (int x = 0; x < 32; ++x) {
            uint8_t* p = &rgba[size_t(y * 32 + x) * 4];
            bool red = x < 16 && y < 24;
            p[0] = red ? 255 : 0;
            p[1] = red ? 0 : 255;
            p[2] = 0;
            p[3] = 255;
        }
    }
    std::string error;
    ASSERT_TRUE(
        platform::Png::write((dirs.bundle() / "Default.png").string(), 32, 48, rgba.data(), error))
        << error;
}

// On the demo's loop thread: notes the canvas size, then flushes a red box
// at the landscape top left.
void drawLandscapeBox() {
    nativewrappers::iphone::IPhoneNativeWrapper::startupFinished();
    JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas();
    ASSERT_NE(canvas, nullptr);
    landscapeSeen.canvasWidth = canvas->getWidth();
    landscapeSeen.canvasHeight = canvas->getHeight();
    JavaPtr<Graphics> g = canvas->getGraphics();
    for (int turn = 0; g == nullptr && turn < 100; ++turn) {
        core::MainThread::clock().sleepMillis(48);
        g = canvas->getGraphics();
    }
    ASSERT_NE(g, nullptr);
    g->setColor(0x000000);
    g->fillRect(0, 0, 480, 320);
    g->setColor(0xFF0000);
    g->fillRect(0, 0, 40, 30);
    canvas->flushGraphics(0, 0, 480, 320);
}

class Landscape : public ::testing::Test {
  protected:
    void TearDown() override {
        DisplayModes::restoreDefaults();
        Display::screenWidth = DisplayModes::screenWidth();
        Display::screenHeight = DisplayModes::screenHeight();
    }

    int runLandscape(bool twoD, const std::filesystem::path& dump) {
        landscapeSeen = {};
        DisplayModes::landscapeMode = true;
        DisplayModes::uses2DGraphics = twoD;
        // The display is made once a process; a new one sizes the screen as
        // the first would (when this test runs after others in one process).
        JavaPtr<Display> sized(new Display());
        Scenario scenario;
        scenario.loopBody = &drawLandscapeBox;
        ShellRun run;
        run.script = "1000 terminate\n";
        run.afterLaunch = [&](platform::Application& app) {
            landscapeSeen.outputWidth = outputWidth;
            landscapeSeen.outputHeight = outputHeight;
            if (imageViewHolder != nullptr) {
                landscapeSeen.picture = imageViewHolder->picture();
                landscapeSeen.onScreen = imageViewHolder->image();
            }
            app.headlessFrameSink()->dumpEveryFrameTo(dump.string());
        };
        int status = run.run(scenario, dirs);
        landscapeSeen.services = run.servicesCalls;
        return status;
    }

    ShellDirs dirs;
};

bool calledService(const std::string& call) {
    const std::vector<std::string>& calls = landscapeSeen.services;
    return std::find(calls.begin(), calls.end(), call) != calls.end();
}

TEST_F(Landscape, TheTwoDScreenIsLaidOutSidewaysAndShownUpright) {
    writeMarkedSplash(dirs);
    const std::filesystem::path dump = dirs.documents() / "frames";
    std::filesystem::create_directories(dump);
    ASSERT_EQ(runLandscape(true, dump), 0);

    EXPECT_EQ(landscapeSeen.outputWidth, 480);
    EXPECT_EQ(landscapeSeen.outputHeight, 320);
    EXPECT_EQ(landscapeSeen.canvasWidth, 480);
    EXPECT_EQ(landscapeSeen.canvasHeight, 320);
    EXPECT_TRUE(calledService("statusBarOrientation 3"));

    // The splash's top left (red) lies at the landscape picture's bottom
    // left; the portrait screen shows it upright again.
    const auto& picture = landscapeSeen.picture;
    ASSERT_NE(picture, nullptr);
    ASSERT_EQ(picture->width(), 480);
    ASSERT_EQ(picture->height(), 320);
    EXPECT_EQ(picture->pixel(10, 310), LANDSCAPE_RED);
    EXPECT_EQ(picture->pixel(10, 10), LANDSCAPE_GREEN);
    EXPECT_EQ(picture->pixel(470, 310), LANDSCAPE_GREEN);
    const auto& onScreen = landscapeSeen.onScreen;
    ASSERT_NE(onScreen, nullptr);
    ASSERT_EQ(onScreen->width(), 320);
    EXPECT_EQ(onScreen->pixel(10, 10), LANDSCAPE_RED);
    EXPECT_EQ(onScreen->pixel(159, 239), LANDSCAPE_RED);
    EXPECT_EQ(onScreen->pixel(160, 10), LANDSCAPE_GREEN);
    EXPECT_EQ(onScreen->pixel(10, 240), LANDSCAPE_GREEN);

    // The box at the landscape top left shows at the portrait top right.
    std::string error;
    auto frame = platform::Png::read((dump / "frame-00001.png").string(), error);
    ASSERT_TRUE(frame) << error;
    ASSERT_EQ(frame->width, 320);
    auto red = [&](int x, int y) { return frame->rgba[size_t(y * 320 + x) * 4] == 255; };
    EXPECT_TRUE(red(305, 20));
    EXPECT_TRUE(red(291, 39));
    EXPECT_FALSE(red(289, 20));
    EXPECT_FALSE(red(305, 41));
}

TEST_F(Landscape, AThreeDLaunchHasTheLandscapeFrameBufferAndDisplay) {
    const std::filesystem::path dump = dirs.documents() / "frames";
    std::filesystem::create_directories(dump);
    ASSERT_EQ(runLandscape(false, dump), 0);
    EXPECT_EQ(landscapeSeen.outputWidth, 480);
    EXPECT_EQ(landscapeSeen.outputHeight, 320);
    EXPECT_EQ(landscapeSeen.canvasWidth, 480);
    EXPECT_EQ(landscapeSeen.canvasHeight, 320);
    EXPECT_EQ(landscapeSeen.picture, nullptr) << "no image view in a 3D build";
    EXPECT_FALSE(calledService("statusBarOrientation 3"));
}

}  // namespace

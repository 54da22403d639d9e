// The game's first screens on screen, through the whole shell with the
// game's own bundle and no music folder: the splash panel covers the whole
// 480 x 320 scene, the main menu's header (the title on its band, as wide
// as the screen) spans the screen's width, and no screen gets a jukebox
// badge.
#include <gtest/gtest.h>

#include <filesystem>
#include <mutex>
#include <vector>

#include "ShellHarness.h"
#include "core/RM.h"
#include "core/Vantlet.h"
#include "game/Game.h"
#include "game3d/Game3d.h"

namespace {

using namespace shelltest;
using game3d::Game3d;

// The content's fill colours (ARGB): the splash panel and the header.
constexpr uint32_t PANEL_RGB = 0x14203A;
constexpr uint32_t HEADER_RGB = 0x2A4470;
constexpr int32_t BADGE_TYPE = 8;

struct MenuFrame {
    int32_t state = 0;
    int32_t menu = -1;
    bool badge = false;
    std::vector<uint32_t> corners;     // top left, top right, bottom left, bottom right
    std::vector<uint32_t> headerEnds;  // left and right end of the header's band, below the title
};

// Frame pixels are R, G, B, A in memory; the 480 x 320 scene is turned a
// quarter into the 320 x 480 frame: scene (x, y) is frame (319 - y, x).
uint32_t menusScenePixel(platform::HeadlessFrameSink& sink, int32_t x, int32_t y) {
    const uint32_t p = sink.pixel(319 - y, x).value_or(0);
    return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
}

bool nearColour(uint32_t rgb, uint32_t want) {
    for (int shift : {0, 8, 16}) {
        const int a = static_cast<int>(rgb >> shift & 0xFF);
        const int b = static_cast<int>(want >> shift & 0xFF);
        if (a - b > 2 || b - a > 2) {
            return false;
        }
    }
    return true;
}

MenuFrame probeMenus(platform::HeadlessFrameSink& sink, const JavaPtr<Game3d>& game) {
    MenuFrame f;
    f.state = game->getState();
    f.menu = game->getCurrentMenu();
    auto root = game->getGuiRoot();
    f.badge = root != nullptr && root->findByWidgetType(BADGE_TYPE) != nullptr;
    for (auto [x, y] : {std::pair{0, 0}, {479, 0}, {0, 319}, {479, 319}}) {
        f.corners.push_back(menusScenePixel(sink, x, y));
    }
    for (int32_t x : {0, 479}) {
        f.headerEnds.push_back(menusScenePixel(sink, x, 40));
    }
    return f;
}

TEST(GameMenusOnScreen, TheSplashPanelFillsTheScreenAndTheHeaderItsWidth) {
    game::Game::setFactory(nullptr);  // the game's own
    ShellDirs dirs;
    core::RM::dropAll();
    dirs.copyPacksFrom(VX_BUNDLE_DIR);
    std::mutex lock;
    std::vector<MenuFrame> frames;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = "19000 terminate\n";
    run.afterLaunch = [&](platform::Application& app) {
        platform::HeadlessFrameSink* sink = app.headlessFrameSink();
        sink->setFrameCallback([&, sink](uint64_t) {
            JavaPtr<Game3d> game(core::Vantlet::getMainThread());
            if (game != nullptr) {
                std::lock_guard<std::mutex> guard(lock);
                frames.push_back(probeMenus(*sink, game));
            }
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);

    std::lock_guard<std::mutex> guard(lock);
    size_t splashFrames = 0;
    for (size_t i = 0; i < frames.size(); ++i) {
        const MenuFrame& f = frames[i];
        EXPECT_FALSE(f.badge) << "frame " << i + 1;
        // The splash after its fade-in: every corner is the panel's.
        if (f.state == Game3d::STATE_SPLASH && i > 0 && frames[i - 1].state == f.state &&
            (f.menu == Game3d::MENU_SPLASH_PORTRAIT || f.menu == Game3d::MENU_SPLASH_LANDSCAPE)) {
            ++splashFrames;
            if (splashFrames == 60) {
                for (uint32_t c : f.corners) {
                    EXPECT_TRUE(nearColour(c, PANEL_RGB)) << std::hex << c;
                }
            }
        }
    }
    EXPECT_GT(splashFrames, 60u);
    ASSERT_FALSE(frames.empty());
    const MenuFrame& last = frames.back();
    ASSERT_EQ(last.menu, Game3d::MENU_MAIN);
    for (uint32_t c : last.headerEnds) {
        EXPECT_TRUE(nearColour(c, HEADER_RGB)) << std::hex << c;
    }
}

}  // namespace

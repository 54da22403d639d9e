// The game from launch, through the whole shell with the game's own bundle:
// the launcher makes the game object, which shows a black field while the
// pack loads, the main splash on it (its menus are in the bootstrap pack),
// then the main menu.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <vector>

#include "ShellHarness.h"
#include "core/RM.h"
#include "core/Vantlet.h"
#include "game/Game.h"
#include "game3d/Game3d.h"
#include "localization/Text.h"

namespace {

using namespace shelltest;
using game3d::Game3d;

// What one presented frame showed, with the game's state as it was drawn.
struct LaunchFrame {
    int32_t state = 0;
    int32_t menu = -1;
    bool title = false;      // the title's orange shows at the top
    bool blackField = true;  // the screen's edges show the black field or the panel
    bool listShows = false;  // something is drawn below the title, over the background
};

// Frame pixels are stored R, G, B, A in memory; the 480 x 320 scene is kept
// turned a quarter into the 320 x 480 frame: scene (x, y) is frame (319 - y, x).
uint32_t scenePixel(platform::HeadlessFrameSink& sink, int32_t x, int32_t y) {
    return sink.pixel(319 - y, x).value_or(0);
}

bool isBlack(uint32_t p) {
    return (p & 0xFFFFFFu) == 0;
}

// Black, or the splash panel's fill (0x14203A).
bool isBackground(uint32_t p) {
    return isBlack(p) || (p & 0xFFFFFFu) == 0x3A2014u;
}

bool isTitleOrange(uint32_t p) {
    const uint32_t r = p & 0xFF, g = p >> 8 & 0xFF, b = p >> 16 & 0xFF;
    return r > 200 && g > 90 && g < 230 && b < 120;
}

LaunchFrame probe(platform::HeadlessFrameSink& sink, const JavaPtr<Game3d>& game) {
    LaunchFrame f;
    f.state = game->getState();
    f.menu = game->getCurrentMenu();
    for (int32_t y = 24; y < 96; y += 2) {
        for (int32_t x = 112; x < 368; x += 2) {
            f.title = f.title || isTitleOrange(scenePixel(sink, x, y));
        }
    }
    for (int32_t i = 0; i < 480; i += 4) {
        const int32_t y = i * 320 / 480;
        f.blackField = f.blackField && isBackground(scenePixel(sink, i, 0)) &&
                       isBackground(scenePixel(sink, i, 319)) &&
                       isBackground(scenePixel(sink, 0, y)) &&
                       isBackground(scenePixel(sink, 479, y));
    }
    for (int32_t y = 118; y < 200; ++y) {
        for (int32_t x = 150; x < 330; x += 2) {
            f.listShows = f.listShows || !isBackground(scenePixel(sink, x, y));
        }
    }
    return f;
}

TEST(GameLaunch, ABlackFieldWhileLoadingThenTheSplashThenTheMainMenu) {
    game::Game::setFactory(nullptr);  // the game's own
    ShellDirs dirs;
    core::RM::dropAll();
    dirs.copyPacksFrom(VX_BUNDLE_DIR);
    std::mutex lock;
    std::vector<LaunchFrame> frames;
    bool madeGame3d = true;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = "19000 terminate\n";  // about 400 frames of 48 ms
    run.afterLaunch = [&](platform::Application& app) {
        platform::HeadlessFrameSink* sink = app.headlessFrameSink();
        // The game presents at the end of its drawing, on the loop thread.
        sink->setFrameCallback([&, sink](uint64_t) {
            JavaPtr<Game3d> game(core::Vantlet::getMainThread());
            std::lock_guard<std::mutex> guard(lock);
            madeGame3d = madeGame3d && game != nullptr;
            if (game != nullptr) {
                frames.push_back(probe(*sink, game));
            }
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);

    std::lock_guard<std::mutex> guard(lock);
    EXPECT_TRUE(madeGame3d) << "the launcher makes the game object";
    ASSERT_GT(frames.size(), 300u);
    // The frames come in order of state: loading, splash, menus. Below the
    // menus the screen is filled black and the splash menu drawn over it.
    size_t splash = 0;
    while (splash < frames.size() && frames[splash].state < Game3d::STATE_SPLASH) {
        EXPECT_TRUE(frames[splash].blackField) << "frame " << splash + 1;
        EXPECT_FALSE(frames[splash].listShows) << "frame " << splash + 1;
        ++splash;
    }
    ASSERT_GT(splash, 0u) << "the pack takes a few frames to load";
    size_t menus = splash;
    while (menus < frames.size() && frames[menus].state == Game3d::STATE_SPLASH) {
        ++menus;
    }
    // Six seconds of splash, the first frames of it fading in.
    EXPECT_GE(menus - splash, 120u);
    const LaunchFrame& shown = frames[(splash + menus) / 2];
    EXPECT_TRUE(shown.menu == Game3d::MENU_SPLASH_PORTRAIT ||
                shown.menu == Game3d::MENU_SPLASH_LANDSCAPE);
    EXPECT_TRUE(shown.title);
    EXPECT_TRUE(shown.blackField);
    EXPECT_FALSE(shown.listShows);

    const LaunchFrame& last = frames.back();
    EXPECT_EQ(last.state, Game3d::STATE_MENUS);
    EXPECT_EQ(last.menu, Game3d::MENU_MAIN);
    EXPECT_TRUE(last.title);
    EXPECT_TRUE(last.listShows) << "the main menu's entries";
}

// A damaged pack or table the first screens need (the bootstrap pack with the
// texts and fonts, the main pack, the GL states, the string table) ends the
// launch at once: status 1 and one message naming the file and why, never a
// black, blank or textless screen that runs on.
TEST(GameLaunch, ADamagedPackOfTheFirstScreensEndsTheLaunchWithOneMessage) {
    struct Damage {
        const char* what;
        const char* file;
        std::function<void(std::vector<char>&)> apply;
        const char* message;
    };
    const Damage damages[] = {
        {"g0.bin emptied", "g0.bin", [](std::vector<char>& b) { b.clear(); }, "/g0.bin: truncated"},
        {"g0.bin cut to half", "g0.bin", [](std::vector<char>& b) { b.resize(b.size() / 2); },
         "/g0.bin: truncated"},
        {"g0.bin cut to 99 %", "g0.bin",
         [](std::vector<char>& b) { b.resize(b.size() * 99 / 100); }, "/g0.bin: truncated"},
        {"res.bin cut to half", "res.bin", [](std::vector<char>& b) { b.resize(b.size() / 2); },
         "/res.bin: truncated"},
        {"a byte of res.bin flipped", "res.bin", [](std::vector<char>& b) { b.at(40) ^= 0xFF; },
         "/res.bin: "},
        // Tables the game cannot run without, each damaged by one flipped byte
        // that still reads: a resource count of 296 instead of 471 (the rest
        // would be undeclared), the GL-state kind of row 6 (the vertex array)
        // 254 instead of 1 (nothing would draw), the length of the first
        // string (no text at all).
        {"res.bin's resource count", "res.bin", [](std::vector<char>& b) { b.at(1) ^= 0xFF; },
         "/res.bin: it holds more data than its resource count says"},
        {"r28.bin's row 6 kind", "r28.bin", [](std::vector<char>& b) { b.at(84) ^= 0xFF; },
         "/r28.bin: GL-state row 6 has the unknown kind 254"},
        {"r287.bin's first string length", "r287.bin",
         [](std::vector<char>& b) { b.at(7) ^= 0xFF; },
         "/r287.bin: its string table is damaged (it ends inside a string)"},
    };
    for (const Damage& damage : damages) {
        SCOPED_TRACE(damage.what);
        game::Game::setFactory(nullptr);
        ShellDirs dirs;
        // A fresh launch: no resource and no string table kept from the last.
        core::RM::dropAll();
        localization::Text::resetForTests(nullptr);
        const std::filesystem::path file = dirs.bundle() / damage.file;
        std::filesystem::copy_file(std::filesystem::path(VX_BUNDLE_DIR) / damage.file, file);
        dirs.copyPacksFrom(VX_BUNDLE_DIR);
        std::vector<char> bytes;
        {
            std::ifstream in(file, std::ios::binary);
            bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        }
        damage.apply(bytes);
        std::ofstream(file, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        Scenario scenario;
        ShellRun run;
        run.ownMIDlet = true;
        run.script = "19000 terminate\n";
        testing::internal::CaptureStderr();
        const int status = run.run(scenario, dirs);
        const std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 1) << err;
        const std::string failed = "launch failed: the resource pack cannot be loaded: ";
        const size_t at = err.find(failed);
        ASSERT_NE(at, std::string::npos) << err;
        EXPECT_EQ(err.compare(at + failed.size(), std::strlen(damage.message), damage.message), 0)
            << err;
        EXPECT_EQ(err.find("launch failed", at + 1), std::string::npos) << "one message: " << err;
    }
    core::RM::dropAll();
}

}  // namespace

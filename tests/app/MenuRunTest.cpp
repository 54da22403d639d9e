// A small menu game through the whole shell, headless, over a bundle built
// by respack: scripted touches drag the list (it scrolls and comes to rest on
// a whole row), a tap clicks the row under the finger (its action logged),
// and the frames dumped on the way are probed. A stored orientation 3 brings
// the game up turned that way: a 480 x 320 screen and touches turned as the
// canvas turns them for 3. To look at the dumped frames, name a folder in
// VX_MENU_RUN_FRAMES.
#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MenuScreen.h"
#include "PngReader.h"
#include "ShellHarness.h"
#include "core/RM.h"
#include "game/Game.h"
#include "gui/Widget.h"
#include "javax/microedition/rms/RecordStore.h"

namespace {

using namespace shelltest;
using vxtest::MenuScreenGame;

JavaPtr<MenuScreenGame> lastMenuGame;
// The game's y of the tap (at x 240), the view's x 320 - y.
constexpr int32_t MENU_RUN_TAP_Y = 136;

JavaPtr<core::MainThread> makeMenuScreenGame() {
    lastMenuGame = jnew<MenuScreenGame>();
    return JavaPtr<core::MainThread>(lastMenuGame);
}

// A previous run stored these options.
void storeMenuRunOptions(const ShellDirs& dirs, const std::vector<int32_t>& values) {
    setAppPaths(dirs.bundle().c_str(), dirs.documents().c_str());
    javax::microedition::rms::RecordStore::forgetAllStores();
    core::RM::forgetRMS();
    JavaPtr<core::RM::Names> names(new core::RM::Names(1));
    (*names)[0] =
        JavaPtr<java::lang::String>(new java::lang::String(MenuScreenGame::OPTIONS_STORE));
    core::RM::initRMS(names);
    core::RM::Ints ints(new JArray<int32_t>(static_cast<int32_t>(values.size())));
    for (size_t k = 0; k < values.size(); ++k) {
        (*ints)[static_cast<int32_t>(k)] = values[k];
    }
    core::RM::setRMS(0, ints);
    core::RM::saveStore(0);
    ASSERT_EQ(core::RM::getRMSError(), 0);
    core::RM::forgetRMS();
    javax::microedition::rms::RecordStore::forgetAllStores();
}

struct MenuRunResult {
    int status = -1;
    int32_t orientation = -1;
    int32_t width = 0;
    int32_t height = 0;
    int32_t scrollY = 1;
    int32_t visibleTop = 0;
    int32_t visibleBottom = 0;
    int32_t upHeight = 0;
    int32_t rowPitch = 0;
    int32_t rowUnderTap = -1;  // the list row drawn under TAP_Y at the end
    std::vector<std::pair<int32_t, int32_t>> actions;
    std::vector<std::array<int32_t, 3>> touches;
    std::string err;
};

MenuRunResult runMenuGame(const ShellDirs& dirs, const std::string& script) {
    MenuRunResult result;
    core::RM::dropAll();
    gui::Widget::resetScrollIndicators();
    MenuScreenGame::takeActions();
    MenuScreenGame::takeTouches();
    vxtest::writeMenuScreenBundle(vxtest::buildMenuScreenBundle(dirs.bundle() / "sources"),
                                  dirs.bundle());
    game::Game::setFactory(&makeMenuScreenGame);
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = script;
    testing::internal::CaptureStderr();
    result.status = run.run(scenario, dirs);
    result.err = testing::internal::GetCapturedStderr();
    game::Game::setFactory(nullptr);
    if (lastMenuGame != nullptr) {
        result.orientation = lastMenuGame->getLogicalScreenOrientation();
        result.width = lastMenuGame->getScreenWidth();
        result.height = lastMenuGame->getScreenHeight();
        if (lastMenuGame->getGuiRoot() != nullptr) {
            gui::Widget::WidgetRef list =
                lastMenuGame->getGuiRoot()->findFirst(gui::Widget::FLAG_SCROLLABLE);
            result.scrollY = list->getScrollPositionY();
            result.visibleTop = list->getVisibleArea()->top;
            result.visibleBottom = list->getVisibleArea()->bottom;
            result.rowPitch = list->getMinChildHeight() + list->getSpacingY();
            // Rows are drawn moved by the scroll position and the up
            // indicator's height.
            const int32_t y =
                MENU_RUN_TAP_Y - result.scrollY - gui::Widget::getScrollIndicatorUpHeight();
            for (int32_t k = 0; k < list->getNumChildren(); ++k) {
                auto b = list->getChild(k)->getBounds();
                if (b->top <= y && y < b->bottom) {
                    result.rowUnderTap = list->getChild(k)->getMenuItemID();
                }
            }
        }
        result.upHeight = gui::Widget::getScrollIndicatorUpHeight();
    }
    result.actions = MenuScreenGame::takeActions();
    result.touches = MenuScreenGame::takeTouches();
    lastMenuGame = nullptr;
    gui::Widget::resetScrollIndicators();
    core::RM::dropAll();
    return result;
}

// The landscape game pixel (x, y) of a dumped 320 x 480 portrait frame, in
// orientation 1: the game's (x, y) is the view's (319 - y, x).
int32_t menuRunPixel(const std::vector<int32_t>& frame, int x, int y) {
    return frame[x * 320 + (319 - y)] & 0xFFFFFF;
}

std::vector<int32_t> readMenuRunFrame(const std::filesystem::path& file) {
    int w = 0, h = 0;
    std::vector<int32_t> argb;
    EXPECT_TRUE(vxtest::readPng(file.string(), w, h, argb)) << file;
    EXPECT_EQ(w, 320);
    EXPECT_EQ(h, 480);
    return argb;
}

TEST(MenuRun, ADragScrollsTheListAndATapClicksTheRowUnderTheFinger) {
    ShellDirs dirs;
    const std::filesystem::path frames =
        std::getenv("VX_MENU_RUN_FRAMES") ? std::filesystem::path(std::getenv("VX_MENU_RUN_FRAMES"))
                                          : dirs.documents() / "frames";
    std::filesystem::create_directories(frames);
    // View points: the game's (x, y) in orientation 1 is the view's (319 - y, x).
    // A dump line writes the screen as shown: everything waits for the
    // start-up splash to go.
    const std::string script = "4500 dump " + (frames / "before.png").string() +
                               "\n"
                               "4600 touch down 90 240\n"   // game (240, 230)
                               "4650 touch move 100 240\n"  // 10 pixels up: scrolls
                               "4700 touch move 110 240\n"
                               "4750 touch move 120 240\n"
                               "4800 touch up 120 240\n"
                               "7000 dump " +
                               (frames / "scrolled.png").string() +
                               "\n"
                               "7100 touch down 184 240\n"  // game (240, 136)
                               "7150 touch up 184 240\n"
                               "7500 dump " +
                               (frames / "tapped.png").string() +
                               "\n"
                               "7600 terminate\n";
    MenuRunResult r = runMenuGame(dirs, script);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.orientation, 1);
    // The list scrolled up and rests on a whole row.
    ASSERT_GT(r.rowPitch, 0);
    EXPECT_LT(r.scrollY, 0);
    EXPECT_EQ(r.scrollY % r.rowPitch, 0) << r.scrollY;
    // The tap clicked the row drawn under (240, 136).
    const int32_t row = r.rowUnderTap;
    ASSERT_GE(row, 0);
    std::vector<std::pair<int32_t, int32_t>> clicks;
    for (auto a : r.actions) {
        if (a.first == vxtest::MENU_SCREEN_CLICK_ACTION) {
            clicks.push_back(a);
        }
    }
    ASSERT_EQ(clicks.size(), 1u) << r.err;
    EXPECT_EQ(clicks[0].second, row);
    EXPECT_NE(r.err.find("menu screen: action 3 " + std::to_string(row)), std::string::npos);

    const auto before = readMenuRunFrame(frames / "before.png");
    const auto scrolled = readMenuRunFrame(frames / "scrolled.png");
    const auto tapped = readMenuRunFrame(frames / "tapped.png");
    ASSERT_FALSE(before.empty() || scrolled.empty() || tapped.empty());
    // The header in every frame; the up indicator only once scrolled, the
    // down one while rows are left below.
    auto near = [](int32_t got, int32_t want) {
        for (int shift : {16, 8, 0}) {
            if (std::abs((got >> shift & 0xFF) - (want >> shift & 0xFF)) > 3) {
                return false;
            }
        }
        return true;
    };
    const int32_t header = vxtest::MENU_SCREEN_HEADER & 0xFFFFFF;
    const int32_t yellow = 0xFFD020;
    const int32_t background = vxtest::MENU_SCREEN_BACKGROUND & 0xFFFFFF;
    const int upY = r.visibleTop - 6, downY = r.visibleBottom + 6;
    for (const auto* f : {&before, &scrolled, &tapped}) {
        EXPECT_TRUE(near(menuRunPixel(*f, 240, 18), header))
            << std::hex << menuRunPixel(*f, 240, 18);
        EXPECT_TRUE(near(menuRunPixel(*f, 240, downY), yellow))
            << std::hex << menuRunPixel(*f, 240, downY);
    }
    EXPECT_TRUE(near(menuRunPixel(before, 240, upY), background))
        << std::hex << menuRunPixel(before, 240, upY);
    EXPECT_TRUE(near(menuRunPixel(scrolled, 240, upY), yellow))
        << std::hex << menuRunPixel(scrolled, 240, upY);
    // The rows moved up under the finger: the first row's text (white
    // pixels at its left) is gone from its place, and the tap changed
    // nothing on screen.
    int whiteBefore = 0, whiteScrolled = 0;
    for (int y = r.visibleTop + r.upHeight; y < r.visibleTop + r.upHeight + 17; ++y) {
        for (int x = 90; x < 140; ++x) {
            whiteBefore += (menuRunPixel(before, x, y) & 0xFF) > 0xC0;
            whiteScrolled += (menuRunPixel(scrolled, x, y) & 0xFF) > 0xC0;
        }
    }
    EXPECT_GT(whiteBefore, 5);
    EXPECT_NE(whiteBefore, whiteScrolled);
    for (int y = r.visibleTop; y < r.visibleBottom; y += 7) {
        EXPECT_EQ(menuRunPixel(scrolled, 300, y), menuRunPixel(tapped, 300, y)) << y;
    }
}

// Portrait view points (10, 20), (100, 200), (300, 470) as the game sees
// them: turned for the orientation it came up in.
TEST(MenuRun, TheStoredOrientationTurnsTheScreenAndTheTouchesAtLaunch) {
    struct Case {
        std::vector<int32_t> stored;  // empty: a new store
        int32_t orientation;
        std::array<std::array<int32_t, 3>, 3> touches;
        bool logged;
    } cases[] = {
        {{0, 0, 0, 0, 0, 0, 0, 3}, 3, {{{1, 460, 10}, {2, 280, 100}, {3, 10, 300}}}, false},
        {{}, 1, {{{1, 20, 310}, {2, 200, 220}, {3, 470, 20}}}, false},
        {{0, 0, 0, 0, 0, 0, 0, 7}, 1, {{{1, 20, 310}, {2, 200, 220}, {3, 470, 20}}}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        ShellDirs dirs;
        if (!c.stored.empty()) {
            storeMenuRunOptions(dirs, c.stored);
        }
        MenuRunResult r = runMenuGame(dirs,
                                      "1500 touch down 10 20\n"
                                      "1550 touch move 100 200\n"
                                      "1600 touch up 300 470\n"
                                      "2000 terminate\n");
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.orientation, c.orientation);
        EXPECT_EQ(r.width, 480);
        EXPECT_EQ(r.height, 320);
        ASSERT_EQ(r.touches.size(), 3u);
        for (size_t k = 0; k < 3; ++k) {
            EXPECT_EQ(r.touches[k], c.touches[k]) << k;
        }
        EXPECT_EQ(r.err.find("menu: orientation 7 ignored") != std::string::npos, c.logged)
            << r.err;
    }
}

}  // namespace

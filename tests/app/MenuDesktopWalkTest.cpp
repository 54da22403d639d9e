// The menu walk in the desktop window: the taps of the headless walk (splash,
// every main menu entry and back) are pushed as SDL mouse clicks at the same
// view points, turned into the window's pixels, and reach the same menus in
// the same order. It runs on SDL's dummy video driver, and in an X window
// under xvfb-run (SDL_VIDEODRIVER=x11). To keep a picture of the window's
// main menu, name a file in VX_DESKTOP_WALK_SHOT.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "MenuWalk.h"
#include "platform/DesktopFrameSink.h"
#include "platform/Png.h"
#include "platform/QuarterTurn.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;
using shelltest::ShellRun;

// The headless walk whose taps the window replays.
std::vector<TapStep> desktopWalkTaps() {
    ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    EXPECT_EQ(walk.run(dirs,
                       [](Walk& w) {
                           if (!w.passSplash()) {
                               return;
                           }
                           for (int32_t menu : {15, 25, 2, 4, 6, 5, 20}) {
                               if (!w.tapClick(actionWord(ACTION_PUSH, menu), menu, "entry") ||
                                   !w.back(Game3d::MENU_MAIN)) {
                                   return;
                               }
                           }
                       }),
              0);
    return walk.taps();
}

// Replays the taps as mouse clicks on the UI thread, polling the game's menu
// every 40 ms: a tap waits until its menu has been current for a while.
class DesktopReplay {
  public:
    DesktopReplay(platform::Application& app, std::vector<TapStep> taps)
        : app_(app), taps_(std::move(taps)) {}

    void start() { poll(); }
    const std::vector<int32_t>& reached() const { return reached_; }
    bool timedOut() const { return timedOut_; }

  private:
    static constexpr int STEADY_POLLS = 20;  // 0.8 s on one menu
    static constexpr int MAX_POLLS = 1500;

    void poll() {
        auto game = JavaPtr<Game3d>(core::Vantlet::getMainThread());
        const int32_t menu = game == nullptr ? -1 : game->getCurrentMenu();
        steady_ = menu == lastMenu_ ? steady_ + 1 : 0;
        lastMenu_ = menu;
        if (reached_.empty() || reached_.back() != menu) {
            reached_.push_back(menu);
        }
        if (++polls_ > MAX_POLLS) {
            timedOut_ = true;
            app_.requestTermination();
            return;
        }
        if (next_ == taps_.size()) {
            // The window takes most frames itself: try for a while.
            if (steady_ >= STEADY_POLLS && (shot() || steady_ >= 3 * STEADY_POLLS)) {
                app_.requestTermination();
                return;
            }
        } else if (menu == taps_[next_].from && steady_ >= STEADY_POLLS) {
            click(taps_[next_].at);
            ++next_;
            steady_ = 0;
        }
        app_.mainQueue().postAfter(40, [this] { poll(); });
    }

    static void click(platform::Point view) {
        const platform::Point window = platform::QuarterTurn::toWindow(view);
        for (Uint32 type : {Uint32(SDL_MOUSEBUTTONDOWN), Uint32(SDL_MOUSEBUTTONUP)}) {
            SDL_Event event{};
            event.type = type;
            event.button.button = SDL_BUTTON_LEFT;
            event.button.x = int(window.x);
            event.button.y = int(window.y);
            SDL_PushEvent(&event);
        }
    }

    // The window's newest frame with its windows over it, as a PNG; false
    // while no new frame came.
    bool shot() {
        const char* file = std::getenv("VX_DESKTOP_WALK_SHOT");
        if (file == nullptr) {
            return true;
        }
        platform::DesktopFrameSink* sink = app_.desktopFrameSink();
        const uint32_t* frame = sink != nullptr ? sink->takeLatest() : nullptr;
        if (frame == nullptr) {
            return false;
        }
        std::vector<uint32_t> screen(320 * 480);
        app_.composeScreen(frame, screen.data());
        std::string error;
        return platform::Png::write(file, 320, 480, reinterpret_cast<const uint8_t*>(screen.data()),
                                    error);
    }

    platform::Application& app_;
    std::vector<TapStep> taps_;
    size_t next_ = 0;
    int32_t lastMenu_ = -1;
    int steady_ = 0;
    int polls_ = 0;
    bool timedOut_ = false;
    std::vector<int32_t> reached_;
};

TEST(MenuWalk, DesktopWindowReachesTheSameMenusByMouse) {
    const std::vector<TapStep> taps = desktopWalkTaps();
    ASSERT_EQ(taps.size(), 15u);
    std::vector<int32_t> want{taps.front().from};
    for (const TapStep& t : taps) {
        want.push_back(t.to);
    }

    setenv("SDL_VIDEODRIVER", "dummy", 0);  // xvfb-run names x11
    ShellDirs dirs;
    copyGameBundle(dirs);
    game::Game::setFactory(nullptr);
    core::RM::dropAll();
    gui::Widget::resetScrollIndicators();
    std::unique_ptr<DesktopReplay> replay;
    shelltest::Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.backend = platform::Application::BackendKind::Desktop;
    run.afterLaunch = [&](platform::Application& app) {
        replay = std::make_unique<DesktopReplay>(app, taps);
        replay->start();
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    unsetenv("SDL_VIDEODRIVER");
    gui::Widget::resetScrollIndicators();
    ASSERT_NE(replay, nullptr);
    EXPECT_FALSE(replay->timedOut());
    // The menus reached, the splash's two numbers taken as one.
    std::vector<int32_t> reached;
    for (int32_t m : replay->reached()) {
        if (m == Game3d::MENU_SPLASH_LANDSCAPE) {
            m = Game3d::MENU_SPLASH_PORTRAIT;
        }
        if (m >= 0 && (reached.empty() || reached.back() != m)) {
            reached.push_back(m);
        }
    }
    for (int32_t& m : want) {
        if (m == Game3d::MENU_SPLASH_LANDSCAPE) {
            m = Game3d::MENU_SPLASH_PORTRAIT;
        }
    }
    EXPECT_EQ(reached, want);
}

}  // namespace

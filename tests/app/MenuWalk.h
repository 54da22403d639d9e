// A walk through the game's menus by touch, in process on the headless back
// end with the game's own bundle. The walk runs on a thread of its own in
// lock step with the game loop: after each presented frame the loop waits
// while the walk looks at the laid-out screen, so that what it reads is what
// was drawn and the run stays on the virtual clock. A tap finds its widget
// by click action or widget id, turns the widget's centre (as drawn: moved by
// the scrolling of its lists) into portrait view points through the canvas's
// orientation, and delivers press and release through the application on the
// UI thread, as a finger would. Every step is also written as a line of a
// headless script ("touch down X Y", "dump FILE"), so that
// `vaultrix --headless --script` plays the same walk.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "ShellHarness.h"
#include "core/RM.h"
#include "core/Vantlet.h"
#include "game/Game.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "gui/Widget.h"
#include "javax/microedition/rms/RecordStore.h"
#include "localization/Text.h"
#include "platform/Accelerometer.h"
#include "platform/DesktopBackend.h"
#include "platform/HeadlessFrameSink.h"

namespace menuwalk {

// A presented frame's pixel at a point of the landscape game screen
// (orientation 1: the frame is portrait, 0xAABBGGRR, game point (x, y) at
// picture (319 - y, x)), answered as 0xRRGGBB.
inline uint32_t gamePixel(const std::vector<uint32_t>& frame, int32_t x, int32_t y) {
    const uint32_t p = frame[size_t(x) * 320 + size_t(319 - y)];
    return (p & 0xFF) << 16 | (p & 0xFF00) | (p >> 16 & 0xFF);
}

using game3d::Game3d;
using WidgetRef = gui::Widget::WidgetRef;

// Action and condition words as the menus' tables hold them.
constexpr int32_t actionWord(int32_t type, int32_t param = 0) {
    return type | (param << 10);
}
constexpr int32_t ACTION_PUSH = 17;
constexpr int32_t ACTION_POP = 18;
constexpr int32_t ACTION_TOGGLE_OPTION = 23;
constexpr int32_t ACTION_ACKNOWLEDGE = 34;

// Copies the built bundle (its packs) into a test's bundle folder.
inline void copyGameBundle(const shelltest::ShellDirs& dirs) {
    for (const auto& entry : std::filesystem::directory_iterator(VX_BUNDLE_DIR)) {
        if (entry.path().extension() == ".bin") {
            std::filesystem::copy_file(entry.path(), dirs.bundle() / entry.path().filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

// Each run in this process starts as a new process would: the game's own
// factory, no packs, texts (the options' states among them), mirrored stores
// or store objects of an earlier run (another documents folder) left over.
inline void startAsANewProcess() {
    game::Game::setFactory(nullptr);
    core::RM::dropAll();
    gui::Widget::resetScrollIndicators();
    localization::Text::resetForTests(nullptr);
    core::RM::forgetRMS();
    javax::microedition::rms::RecordStore::forgetAllStores();
}

// Checks a screen's laid-out tree (Walk::describe) against its golden,
// tests/app/golden/screens/NAME.txt; VX_UPDATE_SCREEN_GOLDENS=1 rewrites the
// golden after a deliberate change.
inline void expectScreenGolden(const std::string& name, int32_t menu, const std::string& layout) {
    const std::filesystem::path golden =
        std::filesystem::path(VX_GOLDEN_DIR) / "screens" / (name + ".txt");
    const std::string got = "menu " + std::to_string(menu) + "\n" + layout;
    if (std::getenv("VX_UPDATE_SCREEN_GOLDENS") != nullptr) {
        std::filesystem::create_directories(golden.parent_path());
        std::ofstream(golden, std::ios::binary) << got;
    }
    std::ifstream in(golden, std::ios::binary);
    const std::string want((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(got, want) << name;
}

inline std::string javaText(const JavaPtr<java::lang::String>& s) {
    return s == nullptr || s->val() == nullptr ? std::string() : std::string(s->val());
}

// One tap of a walk: where (view points), on which menu, and the menu it led to.
struct TapStep {
    int32_t from;
    platform::Point at;
    int32_t to;
};

class Walk {
  public:
    // Limits: frames to wait for a screen; a step that waits longer fails.
    static constexpr int MAX_WAIT_FRAMES = 600;
    // Frames a new screen is left to settle (its transition lasts 11).
    static constexpr int SETTLE_FRAMES = 14;
    // The launch picture has faded out by then, and the game's splash shows.
    static constexpr int64_t SPLASH_SHOWN_MS = 4500;
    // Frames a whole ride may take (48 ms each), and the screen after it.
    static constexpr int MAX_RIDE_FRAMES = 3000;
    static constexpr int32_t MENU_RESULT = 30;

    // Runs the game with `body` as the walk; answers the run's exit status.
    // `body` returns when the walk is over; the run then terminates unless
    // the walk ended it itself (an exit entry).
    int run(const shelltest::ShellDirs& dirs, std::function<void(Walk&)> body,
            shelltest::ShellRun* shellRun = nullptr) {
        startAsANewProcess();
        shelltest::Scenario scenario;
        shelltest::ShellRun local;
        shelltest::ShellRun& run = shellRun != nullptr ? *shellRun : local;
        run.ownMIDlet = true;
        run.script.clear();
        run.terminateAfterScript = false;
        run.afterLaunch = [this, body](platform::Application& app) {
            app_ = &app;
            app.headlessFrameSink()->setFrameCallback([this](uint64_t) { onFrame(); });
            walker_ = std::thread([this, body] {
                if (waitFrame()) {
                    body(*this);
                }
                finish();
            });
        };
        int status = run.run(scenario, dirs);
        {
            std::lock_guard<std::mutex> guard(lock_);
            ended_ = true;
        }
        changed_.notify_all();
        if (walker_.joinable()) {
            walker_.join();
        }
        app_ = nullptr;
        gui::Widget::resetScrollIndicators();
        return status;
    }

    JavaPtr<Game3d> game() const { return JavaPtr<Game3d>(core::Vantlet::getMainThread()); }
    int32_t menu() const {
        auto g = game();
        return g == nullptr ? -1 : g->getCurrentMenu();
    }
    int64_t nowMs() const { return app_->clock().nowMillis(); }
    const std::string& script() const { return script_; }
    const std::vector<int32_t>& menusSeen() const { return menusSeen_; }
    const std::vector<TapStep>& taps() const { return taps_; }
    bool ended() const { return ended_; }

    // Lets the game run one more frame; false once the run has ended.
    bool frame() {
        std::unique_lock<std::mutex> guard(lock_);
        const uint64_t seen = frameCount_;
        parked_ = false;
        changed_.notify_all();
        changed_.wait(guard, [&] { return ended_ || (parked_ && frameCount_ != seen); });
        return !ended_;
    }
    // Runs `work` on the game loop thread once the frame presented last lets
    // the game go on, before the next frame (where the game itself changes
    // menus: a menu's enter action may load what it draws), then waits for
    // that next frame.
    bool onLoopThread(std::function<void()> work) {
        {
            std::lock_guard<std::mutex> guard(lock_);
            loopWork_ = std::move(work);
        }
        return frame();
    }
    bool frames(int n) {
        for (int i = 0; i < n; ++i) {
            if (!frame()) {
                return false;
            }
        }
        return true;
    }

    // Runs frames until the current menu is `menu` and has settled.
    bool waitMenu(int32_t menu) {
        for (int i = 0; i < MAX_WAIT_FRAMES; ++i) {
            if (this->menu() == menu && game()->getGuiRoot() != nullptr) {
                return frames(SETTLE_FRAMES) && this->menu() == menu;
            }
            if (!frame()) {
                return false;
            }
        }
        ADD_FAILURE() << "menu " << menu << " never came; the menu is " << this->menu();
        return false;
    }

    // The widget of the current screen with this click action, or this id.
    WidgetRef byClick(int32_t action) const {
        auto root = game()->getGuiRoot();
        return root == nullptr ? nullptr : root->findByClickAction(action);
    }
    WidgetRef byId(int32_t id) const {
        auto root = game()->getGuiRoot();
        return root == nullptr ? nullptr : root->findByID(id);
    }

    // The widget's centre in game points, as drawn.
    std::pair<int32_t, int32_t> gamePointOf(const WidgetRef& w) const {
        auto b = w->getBounds();
        int32_t x = (b->left + b->right) / 2;
        int32_t y = (b->top + b->bottom) / 2;
        for (WidgetRef a = w->getParent(); a != nullptr; a = a->getParent()) {
            if (a->isScrollable() && a->getVisibleArea() != nullptr) {
                x += a->getScrollPositionX();
                y += a->getScrollPositionY() + gui::Widget::getScrollIndicatorUpHeight();
            }
        }
        return {x, y};
    }
    // The widget's centre in portrait view points, as drawn.
    platform::Point viewPointOf(const WidgetRef& w) const {
        const auto [x, y] = gamePointOf(w);
        return toView(x, y);
    }
    // The frame presented last (portrait, top row first, 0xAABBGGRR).
    std::vector<uint32_t> lastFrame() const { return app_->headlessFrameSink()->lastFrame(); }

    // A game point in view points, turned as the canvas turns touches back.
    platform::Point toView(int32_t x, int32_t y) const {
        auto g = game();
        const int32_t w = g->getScreenWidth();
        const int32_t h = g->getScreenHeight();
        switch (g->getLogicalScreenOrientation()) {
            case 1:
                return {float(h - y), float(x)};
            case 2:
                return {float(w - x), float(h - y)};
            case 3:
                return {float(y), float(w - x)};
            default:
                return {float(x), float(y)};
        }
    }

    // Presses and releases on the widget; runs frames until the menu is
    // `expectMenu` (the same menu: a few frames for the click to act).
    bool tap(const WidgetRef& w, int32_t expectMenu, const char* what) {
        if (w == nullptr) {
            ADD_FAILURE() << what << ": no such widget on menu " << menu();
            return false;
        }
        const int32_t from = menu();
        platform::Point p = viewPointOf(w);
        touch(platform::TouchPhase::Began, p, "down");
        if (!frames(2)) {
            return false;
        }
        touch(platform::TouchPhase::Ended, p, "up");
        taps_.push_back({from, p, expectMenu});
        if (expectMenu == from) {
            return frames(4) && expectMenuIs(expectMenu, what);
        }
        for (int i = 0; i < MAX_WAIT_FRAMES && menu() == from; ++i) {
            if (!frame()) {
                return false;
            }
        }
        return waitMenu(expectMenu) && expectMenuIs(expectMenu, what);
    }
    // Presses and releases on the widget, and runs frames until another
    // screen is shown (another menu, or the same menu built anew: a second
    // award) and has settled; answers its menu (-1: none came).
    int32_t tapOn(const WidgetRef& w) {
        if (w == nullptr) {
            ADD_FAILURE() << "no such widget on menu " << menu();
            return -1;
        }
        const int32_t from = menu();
        const WidgetRef fromRoot = game()->getGuiRoot();
        const platform::Point p = viewPointOf(w);
        touch(platform::TouchPhase::Began, p, "down");
        if (!frames(2)) {
            return -1;
        }
        touch(platform::TouchPhase::Ended, p, "up");
        for (int i = 0; i < MAX_WAIT_FRAMES && menu() == from && game()->getGuiRoot() == fromRoot;
             ++i) {
            if (!frame()) {
                return -1;
            }
        }
        const int32_t to = menu();
        taps_.push_back({from, p, to});
        const bool moved = to != from || game()->getGuiRoot() != fromRoot;
        return moved && waitMenu(to) ? to : -1;
    }

    // Presses and releases at a game point (a touch button drawn over the
    // menu), then runs `after` frames.
    bool tapAt(int32_t x, int32_t y, int after = 4) {
        const platform::Point p = toView(x, y);
        touch(platform::TouchPhase::Began, p, "down");
        if (!frames(2)) {
            return false;
        }
        touch(platform::TouchPhase::Ended, p, "up");
        return frames(after);
    }

    // A press of the phone's right soft key (the window's Escape) through the
    // application on the UI thread, then `after` frames. A headless script has
    // no keys: the script only notes it.
    bool escapeKey(int after = 8) {
        script_ += "# " + std::to_string(scriptNow()) + " right soft key\n";
        platform::Application* app = app_;
        app->mainQueue().post([app] { app->phoneKey(platform::PhoneKey::RightSoft); });
        return frames(after);
    }

    // A touch `delayMs` from now at a view point, delivered by the UI thread
    // on its own: for windows that stop the game loop while they are open
    // (the playlist editor), where no frame comes to wait for.
    void touchLater(int64_t delayMs, platform::TouchPhase phase, platform::Point p,
                    const char* word) {
        const int px = int(p.x + 0.5f), py = int(p.y + 0.5f);
        script_ += std::to_string(nowMs() + delayMs) + " touch " + word + " " + std::to_string(px) +
                   " " + std::to_string(py) + "\n";
        platform::Application* app = app_;
        app->mainQueue().postAfter(delayMs, [app, phase, px, py] {
            app->touch(phase, platform::Point{float(px), float(py)});
        });
    }

    // A press on the widget that is held (it becomes the selection), and the
    // finger lifted again on it.
    bool press(const WidgetRef& w) {
        if (w == nullptr) {
            ADD_FAILURE() << "press: no widget on menu " << menu();
            return false;
        }
        held_ = viewPointOf(w);
        touch(platform::TouchPhase::Began, held_, "down");
        return frames(2);
    }
    void release() { touch(platform::TouchPhase::Ended, held_, "up"); }

    // One of the window's arrow keys pressed (held until let go) or let go,
    // through the application on the UI thread as the window delivers it,
    // and written into the script as its key event.
    void arrow(platform::PhoneKey key, bool down) {
        const char* name = key == platform::PhoneKey::Left    ? "left"
                           : key == platform::PhoneKey::Right ? "right"
                           : key == platform::PhoneKey::Down  ? "down"
                                                              : "up";
        script_ += std::to_string(scriptNow()) + (down ? " key down " : " key up ") + name + "\n";
        platform::Application* app = app_;
        app->mainQueue().post([app, key, down] {
            if (down) {
                app->phoneKey(key);
            } else {
                app->phoneKeyReleased(key);
            }
        });
    }
    void leanBack(bool held) { arrow(platform::PhoneKey::Left, held); }

    // The phone tilted sideways by a controller's stick pushed dx of the way
    // (-1 left: the bike leaning back under tilt steering; 0: let go), set on
    // the UI thread as the window sets it, and written into the script as its
    // tilt (which the program's run sets the same way).
    void tilt(double dx) {
        double x = 0;
        double y = 0;
        platform::DesktopBackend::tiltForWindowDirection(dx, 0, x, y);
        const platform::Acceleration a = platform::Accelerometer::fromTilt(x, y);
        char line[96];
        std::snprintf(line, sizeof line, " tilt %.9g %.9g %.9g\n", a.x, a.y, a.z);
        script_ += std::to_string(scriptNow()) + line;
        platform::Application* app = app_;
        app->mainQueue().post([app, a] {
            app->accelerometer().setReading(a);
            app->accelerometer().sampleNow();
        });
    }

    // Taps the widget that starts a ride, and holds the left arrow from the
    // ride's first frame on (a key held before it would be let go: the game
    // drops the keys held whenever it builds a screen, the ride's too, and a
    // held key is not pressed again until it is let go).
    bool rideRuns() const {
        auto g = game();
        return g != nullptr && g->getCurrentMenu() == Game3d::MENU_RIDE &&
               g->getState() == Game3d::STATE_RIDE && g->getPlayer() != nullptr;
    }
    bool startRideLeaningBack(const WidgetRef& w) {
        if (w == nullptr) {
            ADD_FAILURE() << "start: no such widget on menu " << menu();
            return false;
        }
        const int32_t from = menu();
        const platform::Point p = viewPointOf(w);
        touch(platform::TouchPhase::Began, p, "down");
        if (!frames(2)) {
            return false;
        }
        touch(platform::TouchPhase::Ended, p, "up");
        taps_.push_back({from, p, Game3d::MENU_RIDE});
        for (int i = 0; i < MAX_WAIT_FRAMES && !rideRuns(); ++i) {
            if (!frame()) {
                return false;
            }
        }
        leanBack(true);
        return waitMenu(Game3d::MENU_RIDE) && expectMenuIs(Game3d::MENU_RIDE, "start");
    }

    // What a player does to beat a ride left alone (which earns no medal):
    // the left arrow held down the start run, a wheelie for its first
    // START_RUN_TICKS ticks, then let go (a walk whose tap lingers on the
    // ride's first frames starts it with startRideLeaningBack). True while
    // the ride goes on.
    static constexpr int32_t START_RUN_TICKS = 25;
    bool leanDownTheStartRun() {
        leanBack(true);
        bool running = true;
        for (int i = 0; running && i < MAX_RIDE_FRAMES && menu() == Game3d::MENU_RIDE; ++i) {
            const Game3d::BikeRef bike = game()->getPlayer();
            if (bike != nullptr && bike->tickCounter >= START_RUN_TICKS) {
                break;
            }
            running = frame();
        }
        leanBack(false);
        return running;
    }

    // Leans down the start run, then lets the ride run to its finish; true
    // once the result screen shows and has settled.
    bool rideToResult() {
        if (!leanDownTheStartRun()) {
            return false;
        }
        for (int i = 0; i < MAX_RIDE_FRAMES && menu() == Game3d::MENU_RIDE; ++i) {
            if (!frame()) {
                return false;
            }
        }
        return waitMenu(MENU_RESULT);
    }

    // Runs frames until the game's splash (menu 0 or 1) is shown, the
    // launch picture faded out and the screen settled.
    bool waitSplash() {
        for (int i = 0; i < MAX_WAIT_FRAMES; ++i) {
            auto g = game();
            if (g != nullptr && g->getState() == Game3d::STATE_SPLASH && menu() >= 0 &&
                menu() <= Game3d::MENU_SPLASH_LANDSCAPE && nowMs() >= SPLASH_SHOWN_MS) {
                return frames(SETTLE_FRAMES);
            }
            if (!frame()) {
                return false;
            }
        }
        ADD_FAILURE() << "no splash";
        return false;
    }
    // The splash confirmed by a tap: the main menu.
    bool passSplash() {
        return waitSplash() &&
               tapClick(actionWord(ACTION_ACKNOWLEDGE), Game3d::MENU_MAIN, "the splash");
    }

    bool tapClick(int32_t action, int32_t expectMenu, const char* what) {
        return tap(byClick(action), expectMenu, what);
    }
    bool back(int32_t expectMenu) { return tapClick(actionWord(ACTION_POP), expectMenu, "back"); }

    // Drags from a widget's centre by dy game pixels (upwards when negative),
    // in steps, then lets the list come to rest.
    bool drag(const WidgetRef& w, int32_t dy) {
        if (w == nullptr) {
            ADD_FAILURE() << "drag: no widget on menu " << menu();
            return false;
        }
        // From the middle of what is shown of it (a scrolled list's rows
        // may lie far outside the screen).
        auto b = w->getVisibleArea() != nullptr ? w->getVisibleArea() : w->getBounds();
        const int32_t x = (b->left + b->right) / 2;
        const int32_t y = (b->top + b->bottom) / 2;
        touch(platform::TouchPhase::Began, toView(x, y), "down");
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            if (!frame()) {
                return false;
            }
            touch(platform::TouchPhase::Moved, toView(x, y + dy * i / steps), "move");
        }
        if (!frame()) {
            return false;
        }
        touch(platform::TouchPhase::Ended, toView(x, y + dy), "up");
        return frames(SETTLE_FRAMES);
    }

    // A horizontal swipe by dx game pixels from a game point, in steps,
    // then a few frames for the screen to follow.
    bool swipe(int32_t x, int32_t y, int32_t dx) {
        touch(platform::TouchPhase::Began, toView(x, y), "down");
        const int steps = 6;
        for (int i = 1; i <= steps; ++i) {
            if (!frame()) {
                return false;
            }
            touch(platform::TouchPhase::Moved, toView(x + dx * i / steps, y), "move");
        }
        if (!frame()) {
            return false;
        }
        touch(platform::TouchPhase::Ended, toView(x + dx, y), "up");
        return frames(SETTLE_FRAMES);
    }

    // The laid-out tree of the current screen, a line per widget (for
    // messages and goldens): widget type (and the root's tree row), bounds,
    // text, image, click action, hidden or disabled.
    std::string describe() const {
        std::string out;
        auto root = game()->getGuiRoot();
        if (root != nullptr) {
            describeWidget(root, 0, out);
        }
        return out;
    }

    // Writes the shown screen, now and in the script, once any fade is over.
    void dump(const std::filesystem::path& file) {
        frames(SETTLE_FRAMES);
        script_ += std::to_string(scriptNow()) + " dump " + file.string() + "\n";
        std::string error;
        platform::Application* app = app_;
        app->headlessFrameSink()->writeLastScreen(
            file.string(),
            [app](const uint32_t* frame, uint32_t* screen) { app->composeScreen(frame, screen); },
            error);
        EXPECT_TRUE(error.empty()) << error;
    }

    void terminate() {
        script_ += std::to_string(nowMs() + 48) + " terminate\n";
        app_->requestTermination();
    }

  private:
    // The walk acts after the frame presented at nowMs() and before the next
    // one runs. The program delivers a script line due at a frame's time
    // before that frame runs, so the line goes a millisecond after the
    // presented frame: the program then delivers it, as the walk did, between
    // that frame and the next (the frame loop sleeps far longer than 1 ms).
    int64_t scriptNow() const { return nowMs() + 1; }

    static void describeWidget(const WidgetRef& w, int depth, std::string& out) {
        auto b = w->getBounds();
        // Only the root's tree row is named: the rows of other nodes move
        // whenever a tree is added to the table.
        out += std::string(size_t(depth) * 2, ' ') + "type " + std::to_string(w->getWidgetType()) +
               (depth == 0 ? " id " + std::to_string(w->getWidgetID()) : std::string()) + " [" +
               std::to_string(b->left) + " " + std::to_string(b->top) + " " +
               std::to_string(b->right) + " " + std::to_string(b->bottom) + "]";
        if (w->getText() >= 0) {
            out += " text " + std::to_string(w->getText());
        }
        if (w->getImage() >= 0) {
            out += " image " + std::to_string(w->getImage());
        }
        if (w->getClickAction() != 0) {
            out += " click " + std::to_string(w->getClickAction() & 0x3FF) + "/" +
                   std::to_string(w->getClickAction() >> 10);
        }
        if (!w->isVisible()) {
            out += " hidden";
        } else if (!w->isEnabled()) {
            out += " disabled";
        }
        out += "\n";
        for (int32_t i = 0; i < w->getNumChildren(); ++i) {
            describeWidget(w->getChild(i), depth + 1, out);
        }
    }

    void touch(platform::TouchPhase phase, platform::Point p, const char* word) {
        const int px = int(p.x + 0.5f), py = int(p.y + 0.5f);
        script_ += std::to_string(scriptNow()) + " touch " + word + " " + std::to_string(px) + " " +
                   std::to_string(py) + "\n";
        platform::Application* app = app_;
        app->mainQueue().post([app, phase, px, py] {
            app->touch(phase, platform::Point{float(px), float(py)});
        });
    }

    bool expectMenuIs(int32_t want, const char* what) {
        const int32_t got = menu();
        EXPECT_EQ(got, want) << what;
        return got == want;
    }

    // Loop thread, after each presented frame: hands the frame to the walk
    // and waits until it lets the game go on.
    void onFrame() {
        std::unique_lock<std::mutex> guard(lock_);
        if (done_) {
            return;
        }
        const int32_t m = menu();
        if (menusSeen_.empty() || menusSeen_.back() != m) {
            menusSeen_.push_back(m);
        }
        ++frameCount_;
        parked_ = true;
        changed_.notify_all();
        changed_.wait(guard, [this] { return !parked_ || done_; });
        if (loopWork_ != nullptr && !done_) {
            std::function<void()> work = std::move(loopWork_);
            loopWork_ = nullptr;
            guard.unlock();
            work();  // the walk waits for the next frame meanwhile
        }
    }

    // The first frame.
    bool waitFrame() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [&] { return ended_ || parked_; });
        return !ended_;
    }

    void finish() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
            parked_ = false;
        }
        changed_.notify_all();
        if (!ended_ && app_ != nullptr) {
            terminate();
        }
    }

    platform::Application* app_ = nullptr;
    platform::Point held_;
    std::thread walker_;
    std::mutex lock_;
    std::condition_variable changed_;
    bool parked_ = false;
    bool done_ = false;
    bool ended_ = false;
    uint64_t frameCount_ = 0;
    std::function<void()> loopWork_;  // to run on the loop thread (onLoopThread)
    std::string script_;
    std::vector<int32_t> menusSeen_;
    std::vector<TapStep> taps_;
};

}  // namespace menuwalk

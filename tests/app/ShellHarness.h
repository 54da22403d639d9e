// Runs the whole shell in the test process: a headless (or dummy-video
// desktop) application with xyzApp as its delegate, and a demo MIDlet made
// through the MIDlet factory. The demo records what reaches it in a journal:
// its life-cycle calls, the canvas's pointer callbacks and showNotify. Its
// first startApp makes a canvas current and starts a small game loop thread
// that ends, like the game's, when destroyApp stops it: it runs the exit work
// and reports the MIDlet destroyed. The loop sleeps out 48 ms frames on the
// game loop's clock, so on the headless clock it paces time as the game
// does. Gates (latches that open once)
// hold the demo at chosen points; nothing sleeps in real time.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "JavaPtr.h"
#include "StubInfo/ProxyMIDlet.h"
#include "core/LoopClock.h"
#include "core/MainThread.h"
#include "java/io/AppPaths.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/String.h"
#include "java/lang/System.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/Displayable.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/midlet/MIDlet.h"
#include "javax/microedition/rms/RecordStore.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "nativewrappers/iphone/ShellClock.h"
#include "nativewrappers/iphone/xyzApp.h"
#include "nativewrappers/iphone/xyzLauncher.h"
#include "platform/Application.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Png.h"

namespace shelltest {

// An ordered record of what happened, from any thread.
class Journal {
  public:
    void add(std::string line) {
        std::lock_guard<std::mutex> guard(lock_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> guard(lock_);
        return lines_;
    }
    // Position of the first line equal to `line`, or -1.
    int indexOf(const std::string& line) const {
        std::lock_guard<std::mutex> guard(lock_);
        auto it = std::find(lines_.begin(), lines_.end(), line);
        return it == lines_.end() ? -1 : int(it - lines_.begin());
    }
    int count(const std::string& line) const {
        std::lock_guard<std::mutex> guard(lock_);
        return int(std::count(lines_.begin(), lines_.end(), line));
    }
    // The lines starting with one of the prefixes, in order.
    std::vector<std::string> only(std::initializer_list<const char*> prefixes) const {
        std::vector<std::string> out;
        for (const std::string& line : lines()) {
            for (const char* prefix : prefixes) {
                if (line.rfind(prefix, 0) == 0) {
                    out.push_back(line);
                    break;
                }
            }
        }
        return out;
    }

  private:
    mutable std::mutex lock_;
    std::vector<std::string> lines_;
};

// A latch that opens once and lets every waiter through from then on.
class Gate {
  public:
    void open() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            open_ = true;
        }
        changed_.notify_all();
    }
    void wait() {
        std::unique_lock<std::mutex> guard(lock_);
        changed_.wait(guard, [this] { return open_; });
    }

  private:
    std::mutex lock_;
    std::condition_variable changed_;
    bool open_ = false;
};

// How the demo behaves in one run, and what it saw.
struct Scenario {
    Journal journal;
    std::atomic<int> midletsAlive{0};
    std::atomic<int> gamesCreated{0};
    std::atomic<bool> startRunning{false};
    platform::Application* application = nullptr;  // during a run

    Gate* startGate = nullptr;  // the first startApp waits here
    bool startThrows = false;   // the first startApp throws
    bool noGame = false;        // startApp makes nothing; destroyApp does nothing
    // On the game loop thread after its first frame, before it runs frames
    // until stopped.
    std::function<void()> loopBody = [] {
        nativewrappers::iphone::IPhoneNativeWrapper::startupFinished();
    };
    // On the game loop thread once stopped, before the MIDlet is reported
    // destroyed (the game's exit: saves, clean-up).
    std::function<void()> onExit;
    // On the calling (UI) thread inside pauseApp.
    std::function<void()> onPause;
    // The demo canvas's paint (default: draws nothing) and an extra step of
    // its pointerPressed (after the journal line).
    std::function<void(javax::microedition::lcdui::Graphics&)> paint;
    std::function<void(int32_t, int32_t)> pressed;
};

inline Scenario* current = nullptr;

class DemoCanvas : public javax::microedition::lcdui::Canvas {
  public:
    void pointerPressed(int32_t x, int32_t y) override {
        note("P", x, y);
        if (current->pressed) {
            current->pressed(x, y);
        }
    }
    void paint(const JavaPtr<javax::microedition::lcdui::Graphics>& g) override {
        if (current->paint && g != nullptr) {
            current->paint(*g);
        }
    }
    void pointerDragged(int32_t x, int32_t y) override { note("D", x, y); }
    void pointerReleased(int32_t x, int32_t y) override { note("R", x, y); }
    void showNotify() override { current->journal.add("show"); }

  private:
    static void note(const char* kind, int32_t x, int32_t y) {
        current->journal.add(std::string(kind) + " " + std::to_string(x) + " " + std::to_string(y));
    }
};

class DemoMIDlet : public javax::microedition::midlet::MIDlet {
  public:
    DemoMIDlet() noexcept { current->midletsAlive.fetch_add(1); }
    ~DemoMIDlet() override { current->midletsAlive.fetch_sub(1); }

    // Deliberately unguarded against concurrent calls: the shell must never
    // make them, and a second game would show in gamesCreated.
    void startApp() override {
        Scenario& s = *current;
        s.journal.add("start");
        if (loop_.joinable() || started_) {
            return;  // a resume: the game keeps running
        }
        started_ = true;
        s.startRunning.store(true);
        struct Ended {
            Scenario& s;
            ~Ended() { s.startRunning.store(false); }
        } ended{s};
        if (s.startGate != nullptr) {
            s.startGate->wait();
        }
        if (s.startThrows) {
            s.journal.add("start throws");
            throw java::lang::IllegalStateException();
        }
        if (s.noGame) {
            return;
        }
        s.gamesCreated.fetch_add(1);
        canvas_ = jnew<DemoCanvas>();
        javax::microedition::lcdui::Display::getDisplay()->setCurrent(
            JavaPtr<javax::microedition::lcdui::Displayable>(canvas_));
        ShellClock::gameLoopWillPace();
        loop_ = std::thread([this] { runLoop(); });
        s.journal.add("started");
    }
    void pauseApp() override {
        current->journal.add("pause");
        if (current->onPause) {
            current->onPause();
        }
    }
    void destroyApp(bool) override {
        Scenario& s = *current;
        s.journal.add(s.startRunning.load() ? "destroy during start" : "destroy");
        if (loop_.joinable()) {
            stop_.store(true);
            loop_.join();
        }
    }
    DemoMIDlet* VELMinvokeconstructor() {
        MIDlet::VELMinvokeconstructor();
        return this;
    }

    static JavaPtr<javax::microedition::midlet::MIDlet> make() { return jnew<DemoMIDlet>(); }

  private:
    void runLoop() {
        Scenario& s = *current;
        core::LoopClock& clock = core::MainThread::clock();
        clock.sleepMillis(FRAME_MS);
        if (s.loopBody) {
            s.loopBody();
        }
        while (!stop_.load()) {
            clock.sleepMillis(FRAME_MS);
        }
        if (s.onExit) {
            s.onExit();
        }
        s.journal.add("loop ended");
        notifyDestroyed();
    }

    static constexpr int64_t FRAME_MS = 48;

    bool started_ = false;
    JavaPtr<DemoCanvas> canvas_;
    std::thread loop_;
    std::atomic<bool> stop_{false};
};

// The PNG the headless sink dumps frame n to in dir.
inline std::filesystem::path dumpedFrame(const std::filesystem::path& dir, uint64_t n) {
    return platform::HeadlessFrameSink::dumpedFramePath(dir.string(), n);
}

// Pixel (x, y) of a dumped frame as the sink stores words, 0xBBGGRR (a test
// failure and 0 when the PNG cannot be read or is smaller).
inline uint32_t dumpedFramePixel(const std::filesystem::path& png, int x, int y) {
    std::string error;
    std::optional<platform::Png::Pixels> pixels = platform::Png::read(png.string(), error);
    if (!pixels || x >= pixels->width || y >= pixels->height) {
        ADD_FAILURE() << png << ": " << error;
        return 0;
    }
    const uint8_t* p = &pixels->rgba[(static_cast<size_t>(y) * pixels->width + x) * 4];
    return uint32_t{p[0]} | uint32_t{p[1]} << 8 | uint32_t{p[2]} << 16;
}

// A bundle and a documents directory for one test, removed afterwards.
class ShellDirs {
  public:
    ShellDirs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-app-XXXXXX").string();
        root_ = mkdtemp(pattern.data());
        std::filesystem::create_directories(bundle());
        std::filesystem::create_directories(documents());
        // A small splash of our own: mid grey.
        std::vector<uint8_t> rgba(32 * 48 * 4, 128);
        std::string error;
        platform::Png::write((bundle() / "Default.png").string(), 32, 48, rgba.data(), error);
    }
    ~ShellDirs() {
        std::error_code ignored;
        std::filesystem::remove_all(root_, ignored);
    }
    std::filesystem::path bundle() const { return root_ / "bundle"; }
    std::filesystem::path documents() const { return root_ / "documents"; }
    // Copies the packs (*.bin) of the built bundle in `built` into bundle();
    // a pack already there is kept.
    void copyPacksFrom(const std::filesystem::path& built) const {
        for (const auto& entry : std::filesystem::directory_iterator(built)) {
            const auto target = bundle() / entry.path().filename();
            if (entry.path().extension() == ".bin" && !std::filesystem::exists(target)) {
                std::filesystem::copy_file(entry.path(), target);
            }
        }
    }

  private:
    std::filesystem::path root_;
};

// The delegate the platform sees: xyzApp, with the test's hooks around its
// events (all on the UI thread).
class HookedDelegate : public platform::ApplicationDelegate {
  public:
    std::function<void(platform::Application&)> afterLaunch;
    std::function<void(platform::Application&)> afterResign;
    std::function<void(platform::Application&)> afterActive;
    std::function<void(platform::Application&)> beforeTerminate;

    explicit HookedDelegate(xyzApp& shell) : shell_(shell) {}

    void applicationDidFinishLaunching(platform::Application& app) override {
        shell_.applicationDidFinishLaunching(app);
        if (afterLaunch)
            afterLaunch(app);
    }
    void applicationWillResignActive(platform::Application& app) override {
        shell_.applicationWillResignActive(app);
        if (afterResign)
            afterResign(app);
    }
    void applicationDidBecomeActive(platform::Application& app) override {
        shell_.applicationDidBecomeActive(app);
        if (afterActive)
            afterActive(app);
    }
    void applicationWillTerminate(platform::Application& app) override {
        if (beforeTerminate)
            beforeTerminate(app);
        shell_.applicationWillTerminate(app);
    }

  private:
    xyzApp& shell_;
};

// One run of the shell with a scenario.
struct ShellRun {
    std::string script;
    bool terminateAfterScript = true;
    // The MIDlet the shell makes by itself (the game's, through game::Game's
    // factory) instead of the demo.
    bool ownMIDlet = false;
    // Headless events on the wall clock instead of the virtual one (the
    // service loop's polls run on the wall clock).
    bool realtime = false;
    platform::Application::BackendKind backend = platform::Application::BackendKind::Headless;
    int windowScale = 2;  // the desktop window's pixels per logical pixel
    std::function<void(platform::Application&)> afterLaunch;
    std::function<void(platform::Application&)> afterResign;
    std::function<void(platform::Application&)> afterActive;
    std::function<void(platform::Application&)> beforeTerminate;
    std::vector<std::string> servicesCalls;  // after the run

    int run(Scenario& scenario, const ShellDirs& dirs) {
        using javax::microedition::lcdui::Display;
        current = &scenario;
        setAppPaths(dirs.bundle().c_str(), dirs.documents().c_str());
        java::lang::System::System_staticInit();
        javax::microedition::rms::RecordStore::forgetAllStores();
        javax::microedition::midlet::MIDlet::clearQuitInvoked();
        javax::microedition::lcdui::Displayable::isInterrupted.store(false);
        Display::getDisplay()->setCurrentNonLCDUI(nullptr);
        ProxyMIDlet::setMIDletFactory(ownMIDlet ? nullptr : &DemoMIDlet::make);

        platform::Application::Options options;
        options.backend = backend;
        options.windowScale = windowScale;
        std::string error;
        auto parsed = platform::HeadlessScript::parse(script, error);
        EXPECT_TRUE(parsed) << error;
        if (parsed) {
            options.script = std::move(*parsed);
        }
        options.terminateAfterScript = terminateAfterScript;
        options.realtime = realtime;
        int status;
        {
            platform::Application application(std::move(options));
            scenario.application = &application;  // before any demo thread runs
            xyzApp shell;
            HookedDelegate delegate(shell);
            delegate.afterLaunch = afterLaunch;
            delegate.afterResign = afterResign;
            delegate.afterActive = afterActive;
            delegate.beforeTerminate = beforeTerminate;
            status = application.run(delegate);
            servicesCalls = application.services().calls();
            scenario.application = nullptr;
        }
        ProxyMIDlet::setMIDletFactory(nullptr);
        return status;
    }
};

}  // namespace shelltest

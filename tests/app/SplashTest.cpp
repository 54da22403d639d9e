// The start-up splash on the headless clock: shown at launch above the game
// view, dismissed no earlier than its delay after the game's start-up ends,
// faded out over 0.5 s and then removed; a clean-up right after a dismissal
// was scheduled leaves nothing behind to fire.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "ShellHarness.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "nativewrappers/iphone/splashView.h"
#include "platform/Log.h"
#include "platform/Png.h"
#include "platform/QuarterTurn.h"
#include "platform/Window.h"

using namespace shelltest;
using nativewrappers::iphone::IPhoneNativeWrapper;

namespace {

struct SplashState {
    bool shown = false;      // in the splash window
    bool finishing = false;  // dismissal begun
    float opacity = -1;
    bool pending = false;  // a delayed dismissal is scheduled
};

// Read on the UI thread.
SplashState splashState(platform::Application& app) {
    SplashState state;
    app.mainQueue().postAndWait([&] {
        if (splash) {
            state.shown = splash->superview() != nullptr;
            state.finishing = splash->isFinishing;
            state.opacity = splash->opacity();
            state.pending = splash->hasPendingDismissal();
        }
    });
    return state;
}

TEST(Splash, StartupFinishedEarlyDismissesAfterDelayThenFadesOut) {
    ShellDirs dirs;
    Scenario scenario;
    std::vector<std::pair<int64_t, SplashState>> seen;
    bool aboveGameView = false;
    scenario.loopBody = [&] {
        platform::Application& app = *scenario.application;
        app.mainQueue().postAndWait([&] {
            const auto& windows = app.windows();
            aboveGameView = windows.size() == 2 && windows.back() == splashWindow &&
                            windows.front().get() == windowHolder;
        });
        platform::Clock& clock = app.clock();
        clock.sleepUntil(500);
        IPhoneNativeWrapper::startupFinished();
        EXPECT_EQ(hookFunction.load(), 0);
        for (int64_t t : {500, 1999, 2000, 2250, 2499, 2500}) {
            clock.sleepUntil(t);
            seen.emplace_back(t, splashState(app));
        }
    };
    ShellRun run;
    run.script = "3000 terminate\n";
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_TRUE(aboveGameView);
    std::vector<std::pair<int64_t, SplashState>> expected = {
        {500, {true, false, 1.0f, true}},    {1999, {true, false, 1.0f, true}},
        {2000, {true, true, 1.0f, false}},   {2250, {true, true, 0.5f, false}},
        {2499, {true, true, 0.002f, false}}, {2500, {false, true, 0.0f, false}},
    };
    ASSERT_EQ(seen.size(), expected.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        SCOPED_TRACE(seen[i].first);
        const SplashState& got = seen[i].second;
        const SplashState& want = expected[i].second;
        EXPECT_EQ(got.shown, want.shown);
        EXPECT_EQ(got.finishing, want.finishing);
        EXPECT_EQ(got.pending, want.pending);
        EXPECT_NEAR(got.opacity, want.opacity, 0.003f);
    }
}

TEST(Splash, StartupFinishedAfterDelayDismissesAtOnce) {
    ShellDirs dirs;
    Scenario scenario;
    SplashState atOnce;
    scenario.loopBody = [&] {
        platform::Application& app = *scenario.application;
        app.clock().sleepUntil(3000);
        IPhoneNativeWrapper::startupFinished();
        atOnce = splashState(app);
    };
    ShellRun run;
    run.script = "5000 terminate\n";
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_TRUE(atOnce.finishing);
    EXPECT_FALSE(atOnce.pending);
}

// The game cleans up right after the dismissal was scheduled: the splash
// and its window go at once and the scheduled dismissal never runs (a
// dismissal on a released splash is what AddressSanitizer would catch).
TEST(Splash, CleanupJustAfterScheduledDismissalReleasesEverything) {
    ShellDirs dirs;
    Scenario scenario;
    bool released = false;
    size_t windowsLeft = 0;
    scenario.loopBody = [&] {
        platform::Application& app = *scenario.application;
        app.clock().sleepUntil(500);
        IPhoneNativeWrapper::startupFinished();
        IPhoneNativeWrapper::cleanup();
        app.clock().sleepUntil(2600);
        app.mainQueue().postAndWait([&] {
            released = splash == nullptr && splashWindow == nullptr;
            windowsLeft = app.windows().size();
        });
    };
    ShellRun run;
    run.script = "3000 terminate\n";
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_TRUE(released);
    EXPECT_EQ(windowsLeft, 1u);
}

// The splash's own rules, on a bare application's queue: a slide moves it
// 320 points left; an unknown animation leaves it up; touches dismiss it only
// when allowed; a second dismissal does not finish twice.
TEST(Splash, AnimationsAndTouchRules) {
    platform::Application app(platform::Application::Options{});
    platform::MainQueue& queue = app.mainQueue();
    auto window = std::make_shared<platform::Window>(app);

    struct Done : splashViewDelegate {
        int calls = 0;
        void splashIsDone() override { ++calls; }
    } done;

    auto slide = std::make_shared<splashView>(queue, nullptr);
    slide->animation = splashView::ANIMATION_SLIDE;
    slide->delegate = &done;
    slide->startSplash(*window);
    slide->dismissSplash();
    queue.clock().advanceTo(250);
    EXPECT_NEAR(slide->translation().x, -160.0f, 0.5f);
    queue.clock().advanceTo(500);
    while (queue.runOneTimerDueBy(500)) {
    }
    EXPECT_EQ(slide->superview(), nullptr);
    EXPECT_EQ(done.calls, 1);
    slide->dismissSplashFinish();  // a second finish releases nothing twice
    EXPECT_EQ(done.calls, 2);

    auto unknown = std::make_shared<splashView>(queue, nullptr);
    unknown->animation = 7;
    unknown->startSplash(*window);
    unknown->dismissSplash();
    EXPECT_TRUE(unknown->isFinishing);
    EXPECT_EQ(unknown->superview(), window.get());

    for (bool allowed : {false, true}) {
        SCOPED_TRACE(allowed);
        auto touched = std::make_shared<splashView>(queue, nullptr);
        touched->touchAllowed = allowed;
        touched->startSplash(*window);
        platform::Point local;
        platform::View* hit = window->hitTest({10, 10}, local);
        EXPECT_EQ(hit == touched.get(), allowed);
        if (hit != nullptr && hit->touchDelegate() != nullptr) {
            hit->touchDelegate()->touchEnded(*hit, local);
        }
        EXPECT_EQ(touched->superview() == nullptr, allowed);
        touched->removeFromSuperview();
    }
}

}  // namespace

#ifdef VX_SPLASH_PNG
// The splash the build drew reads upright in the landscape window: after the
// window's quarter turn, the window's top row is all dusk sky (blue above
// red) and its bottom row all dark ground.
TEST(Splash, BuiltSplashReadsUprightInTheLandscapeWindow) {
    std::string error;
    std::optional<platform::Png::Pixels> png = platform::Png::read(VX_SPLASH_PNG, error);
    ASSERT_TRUE(png) << error;
    ASSERT_EQ(png->width, platform::QuarterTurn::VIEW_WIDTH);
    ASSERT_EQ(png->height, platform::QuarterTurn::VIEW_HEIGHT);
    std::vector<uint32_t> frame(png->rgba.size() / 4);
    std::memcpy(frame.data(), png->rgba.data(), png->rgba.size());
    std::vector<uint32_t> window(frame.size());
    platform::QuarterTurn::turnFrame(frame.data(), window.data());
    auto channel = [](uint32_t pixel, int shift) { return int(pixel >> shift & 0xFF); };
    const int width = platform::QuarterTurn::WINDOW_WIDTH;
    const int bottom = platform::QuarterTurn::WINDOW_HEIGHT - 1;
    for (int x = 0; x < width; ++x) {
        uint32_t top = window[size_t(x)];
        EXPECT_GT(channel(top, 16), channel(top, 0)) << "top row, x " << x;
        uint32_t ground = window[size_t(bottom) * width + x];
        EXPECT_LT(channel(ground, 0) + channel(ground, 8) + channel(ground, 16), 120)
            << "bottom row, x " << x;
    }
}
#endif

// A folder or a FIFO where the splash should be: the launch logs it and goes
// on without a splash (it neither throws nor waits for a writer).
TEST(Splash, FolderOrFifoAsTheSplashIsSkipped) {
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "FIFO" : "folder");
        ShellDirs dirs;
        const std::filesystem::path splashPath = dirs.bundle() / "Default.png";
        std::filesystem::remove(splashPath);
        if (fifo) {
            ASSERT_EQ(mkfifo(splashPath.c_str(), 0600), 0);
        } else {
            std::filesystem::create_directories(splashPath);
        }
        std::vector<std::string> logged;
        platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
        Scenario scenario;
        ShellRun run;
        run.script = "3000 terminate\n";
        EXPECT_EQ(run.run(scenario, dirs), 0);
        platform::Log::setSink(nullptr);
        EXPECT_EQ(std::count(logged.begin(), logged.end(),
                             "image " + splashPath.string() + ": is not a regular file"),
                  1);
        EXPECT_EQ(scenario.journal.count("destroy"), 1);
    }
}

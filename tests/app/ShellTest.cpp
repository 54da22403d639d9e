// The application shell end to end on the headless back end: launch, the
// service loop, the MIDlet life cycle, touches reaching the canvas, the
// native hooks, saves written on the way out, and the desktop back end on
// SDL's dummy video driver.
#include <gtest/gtest.h>

#include <pthread.h>
#include <signal.h>

#include <cstdlib>

#include "ShellHarness.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "platform/View.h"
#include "platform/Window.h"

using namespace shelltest;
using javax::microedition::midlet::MIDlet;
using nativewrappers::iphone::IPhoneNativeWrapper;

namespace {

std::vector<std::string> touchesAndLifeCycle(const Scenario& s) {
    return s.journal.only({"P ", "D ", "R ", "pause", "destroy"});
}

TEST(Shell, LaunchLeavesBlackFrameBufferInputsOnAndServiceThreadRunning) {
    ShellDirs dirs;
    Scenario scenario;
    ShellRun run;
    run.script = "100 terminate\n";
    bool checked = false;
    run.afterLaunch = [&](platform::Application& app) {
        checked = true;
        EXPECT_EQ(outputWidth, 320);
        EXPECT_EQ(outputHeight, 480);
        ASSERT_NE(frameBufferPixels, nullptr);
        int notBlack = 0;
        for (int i = 0; i < 320 * 480; ++i) {
            notBlack += frameBufferPixels[i] != 0xFF000000u;
        }
        EXPECT_EQ(notBlack, 0);
        EXPECT_EQ(sendInputsPlease.load(), 1);
        EXPECT_EQ(in2dmode.load(), 0);
        // The service thread exists and has not ended: it loops until the
        // MIDlet is destroyed.
        EXPECT_EQ(pthread_kill(startapp_thread_id, 0), 0);
        auto master = javax::microedition::lcdui::Display::getMasterGraphics();
        ASSERT_NE(master, nullptr);
        EXPECT_TRUE(master->screen);
        EXPECT_EQ(master->pixels, frameBufferPixels);
        EXPECT_EQ(app.accelerometer().updateIntervalMillis(), 20);
        ASSERT_NE(glViewHolder.load(), nullptr);
        EXPECT_EQ(glViewHolder.load()->superview(), windowHolder);
        EXPECT_TRUE(windowHolder->visible());
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    EXPECT_TRUE(checked);
}

// Touches, resign and active reach the MIDlet and the canvas in order; the
// run ends with the MIDlet destroyed and every thread joined.
TEST(Shell, ScriptedRunReachesCanvasAndDestroysMIDlet) {
    ShellDirs dirs;
    Scenario scenario;
    ShellRun run;
    run.script =
        "3000 touch down 10.9 20.2\n"
        "3050 touch move 30 40\n"
        "3100 touch up 30 40\n"
        "3500 resign\n"
        "3600 touch down 1 1\n"  // not forwarded while inactive
        "3650 touch up 1 1\n"
        "3700 active\n"
        "3800 touch down 5 6\n"
        "3850 touch up 5 6\n"
        "4000 terminate\n";
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(touchesAndLifeCycle(scenario),
              (std::vector<std::string>{"P 10 20", "D 30 40", "R 30 40", "pause", "P 5 6", "R 5 6",
                                        "destroy"}));
    EXPECT_EQ(scenario.gamesCreated.load(), 1);
    EXPECT_EQ(scenario.journal.count("show"), 1);
    EXPECT_EQ(scenario.journal.count("loop ended"), 1);
    EXPECT_TRUE(MIDlet::isQuitInvoked());
    EXPECT_EQ(scenario.midletsAlive.load(), 0);
    EXPECT_EQ(hookFunction.load(), 0);
    EXPECT_TRUE(javax::microedition::lcdui::Displayable::isInterrupted.load());
}

// The phone becomes active right after launch, while the first startApp
// runs; a resume then must not start a second game, and a pause that came
// meanwhile reaches the game once the start is over.
TEST(Shell, LifeCycleDuringFirstStartMakesOneGameAndAppliesPendingPause) {
    ShellDirs dirs;
    Scenario scenario;
    Gate startGate;
    scenario.startGate = &startGate;
    scenario.onPause = [&] { scenario.application->requestTermination(); };
    ShellRun run;
    // Time holds still while the first start runs: these come at once.
    run.script = "0 resign\n0 active\n0 resign\n";
    run.terminateAfterScript = false;
    int resigns = 0;
    run.afterResign = [&](platform::Application&) {
        if (++resigns == 2) {
            EXPECT_FALSE(isFirstStartOver());
            startGate.open();
        }
    };
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(scenario.gamesCreated.load(), 1);
    EXPECT_EQ(scenario.journal.count("start"), 1);
    EXPECT_EQ(scenario.journal.count("pause"), 1);
    EXPECT_LT(scenario.journal.indexOf("started"), scenario.journal.indexOf("pause"));
    EXPECT_EQ(scenario.journal.count("destroy"), 1);
}

TEST(Shell, ResignThenActiveDuringFirstStartLeavesGameRunning) {
    ShellDirs dirs;
    Scenario scenario;
    Gate startGate;
    scenario.startGate = &startGate;
    ShellRun run;
    run.script = "0 resign\n0 active\n2000 terminate\n";
    int actives = 0;
    run.afterActive = [&](platform::Application&) {
        // The first is the one right after launch.
        if (++actives == 2) {
            EXPECT_FALSE(isFirstStartOver());
            startGate.open();
        }
    };
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(scenario.gamesCreated.load(), 1);
    EXPECT_EQ(scenario.journal.count("pause"), 0);
    EXPECT_EQ(scenario.journal.count("destroy"), 1);
}

TEST(Shell, TerminateBeforeFirstStartEndsWaitsForIt) {
    ShellDirs dirs;
    Scenario scenario;
    Gate startGate;
    scenario.startGate = &startGate;
    ShellRun run;
    run.script = "0 terminate\n";
    run.beforeTerminate = [&](platform::Application&) {
        EXPECT_FALSE(isFirstStartOver());
        startGate.open();
    };
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(scenario.journal.count("destroy during start"), 0);
    EXPECT_EQ(scenario.journal.count("destroy"), 1);
    EXPECT_LT(scenario.journal.indexOf("started"), scenario.journal.indexOf("destroy"));
    EXPECT_EQ(scenario.journal.count("loop ended"), 1);
    EXPECT_TRUE(MIDlet::isQuitInvoked());
}

// Without a game loop nothing reports the MIDlet destroyed; the shell must
// still end the service loop instead of joining it for ever.
TEST(Shell, TerminateWithoutGameLoopExitsCleanly) {
    struct Case {
        const char* name;
        bool startThrows;
        bool noGame;
    };
    for (const Case& c : {Case{"no game", false, true}, Case{"start threw", true, false}}) {
        SCOPED_TRACE(c.name);
        ShellDirs dirs;
        Scenario scenario;
        scenario.startThrows = c.startThrows;
        scenario.noGame = c.noGame;
        ShellRun run;
        run.script = "100 resign\n200 active\n300 terminate\n";
        ASSERT_EQ(run.run(scenario, dirs), 0);
        EXPECT_EQ(scenario.gamesCreated.load(), 0);
        EXPECT_EQ(scenario.journal.count("destroy"), 1);
        EXPECT_TRUE(MIDlet::isQuitInvoked());
        EXPECT_EQ(scenario.midletsAlive.load(), 0);
    }
}

// A touch whose end never comes (forwarding stops, the platform cancels it,
// or the application ends under it) is released at its last position before
// the life-cycle call that follows.
TEST(Shell, HeldTouchIsReleasedWhenItsEndCannotCome) {
    struct Case {
        const char* name;
        const char* script;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"resign",
         "3000 touch down 50 60\n3010 touch move 70 80\n3020 resign\n"
         "3030 active\n3040 touch up 70 80\n3100 terminate\n",
         {"P 50 60", "D 70 80", "R 70 80", "pause", "destroy"}},
        {"cancel",
         "3000 touch down 50 60\n3010 touch move 70 80\n3020 touch cancel 70 80\n"
         "3100 terminate\n",
         {"P 50 60", "D 70 80", "R 70 80", "destroy"}},
        {"terminate", "3000 touch down 5 6\n3100 terminate\n", {"P 5 6", "R 5 6", "destroy"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ShellDirs dirs;
        Scenario scenario;
        ShellRun run;
        run.script = c.script;
        ASSERT_EQ(run.run(scenario, dirs), 0);
        EXPECT_EQ(touchesAndLifeCycle(scenario), c.expected);
    }
}

// The game asks for a hook while the UI thread waits for it to end: the
// request returns without running, and the game's exit goes on.
TEST(Shell, HookRequestedDuringTerminationReturns) {
    ShellDirs dirs;
    Scenario scenario;
    scenario.onExit = [&] {
        hookFunction.store(IPhoneNativeWrapper::HOOK_DISMISS_SPLASH);
        objcThreadHook();
        scenario.journal.add("hook returned " + std::to_string(hookFunction.load()));
    };
    ShellRun run;
    run.script = "100 terminate\n";
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(scenario.journal.count("hook returned 0"), 1);
    EXPECT_EQ(scenario.journal.count("loop ended"), 1);
}

// The game's UI-only requests are posted to the UI thread in order; the
// idle timer is left enabled by the clean-up, and platformRequest refuses a
// text that is not a URL.
TEST(Shell, GameRequestsReachPlatformServices) {
    ShellDirs dirs;
    Scenario scenario;
    std::vector<int> answers;
    scenario.loopBody = [&] {
        IPhoneNativeWrapper::disableIdleTimer(true);
        IPhoneNativeWrapper::openAppStore();
        JavaPtr<MIDlet> midlet = ProxyMIDlet::getMIDlet();
        for (const char* text : {"not a url", "", "https://vaultrix.example/news"}) {
            answers.push_back(
                midlet->platformRequest(JavaPtr<java::lang::String>(new java::lang::String(text))));
        }
        IPhoneNativeWrapper::cleanup();
    };
    ShellRun run;
    run.script = "1000 terminate\n";
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(answers, (std::vector<int>{0, 0, 1}));
    std::vector<std::string> expected = {
        "idleTimerDisabled 1", std::string("openURL ") + IPhoneNativeWrapper::STORE_URL,
        "openURL https://vaultrix.example/news", "idleTimerDisabled 0"};
    EXPECT_EQ(run.servicesCalls, expected);
    EXPECT_FALSE(IPhoneNativeWrapper::isPlaylistFunctionalityAvailable());
}

// The game's exit writes a large save while the UI thread waits in
// termination; a fresh run reads every byte back.
TEST(Shell, SaveWrittenDuringExitReadsBackWhole) {
    using javax::microedition::rms::RecordStore;
    ShellDirs dirs;
    constexpr int32_t SAVE_BYTES = 300 * 1024;
    auto name = [] { return JavaPtr<java::lang::String>(new java::lang::String("DEMO_prg")); };
    auto expectedByte = [](int32_t i) { return static_cast<signed char>((i * 131 + 7) >> 3); };
    {
        Scenario scenario;
        scenario.onExit = [&] {
            JavaPtr<JArray<signed char>> data(new JArray<signed char>(SAVE_BYTES));
            for (int32_t i = 0; i < SAVE_BYTES; ++i) {
                (*data)[i] = expectedByte(i);
            }
            JavaPtr<RecordStore> store = RecordStore::openRecordStore(name(), true);
            store->addRecord(data, 0, SAVE_BYTES);
            store->closeRecordStore();
            scenario.journal.add("saved");
        };
        ShellRun run;
        run.script = "500 terminate\n";
        ASSERT_EQ(run.run(scenario, dirs), 0);
        ASSERT_EQ(scenario.journal.count("saved"), 1);
    }
    Scenario scenario;
    int32_t mismatches = -1;
    scenario.loopBody = [&] {
        JavaPtr<RecordStore> store = RecordStore::openRecordStore(name(), false);
        JavaPtr<JArray<signed char>> data = store->getRecord(1);
        store->closeRecordStore();
        mismatches = data->length == SAVE_BYTES ? 0 : SAVE_BYTES;
        for (int32_t i = 0; mismatches == 0 && i < SAVE_BYTES; ++i) {
            mismatches += (*data)[i] != expectedByte(i);
        }
    };
    ShellRun run;
    run.script = "500 terminate\n";
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(mismatches, 0);
}

TEST(Shell, DesktopBackEndRunsOnDummyVideo) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    ShellDirs dirs;
    Scenario scenario;
    scenario.loopBody = [&] { scenario.application->requestTermination(); };
    ShellRun run;
    run.backend = platform::Application::BackendKind::Desktop;
    ASSERT_EQ(run.run(scenario, dirs), 0);
    EXPECT_EQ(scenario.gamesCreated.load(), 1);
    EXPECT_EQ(scenario.journal.count("destroy"), 1);
    EXPECT_EQ(scenario.journal.count("loop ended"), 1);
}

// A game whose exit never ends is cut after the bound: the process leaves at
// once (no static is torn down under the running game thread).
TEST(ShellDeathTest, ExitThatNeverEndsIsCutAfterBound) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            ShellDirs dirs;
            Scenario scenario;
            Gate never;
            scenario.onExit = [&] { never.wait(); };
            setExitBoundMillis(200);
            ShellRun run;
            run.script = "100 terminate\n";
            run.run(scenario, dirs);
            std::exit(0);
        },
        ::testing::ExitedWithCode(1), "did not end within 200 ms");
}

}  // namespace

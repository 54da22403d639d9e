// The game object: the fixed-step ride clock, the top-level states with
// their shell, sound and menu calls, the held recording ride, and the exit
// save of an interrupted ride. The shell is a recorder behind
// core::ShellBridge, the renderer the recording back end, the menus a small
// in-memory set, and the player's bike a double with a scripted rate.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "../framework/FakeLoopClock.h"
#include "../menu/MenuFixture.h"
#include "RecordStoreNames.h"
#include "RecordingBackEnd.h"
#include "RecordingGraphics.h"
#include "core/ShellBridge.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "javax/microedition/rms/RecordStore.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {
namespace {

using game3d::Game3d;

// What the game asked of the shell, in order.
std::vector<std::string>& shellCalls() {
    // The list is a function static, so the capture-free lambdas in recordShell can reach it. It
    // is shared by every test in the program, which is why it is emptied before each use.
    static std::vector<std::string> calls;
    return calls;
}

void recordShell() {
    // Calls left by an earlier test would otherwise show up as calls of this one.
    shellCalls().clear();
    core::ShellBridge::startupFinished = [] { shellCalls().push_back("startupFinished"); };
    core::ShellBridge::disableIdleTimer = [](bool on) {
        // The flag means "disable", so true is logged as "idle off": the device's idle timer is
        // off and the screen may not sleep.
        shellCalls().push_back(on ? "idle off" : "idle on");
    };
}

void releaseShell() {
    // The hooks are static and outlive the fixture. Clearing them keeps a later test's game from
    // writing into this recorder.
    core::ShellBridge::startupFinished = nullptr;
    core::ShellBridge::disableIdleTimer = nullptr;
}

// A bike whose slow-motion rate follows a script, whose physics tick only
// counts, and that stands on the ground at idle.
class ClockBike : public game3d::Bike {
  public:
    VX_CLASS(ClockBike, Bike, "vaultrix.test.ClockBike")
    ClockBike* VELMinvokeconstructor() {
        Bike::VELMinvokeconstructor();
        return this;
    }
    // Stands in for a read that also moves the rate: each call is counted and overwrites
    // bulletTime with the scripted rate. A caller that only wants to look at the rate must read
    // the field, and the sound test relies on telling the two apart.
    int32_t getBulletTime() override {
        ++rateReads;
        bulletTime = rate;
        return rate;
    }
    // The height map is ignored, so a ride can be stepped with no mission or ground loaded, and
    // ticks equals the number of physics steps the game asked for.
    void tick(const HeightMap&) override { ++ticks; }
    bool isRecording() override { return recording; }
    // Keeps the argument as a word, so that a test can tell a recording that was kept from one
    // thrown away, and an empty string means it was never stopped.
    void stopRecording(bool discard) override {
        recording = false;
        stopped = discard ? "discarded" : "kept";
    }
    JavaPtr<JArray<signed char>> getReplay() override { return replay; }
    bool isRearGrounded() override { return true; }
    int32_t getThrottle() override { return 0; }
    bool isCrashed() override { return false; }
    bool queryStateTransition(int32_t) override { return false; }
    // Rides on the spot, short of any finish line, without tricks.
    void getCameraTarget(const Vec& p) override { p->set(0, 0, 0); }
    int32_t getState() override { return STATE_RIDING; }
    int32_t getActiveTrick() override { return -1; }
    bool isPlaybackFinished() override { return false; }
    void handlePhysicsInputDigital(int32_t) override {}
    void handlePhysicsInputAnalogLean(int32_t) override {}
    void setUnlockedTricks(int32_t) override {}

    // The default rate is one clock unit a frame; the clock tests set their own.
    int32_t rate = Game3d::CLOCK_ONE;
    int32_t ticks = 0;
    int32_t rateReads = 0;
    bool recording = false;
    std::string stopped;
    JavaPtr<JArray<signed char>> replay;
};

// Records the saves, the menu pushes and the sounds the states ask for.
class ProbeGame : public Game3d {
  public:
    VX_CLASS(ProbeGame, Game3d, "vaultrix.test.ProbeGame")
    ProbeGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    // The saves, the award check and the sounds are only logged and not passed on, so no state
    // change in these tests writes progress or plays anything.
    void saveProgress() override { log.push_back("saveProgress"); }
    void saveHighscore() override { log.push_back("saveHighscore"); }
    void checkAward() override { log.push_back("checkAward"); }
    void stopSound() override { log.push_back("stopSound"); }
    void pauseSound() override { log.push_back("pauseSound"); }
    void playSound(int32_t id) override { log.push_back("playSound " + std::to_string(id)); }
    // The two menu pushes are logged and then carried out, so getCurrentMenu still gives the real
    // menu. Logging comes first, so whatever the menu logs while it is entered follows its own
    // push line.
    void pushHiddenMenu(int32_t m) override {
        log.push_back("pushHiddenMenu " + std::to_string(m));
        Game3d::pushHiddenMenu(m);
    }
    void pushMenu(int32_t m) override {
        log.push_back("pushMenu " + std::to_string(m));
        Game3d::pushMenu(m);
    }
    // Replaces the second loading phase with a counter. A count above 1 would mean that a state
    // asked for again had loaded twice.
    void initAfterLoading() override { ++loadsAfterSplash; }
    bool evaluateCondition(int32_t condition) override {
        // The test decides when the pack counts as loaded, in place of the real loader.
        if (getCondition(condition) == CONDITION_PACK_LOADED) {
            return packLoaded;
        }
        if (getCondition(condition) == CONDITION_STATE_PROBE) {
            // Logs the state at the moment the menu asks, which shows whether the state change or
            // the menu came first. The answer true keeps the item visible.
            log.push_back("condition in state " + std::to_string(state));
            return true;
        }
        return Game3d::evaluateCondition(condition);
    }
    // A condition no layer answers; the pause menu's item asks it.
    static constexpr int32_t CONDITION_STATE_PROBE = 1000;
    int64_t timerEnd(int32_t i) const { return (*timers)[i]; }
    // Swapping hands over the log and leaves it empty, so each call returns just the lines added
    // since the one before.
    std::vector<std::string> takeLog() {
        std::vector<std::string> out;
        out.swap(log);
        return out;
    }

    std::vector<std::string> log;
    int32_t loadsAfterSplash = 0;
    bool packLoaded = true;
};

// Menus 0, 1 (splash), 3 (main), 5 (holds loading back), 27 (pause: its
// enter action starts the menu music, its item asks a condition that logs the
// state), 30 and 31 (mission over).
nlohmann::json gameMenus() {
    auto plain = [](int number) { return nlohmann::json{{"number", number}, {"root", 0}}; };
    nlohmann::json held = plain(5);
    // The braces make a list of one flag, not a plain string.
    held["flags"] = {"hold-loading"};
    nlohmann::json pause = plain(Game3d::MENU_PAUSE);
    pause["enter"] = "menuMusic 1";
    // The outer braces make the list of items and the inner ones its single object; with one level
    // fewer this would be an object instead of a list.
    pause["items"] = {{{"node", 2}, {"visible-if", ProbeGame::CONDITION_STATE_PROBE}}};
    return {{"types", "types"},
            {"trees", "trees"},
            {"menus", {plain(0), plain(1), plain(3), held, pause, plain(30), plain(31)}}};
}

constexpr int32_t HOLDING_MENU = 5;

class GameObject : public ::testing::Test {
  protected:
    // The menu set and the shell hooks are in place before the game is made. The renderer is
    // assigned directly, so these tests do not go through initialize().
    void SetUp() override {
        vxtest::setUpFramework();
        gui::Widget::resetScrollIndicators();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        loadMenuSet(dir, gameMenus(), menuSetManifest());
        recordShell();
        game = jnew<ProbeGame>();
        game->setViewPort(0, 0, 320, 480);
        backEnd = jnew<testsupport::RecordingBackEnd>();
        game->renderer = backEnd;
        graphics = jnew<RecordingGraphics>();
        game->setTargetGraphics(graphics);
        bike = jnew<ClockBike>();
    }
    void TearDown() override {
        releaseShell();
        // The listener is static and would outlast this test's game, so it is cleared before the
        // game member is destroyed.
        verletphysics3d::VerletSystem3d::setListener(nullptr);
        gui::Widget::resetScrollIndicators();
    }

    // One loop frame: the game draws, then ticks.
    void frame() {
        game->draw(graphics);
        game->tick();
    }
    // The player rides mission 0 in state s.
    void ride(int32_t s) {
        // Writes the fields directly and does not call changeState, so the log and the shell
        // recorder hold nothing from the set-up. The bike is both the player and bike 0.
        game->player = bike;
        (*game->bikes)[0] = bike;
        game->mission = 0;
        game->state = s;
    }

    // Declared first, so it is built before the game and destroyed after it.
    FakeLoopClock clock{1'000'000};
    MenuSourceDir dir;
    JavaPtr<ProbeGame> game;
    JavaPtr<testsupport::RecordingBackEnd> backEnd;
    JavaPtr<RecordingGraphics> graphics;
    JavaPtr<ClockBike> bike;
};

// ---- the ride clock

TEST_F(GameObject, AtNormalSpeedFiveFramesRunOneTickAndTheSixthTwo) {
    ride(Game3d::STATE_RIDE);
    bike->rate = 1228;
    struct Row {
        int32_t accumulatorBeforeSteps;
        int32_t ticks;
    };
    // Each frame adds 1228 and each step takes 1024, so 204 more is left over each time: 204, 408,
    // 612, 816, 1020. The sixth frame starts from 1020, reaches 2248, runs two steps and leaves
    // 200.
    const Row rows[] = {{1228, 1}, {1432, 1}, {1636, 1}, {1840, 1}, {2044, 1}, {2248, 2}};
    for (const Row& row : rows) {
        const int32_t before = bike->ticks;
        game->tick();
        EXPECT_EQ(bike->ticks - before, row.ticks) << "accumulator " << row.accumulatorBeforeSteps;
        // The mask keeps the remainder below 1024, which has to carry into the next frame;
        // dropping it would make the ride run slow.
        EXPECT_EQ(game->timeAccumulator, row.accumulatorBeforeSteps & 1023);
    }
}

TEST_F(GameObject, TheTicksOfARideAreTheWholeSumOfItsRates) {
    ride(Game3d::STATE_RIDE);
    // Slow motion alone: a tick every 13 or 14 frames.
    bike->rate = 76;
    std::vector<int32_t> tickFrames;
    for (int32_t f = 0; f < 200; ++f) {
        const int32_t before = bike->ticks;
        game->tick();
        if (bike->ticks != before) {
            EXPECT_EQ(bike->ticks - before, 1);
            tickFrames.push_back(f);
        }
    }
    // 200 frames at 76 add up to 15200, which is 14 whole steps. The check keeps the gap loop
    // below from passing on an empty list.
    ASSERT_GE(tickFrames.size(), 10u);
    for (size_t k = 1; k < tickFrames.size(); ++k) {
        // 1024 / 76 is about 13.5, so a step falls due after 13 or 14 frames, depending on the
        // remainder carried over.
        const int32_t gap = tickFrames[k] - tickFrames[k - 1];
        EXPECT_TRUE(gap == 13 || gap == 14) << gap;
    }
    // A ride of trick input, tricks and the climb back to normal speed.
    int64_t sum = 200 * 76;
    int32_t rate = 76;
    for (int32_t f = 0; f < 1000; ++f) {
        rate = f % 97 == 0 ? 76 : f % 41 == 0 ? 599 : std::min(rate + 6, 1228);
        bike->rate = rate;
        sum += rate;
        game->tick();
    }
    // The sum starts at the 15200 of the slow frames because neither the tick count nor the
    // accumulator was reset. Steps and remainder together must account for the whole sum, so
    // nothing is lost when the rate jumps.
    EXPECT_EQ(bike->ticks, sum / 1024);
    EXPECT_EQ(game->timeAccumulator, sum % 1024);
}

// ---- states

TEST_F(GameObject, StartAndSplashStatesEnterTheSplashAndStartTheirTimers) {
    // The start state is not one the game stays in: the same call moves on to splash loading and
    // sets timer 0.
    game->changeState(Game3d::STATE_START);
    EXPECT_EQ(game->getState(), Game3d::STATE_SPLASH_LOADING);
    EXPECT_EQ(game->getCurrentMenu(), game->isLandscape() ? 1 : 0);
    EXPECT_EQ(game->timerEnd(0), clock.nowMillis() + 1500);
    EXPECT_EQ(game->playStartTime, clock.nowMillis());

    game->changeState(Game3d::STATE_SPLASH_START);
    EXPECT_EQ(game->getState(), Game3d::STATE_SPLASH);
    EXPECT_EQ(game->timerEnd(1), clock.nowMillis() + 6000);

    // The splash-confirm action's mark ends the splash before timer 1.
    game->tick();
    EXPECT_EQ(game->getState(), Game3d::STATE_SPLASH);
    game->confirmedState = Game3d::STATE_SPLASH;
    game->tick();
    EXPECT_EQ(game->getState(), Game3d::STATE_MENUS);
    EXPECT_EQ(game->getCurrentMenu(), Game3d::MENU_MAIN);
    // Timer 1 is still running, so it was the confirm mark and not the timeout that ended the
    // splash.
    EXPECT_FALSE(game->isTimerElapsed(1));
}

TEST_F(GameObject, StartupFinishedFollowsTheSecondDrawnFrameOnce) {
    game->packLoaded = false;
    game->changeState(Game3d::STATE_START);
    std::vector<int32_t> calledAfterFrame;
    for (int32_t f = 1; f <= 6; ++f) {
        // The pack is held back for four frames and counts as loaded from frame 5, so a call after
        // frame 2 cannot depend on loading being done.
        game->packLoaded = f > 4;
        frame();
        if (!shellCalls().empty()) {
            calledAfterFrame.push_back(f);
            // Emptied after each hit, so a repeated call in a later frame would add a second entry
            // to the list.
            shellCalls().clear();
        }
    }
    EXPECT_EQ(calledAfterFrame, std::vector<int32_t>{2});
    EXPECT_EQ(game->getFrameCount(), 6);
    EXPECT_EQ(game->getState(), Game3d::STATE_SPLASH) << "loaded, then the splash sequence";
    EXPECT_EQ(game->loadsAfterSplash, 1);
}

TEST_F(GameObject, TheIdleTimerIsOffExactlyWhileARideRuns) {
    struct Step {
        int32_t to;
        std::vector<std::string> calls;
    };
    game->state = Game3d::STATE_MENUS;
    // Going from one ride state to the other makes no call, as the timer is already off. Only
    // entering or leaving the pair does.
    const Step steps[] = {{Game3d::STATE_RIDE_STEPPED, {"idle off"}},
                          {Game3d::STATE_RIDE, {}},
                          {Game3d::STATE_PAUSED, {"idle on"}},
                          {Game3d::STATE_RIDE, {"idle off"}},
                          {Game3d::STATE_MISSION_OVER, {"idle on"}}};
    for (const Step& step : steps) {
        shellCalls().clear();
        game->changeState(step.to);
        EXPECT_EQ(shellCalls(), step.calls) << "into " << step.to;
    }
    EXPECT_EQ(game->getState(), Game3d::STATE_MENUS) << "state 12 falls back to the menus";
}

TEST_F(GameObject, AMenuThatHoldsLoadingKeepsTheStartStatesBackAndLoadingRunsOnce) {
    // Set directly, so the loading state is entered without its own menu change, and the holding
    // menu is put up by hand.
    game->state = Game3d::STATE_LOADING_2;
    game->changeMenu(HOLDING_MENU, 0);
    for (int32_t t = 0; t < 3; ++t) {
        game->tick();
    }
    EXPECT_EQ(game->getState(), Game3d::STATE_LOADING_2);
    EXPECT_EQ(game->loadsAfterSplash, 1) << "the second loading phase runs once";
    game->changeMenu(Game3d::MENU_MAIN, 0);
    game->tick();
    EXPECT_EQ(game->getState(), Game3d::STATE_SPLASH) << "asked for again, and let through";
    EXPECT_EQ(game->loadsAfterSplash, 1);

    game->changeMenu(HOLDING_MENU, 0);
    // The same menu is up again, but this time it does not stop the change.
    game->changeState(Game3d::STATE_MENUS);
    EXPECT_EQ(game->getState(), Game3d::STATE_MENUS) << "states from 8 on pass";
}

TEST_F(GameObject, MissionOverSavesAndPushesItsMenusByRideKind) {
    struct Case {
        bool watched;
        std::vector<std::string> log;
    };
    // Order matters in both lists. After an interactive ride the high score is saved, the sound
    // stopped and menu 30 pushed openly; after a watched one both menus are pushed hidden and the
    // award check comes last.
    const Case cases[] = {
        {false, {"saveProgress", "saveHighscore", "stopSound", "pushHiddenMenu 31", "pushMenu 30"}},
        {true, {"saveProgress", "pushHiddenMenu 31", "pushHiddenMenu 30", "checkAward"}}};
    for (const Case& c : cases) {
        game->state = Game3d::STATE_RIDE;
        game->ownReplayMode = c.watched;
        // Drops what the previous case logged.
        game->takeLog();
        game->changeState(Game3d::STATE_MISSION_OVER);
        EXPECT_EQ(game->takeLog(), c.log) << (c.watched ? "watched" : "interactive");
        EXPECT_EQ(game->getState(), Game3d::STATE_MENUS);
    }
}

TEST_F(GameObject, ARecordingRideStepsOnlyUnderThePlayersControl) {
    bike->recording = true;
    for (int32_t s : {Game3d::STATE_PAUSED, Game3d::STATE_MENUS}) {
        ride(s);
        for (int32_t f = 0; f < 20; ++f) {
            game->tick();
        }
        // The count is never reset, so this covers all held frames so far.
        EXPECT_EQ(bike->ticks, 0) << "state " << s;
    }
    ride(Game3d::STATE_RIDE);
    game->tick();
    // Exactly one step: the 40 frames held back above must not be caught up when the ride goes on.
    EXPECT_EQ(bike->ticks, 1);

    // The menu demo, which records nothing, runs under the menus.
    bike->recording = false;
    ride(Game3d::STATE_MENUS);
    for (int32_t f = 0; f < 5; ++f) {
        game->tick();
    }
    // The ride frame left the count at 1, so a larger value proves steps under the menus.
    EXPECT_GT(bike->ticks, 1);
}

TEST_F(GameObject, TheRideSoundReadsTheSlowMotionRateWithoutMovingIt) {
    ride(Game3d::STATE_RIDE);
    // Differs from the scripted rate, so a call of getBulletTime would overwrite it and be
    // noticed.
    bike->bulletTime = 76;
    game->updateSound();
    EXPECT_EQ(bike->bulletTime, 76);
    EXPECT_EQ(bike->rateReads, 0);
    const std::vector<std::string> log = game->takeLog();
    EXPECT_NE(std::find(log.begin(), log.end(), "playSound 7"), log.end())
        << "slow motion is heard";
}

TEST_F(GameObject, APauseAskedForAtExitIsAppliedFirst) {
    ride(Game3d::STATE_RIDE);
    // Only leaves a request; the state and menu change when applyPendingPause runs.
    game->externalPause();
    EXPECT_EQ(game->getState(), Game3d::STATE_RIDE) << "nothing changes off the loop";
    game->applyPendingPause();
    EXPECT_EQ(game->getState(), Game3d::STATE_PAUSED);
    EXPECT_EQ(game->getCurrentMenu(), Game3d::MENU_PAUSE);
}

TEST_F(GameObject, PausingEntersThePausedStateBeforeThePauseMenu) {
    ride(Game3d::STATE_RIDE);
    game->takeLog();
    game->executeAction(Game3d::createAction(Game3d::ACTION_PAUSE, 0));
    EXPECT_EQ(game->getState(), Game3d::STATE_PAUSED);
    EXPECT_EQ(game->getCurrentMenu(), Game3d::MENU_PAUSE);
    // The state's sound pause comes first, so the music the menu starts on
    // entry keeps playing; the menu's conditions see the paused state.
    std::vector<std::string> log = game->takeLog();
    auto at = [&](const std::string& line) { return std::find(log.begin(), log.end(), line); };
    const auto music = std::find_if(log.begin(), log.end(), [](const std::string& line) {
        // Matches the start of the line, so the test does not depend on which sound the menu's
        // music maps to.
        return line.rfind("playSound", 0) == 0;
    });
    // Both searches must succeed before the positions are compared, since a line that was not
    // found gives end(), which orders after every real entry.
    ASSERT_NE(music, log.end()) << "the pause menu's enter action ran";
    ASSERT_NE(at("pauseSound"), log.end());
    EXPECT_LT(at("pauseSound"), music);
    ASSERT_NE(at("condition in state 11"), log.end());
    EXPECT_EQ(at("condition in state 9"), log.end());
}

TEST_F(GameObject, WithoutARendererTheLaunchFailsAndNoFrameDraws) {
    // Static, so the lambda can write it without a capture; cleared because it keeps its value if
    // the test is run again.
    static std::string failure;
    failure.clear();
    core::ShellBridge::startupFailed = [](const char* reason) { failure = reason; };
    // A bootstrap pack that reads (an empty one), so the renderer is what fails.
    testsupport::MemoryBundle::files()["g0.bin"] = {0, 0};
    game->initialize();  // no renderer class is registered here
    // releaseShell does not clear this hook, so it is done here.
    core::ShellBridge::startupFailed = nullptr;
    // SetUp had given the game a renderer, so null shows that the failed launch does not leave the
    // old one in use.
    EXPECT_EQ(game->getRenderer(), nullptr);
    EXPECT_EQ(failure, "the renderer cannot be made");
    EXPECT_FALSE(game->isRunning());
    frame();
    EXPECT_EQ(game->getFrameCount(), 0);
}

// ---- exit

class GameObjectExit : public GameObject {
  protected:
    void SetUp() override {
        GameObject::SetUp();
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-gameexit-XXXXXX");
        // mkdtemp replaces the X's in place, so pattern holds the real directory name afterwards.
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        ::setAppPaths(root.c_str(), root.c_str());
        testsupport::nameRecordStores("VX_exit");
    }
    void TearDown() override {
        // The cached stores are forgotten before their directory is removed, so the next test does
        // not start from this one's data.
        core::RM::forgetRMS();
        javax::microedition::rms::RecordStore::forgetAllStores();
        ::setAppPaths(nullptr, nullptr);
        std::error_code ignored;
        // The error code form reports a failed removal instead of throwing out of TearDown.
        std::filesystem::remove_all(root, ignored);
        GameObject::TearDown();
    }
    // Store 3 as the next launch reads it.
    JavaPtr<JArray<signed char>> storedRide() {
        // Drops what is held in memory first, so the bytes come from what was really written and
        // not from a cache.
        core::RM::forgetRMS();
        javax::microedition::rms::RecordStore::forgetAllStores();
        testsupport::nameRecordStores("VX_exit");
        return core::RM::getRMS(Game3d::STORE_INTERRUPTED_RIDE, false);
    }

    std::filesystem::path root;
};

TEST_F(GameObjectExit, LeavingAnInteractiveRideStoresItsRecordingAndAWatchedOneNothing) {
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(40));
    for (int32_t i = 0; i < 40; ++i) {
        (*bytes)[i] = static_cast<signed char>(i * 3);
    }
    struct Case {
        int32_t state;
        bool watched;
        bool stored;
    };
    const Case cases[] = {{Game3d::STATE_RIDE, false, true},
                          {Game3d::STATE_PAUSED, false, true},
                          {Game3d::STATE_PAUSED, true, false},
                          {Game3d::STATE_MENUS, false, false}};
    for (const Case& c : cases) {
        // Removes the ride stored by the case before, which would otherwise pass for this one's.
        core::RM::deleteRecordStore(Game3d::STORE_INTERRUPTED_RIDE);
        game = jnew<ProbeGame>();
        game->renderer = backEnd;
        bike = jnew<ClockBike>();
        // The bike is recording in every case, so whether a ride is stored depends on the state
        // and on who is riding.
        bike->recording = true;
        bike->replay = bytes;
        ride(c.state);
        game->ownReplayMode = c.watched;
        game->onExitGame();
        JavaPtr<JArray<signed char>> stored = storedRide();
        SCOPED_TRACE("state " + std::to_string(c.state) + (c.watched ? " watched" : ""));
        if (c.stored) {
            EXPECT_EQ(bike->stopped, "kept");
            ASSERT_NE(stored, nullptr);
            ASSERT_EQ(stored->length, 40);
            // The last byte, 117, shows that the recording was stored to its end.
            EXPECT_EQ((*stored)[39], static_cast<signed char>(39 * 3));
        } else {
            // A missing record and an empty one both count as no interrupted ride.
            EXPECT_TRUE(stored == nullptr || stored->length == 0);
        }
    }
}

TEST_F(GameObjectExit, PlayTimeNeverGoesBackWithTheClock) {
    game->playStartTime = clock.nowMillis() + 86'400'000;  // the clock was set back a day
    // The difference is negative here and is held at 0.
    EXPECT_EQ(game->getSecondsPlayed(), 0);
    game->playStartTime = clock.nowMillis() - 3'000'000'000'000LL;
    // 3,000,000,000 seconds is more than an int32_t holds, so the result stops at INT32_MAX and
    // does not wrap to a negative time.
    EXPECT_EQ(game->getSecondsPlayed(), INT32_MAX);
    game->playStartTime = clock.nowMillis() - 90'500;
    // 90.5 seconds: the part second is cut off, not rounded up.
    EXPECT_EQ(game->getSecondsPlayed(), 90);
}

}  // namespace
}  // namespace vx::test

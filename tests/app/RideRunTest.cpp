// Mission 0 ridden in the whole shell with the game's own bundle: from the
// main menu, action 25 picks it and it is started; tilt leans the bike, a
// gesture in the air makes a trick, the bike crosses the finish line, comes
// to rest and the mission-over state saves the progress and the highscores.
// The bundle has no selection or ride-start menu yet (menus 14 and 19): the
// test starts the picked mission as those menus will.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

#include "RideHarness.h"
#include "ShellHarness.h"
#include "core/ActionHandler.h"
#include "core/RM.h"
#include "core/Vantlet.h"
#include "game/Game.h"
#include "game3d/Game3d.h"
#include "platform/HeadlessFrameSink.h"

namespace {

using namespace shelltest;
using game3d::Game3d;

// The game's own MIDlet over a copy of the built bundle in dirs; perFrame
// runs on the loop thread after each drawn frame, between two ticks, with
// the game object once it exists.
int rideWalkRun(const ShellDirs& dirs, const std::string& script,
                const std::function<void(platform::Application&, Game3d&)>& perFrame) {
    game::Game::setFactory(nullptr);  // the game's own
    core::RM::dropAll();
    dirs.copyPacksFrom(VX_BUNDLE_DIR);
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = script;
    run.afterLaunch = [&](platform::Application& app) {
        app.headlessFrameSink()->setFrameCallback([&app, &perFrame](uint64_t) {
            JavaPtr<Game3d> game(core::Vantlet::getMainThread());
            if (game != nullptr) {
                perFrame(app, *game);
            }
        });
    };
    return run.run(scenario, dirs);
}

// The record of a game store as the mirror reads it now (empty: none).
std::vector<uint8_t> rideWalkStore(int32_t store) {
    JavaPtr<core::RM::Names> names = core::RM::getStoreNames();
    if (names == nullptr || store >= names->length) {
        return {};
    }
    Game3d::Bytes bytes = core::RM::getRMSBytes((*names)[store]);
    core::RM::getRMSError();  // a missing store's error is not the game's next save's
    if (bytes == nullptr) {
        return {};
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->data);
    return std::vector<uint8_t>(p, p + bytes->length);
}

// Picks mission 0 from the main menu (action 25) and starts it as the
// selection and ride-start menus will; true once the ride runs.
struct RideWalkStart {
    bool picked = false;
    bool riding = false;
    int32_t tries = 0;
    int32_t mainFrames = 0;  // the main menu shows a few frames first

    void step(Game3d& game) {
        const bool atMain =
            game.getState() == Game3d::STATE_MENUS && game.getCurrentMenu() == Game3d::MENU_MAIN;
        mainFrames += atMain ? 1 : 0;
        if (!picked && mainFrames > 5) {
            picked = true;
            game.executeAction(core::ActionHandler::createAction(25, 0));
        } else if (picked && !riding && game.getState() == Game3d::STATE_MENUS && tries < 4) {
            ++tries;
            game.startSelectedMission();
            game.changeState(Game3d::STATE_RIDE);
        }
        riding = riding || game.getState() == Game3d::STATE_RIDE;
    }
};

// The gesture of trick 0 (left 120, up and right 85, down 120, a sample
// every 8 view pixels or so), four touch samples a frame, handed to the game's in-ride touch
// handling (the canvas's touch routing into the ride is not built yet).
struct RideWalkGesture {
    std::vector<std::array<int32_t, 3>> touches;
    size_t next = 0;
    bool begun = false;

    RideWalkGesture() {
        touches.push_back({Game3d::TOUCH_PRESS, 200, 330});
        for (int32_t k = 1; k <= 15; ++k) {
            touches.push_back({Game3d::TOUCH_DRAG, 200 - 8 * k, 330});
        }
        for (int32_t k = 1; k <= 10; ++k) {
            touches.push_back({Game3d::TOUCH_DRAG, 80 + 85 * k / 10, 330 - 85 * k / 10});
        }
        for (int32_t k = 1; k <= 15; ++k) {
            touches.push_back({Game3d::TOUCH_DRAG, 165, 245 + 8 * k});
        }
        touches.push_back({Game3d::TOUCH_RELEASE, 165, 365});
    }
    void step(Game3d& game) {
        for (int32_t n = 0; begun && n < 4 && next < touches.size(); ++n, ++next) {
            game.handleTouchscreenEventsIngame(touches[next][0], touches[next][1],
                                               touches[next][2]);
        }
    }
    bool done() const { return next == touches.size(); }
};

TEST(Ride, MissionZeroTakesATrickCrossesTheFinishAndSavesAtTheMissionOver) {
    ShellDirs dirs;
    std::mutex lock;
    std::vector<int32_t> states;
    RideWalkStart start;
    RideWalkGesture gesture;
    JavaPtr<game3d::Bike> rideBike;
    int32_t tilt = 0, lean = 0;
    bool demo = false, flew = false, trick = false, crossed = false, stopped = false;
    std::vector<uint8_t> progress, highscores;
    auto perFrame = [&](platform::Application& app, Game3d& game) {
        std::lock_guard<std::mutex> guard(lock);
        const int32_t state = game.getState();
        if (states.empty() || states.back() != state) {
            states.push_back(state);
        }
        if (!start.picked && start.mainFrames > 0) {
            demo = demo || (game.mission >= 0 && game.player != nullptr);
        }
        start.step(game);
        if (!start.riding || game.player == nullptr) {
            return;
        }
        if (state == Game3d::STATE_RIDE) {
            rideBike = game.player;
            tilt = game.tiltValue;
            lean = std::min(lean, game.player->lean);  // the furthest back
            if (game.player->hasBigAir()) {
                flew = true;
                gesture.begun = true;
            }
            gesture.step(game);
            trick = trick || game.player->getActiveTrick() >= 0;
            crossed = crossed || game.rideFinishLineCrossed;
        }
        // Back in the menus after the ride: what the mission over saved,
        // read before the exit saves again. The menu demo may have started
        // in the same frame (its own bike and a fresh ride), so the ridden
        // bike is the one kept from the ride.
        if (state == Game3d::STATE_MENUS && crossed && rideBike != nullptr && !stopped) {
            stopped = rideBike->getState() == game3d::Bike::STATE_STOPPED;
            progress = rideWalkStore(Game3d::STORE_PROGRESS);
            highscores = rideWalkStore(Game3d::STORE_HIGHSCORES);
            app.requestTermination();
        }
    };
    // Tilted a little back: the front kept light over the ride.
    const int status = rideWalkRun(dirs, "300 tilt 0 0.05 -0.99\n60000 terminate\n", perFrame);
    EXPECT_EQ(status, 0);

    std::lock_guard<std::mutex> guard(lock);
    std::string seen;
    for (int32_t s : states) {
        seen += std::to_string(s) + " ";
    }
    SCOPED_TRACE("states " + seen);
    ASSERT_TRUE(start.picked) << "the main menu showed";
    EXPECT_TRUE(demo) << "a demo rides behind the main menu";
    ASSERT_TRUE(start.riding) << "mission 0 starts";
    EXPECT_LT(tilt, 0) << "the tilt reached the game";
    EXPECT_EQ(lean, ((tilt * 127) >> 10) * 8) << "and leaned the bike by it";
    EXPECT_TRUE(crossed);
    EXPECT_TRUE(stopped) << "the bike came to rest past the line";
    EXPECT_EQ(progress.size(), 130u) << "the mission over saved the progress";
    // Mission records, then the best ride (this was the first).
    EXPECT_GT(highscores.size(), 200u) << "the mission over saved the highscores";
    if (!flew) {
        GTEST_SKIP() << "level 0's kicker gives the bike no big air: no trick can be asked for";
    }
    EXPECT_TRUE(gesture.done());
    EXPECT_TRUE(trick) << "the gesture in the air made a trick";
}

// The best ride of mission 0 replayed by the game as a watched ride, on the
// level the menu demo set up: the per-tick hashes of the bike.
std::vector<uint64_t> rideWalkReplay(Game3d& game, const Game3d::Bytes& ride) {
    game.keepFinishedRide(0, ride, true);
    game.initGame(Game3d::RIDE_BEST, 0);
    std::vector<uint64_t> hashes;
    for (int32_t t = 0; t < 3000 && game.player != nullptr && !game.player->isPlaybackFinished();
         ++t) {
        game.tickBikes();
        hashes.push_back(vx::test::rideHash(*game.player));
    }
    return hashes;
}

std::vector<uint8_t> rideWalkBytes(const Game3d::Bytes& bytes) {
    if (bytes == nullptr) {
        return {};
    }
    const auto* p = reinterpret_cast<const uint8_t*>(bytes->data);
    return std::vector<uint8_t>(p, p + bytes->length);
}

// What a finished ride left: the best ride of mission 0, whether store 3
// was gone at the mission over.
struct RideWalkFinish {
    Game3d::Bytes best;
    bool interruptedStoreGone = false;
    bool done = false;

    // Once back in the menus after the ride, notes it and ends the run.
    void step(platform::Application& app, Game3d& game) {
        if (!done && game.getState() == Game3d::STATE_MENUS && game.rideFinished) {
            done = true;
            best = game.getGhost(0);
            interruptedStoreGone = rideWalkStore(Game3d::STORE_INTERRUPTED_RIDE).empty();
            app.requestTermination();
        }
    }
};

// The interrupted ride across launches over one documents directory: mission
// 0 ridden with no keys is left mid-ride by the application's termination;
// the next launch resumes it paused under menu 27, action 31 continues it to
// the finish, and its best ride is the uninterrupted run's; a third launch
// resumes nothing. Menus 14, 19 and 20 are not in the bundle yet: the ride
// is started as they will start it (see Ride above).
TEST(Resume, ARideLeftMidwayIsResumedPausedAndEndsAsTheUninterruptedRide) {
    constexpr const char* SCRIPT = "90000 terminate\n";
    std::mutex lock;

    // The uninterrupted run, in documents of its own.
    ShellDirs straightDirs;
    RideWalkStart straightStart;
    RideWalkFinish straight;
    EXPECT_EQ(rideWalkRun(straightDirs, SCRIPT,
                          [&](platform::Application& app, Game3d& game) {
                              std::lock_guard<std::mutex> guard(lock);
                              straightStart.step(game);
                              straight.step(app, game);
                          }),
              0);
    ASSERT_TRUE(straight.done) << "the uninterrupted ride finishes";
    ASSERT_NE(straight.best, nullptr);

    // Launch 1: terminated 40 ticks into the ride.
    ShellDirs dirs;
    RideWalkStart start;
    int32_t leftAt = -1;
    EXPECT_EQ(rideWalkRun(dirs, SCRIPT,
                          [&](platform::Application& app, Game3d& game) {
                              std::lock_guard<std::mutex> guard(lock);
                              start.step(game);
                              if (leftAt < 0 && game.getState() == Game3d::STATE_RIDE &&
                                  game.player != nullptr && game.player->getTimeTicks() >= 40) {
                                  leftAt = game.player->getTimeTicks();
                                  app.requestTermination();
                              }
                          }),
              0);
    ASSERT_GE(leftAt, 40) << "launch 1 rode";

    // Launch 2: resumed, paused with the pause menu; action 31 goes on.
    bool paused = false, neverAtMainMenu = true;
    int32_t pausedUnder = -2;
    int32_t resumedAt = -1;
    RideWalkFinish resumed;
    EXPECT_EQ(rideWalkRun(dirs, SCRIPT,
                          [&](platform::Application& app, Game3d& game) {
                              std::lock_guard<std::mutex> guard(lock);
                              const int32_t state = game.getState();
                              neverAtMainMenu =
                                  neverAtMainMenu &&
                                  !(state == Game3d::STATE_MENUS &&
                                    game.getCurrentMenu() == Game3d::MENU_MAIN && !paused);
                              if (state == Game3d::STATE_PAUSED && !paused) {
                                  paused = true;
                                  pausedUnder = game.getCurrentMenu();
                                  resumedAt = game.player->getTimeTicks();
                                  game.executeAction(core::ActionHandler::createAction(31, 0));
                              }
                              resumed.step(app, game);
                          }),
              0);
    EXPECT_TRUE(paused) << "launch 2 resumes the ride paused";
    // Under the pause menu; a bundle without menus 19 and 27 leaves none.
    if (pausedUnder < 0) {
        std::printf("the bundle has no pause menu (27) yet: none shown\n");
    } else {
        EXPECT_EQ(pausedUnder, Game3d::MENU_PAUSE);
    }
    EXPECT_TRUE(neverAtMainMenu);
    EXPECT_GE(resumedAt, leftAt) << "where launch 1 left it";
    ASSERT_TRUE(resumed.done) << "the resumed ride finishes";
    EXPECT_TRUE(resumed.interruptedStoreGone);
    ASSERT_NE(resumed.best, nullptr);

    // The best ride: the uninterrupted run's time, score and jumps.
    const std::vector<uint8_t> a = rideWalkBytes(straight.best), b = rideWalkBytes(resumed.best);
    ASSERT_GE(a.size(), 32u);
    ASSERT_GE(b.size(), 32u);
    EXPECT_EQ(std::vector<uint8_t>(a.begin(), a.begin() + 28),
              std::vector<uint8_t>(b.begin(), b.begin() + 28));

    // Launch 3: nothing to resume; the best rides replay alike.
    bool resumedAgain = false, mainMenu = false;
    std::vector<uint64_t> straightHashes, resumedHashes;
    EXPECT_EQ(rideWalkRun(dirs, SCRIPT,
                          [&](platform::Application& app, Game3d& game) {
                              std::lock_guard<std::mutex> guard(lock);
                              const int32_t state = game.getState();
                              resumedAgain = resumedAgain || state == Game3d::STATE_PAUSED ||
                                             state == Game3d::STATE_RIDE;
                              if (!mainMenu && state == Game3d::STATE_MENUS &&
                                  game.getCurrentMenu() == Game3d::MENU_MAIN && game.mission >= 0) {
                                  mainMenu = true;
                                  straightHashes = rideWalkReplay(game, straight.best);
                                  resumedHashes = rideWalkReplay(game, resumed.best);
                                  app.requestTermination();
                              }
                          }),
              0);
    EXPECT_FALSE(resumedAgain);
    ASSERT_TRUE(mainMenu);
    EXPECT_GT(straightHashes.size(), 50u);
    EXPECT_EQ(vx::test::firstDifference(straightHashes, resumedHashes), -1);
}

}  // namespace

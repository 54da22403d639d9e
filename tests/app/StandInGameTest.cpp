// The stand-in game on the real launch path (the shell's own MIDlet, the
// game loop, the game canvas, the GL view): scripted touches reach it as
// queued events turned to its screen orientation, two runs of one script hand
// it every event in the same loop frame, and each frame it presents its own
// clear colour.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <memory>
#include <vector>

#include "ShellHarness.h"
#include "StandInGame.h"
#include "core/RM.h"
#include "game/Game.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "platform/HeadlessFrameSink.h"

namespace {

using game::StandInGame;
using namespace shelltest;

constexpr int32_t PRESS = core::GCanvas::TOUCH_PRESS;
constexpr int32_t DRAG = core::GCanvas::TOUCH_DRAG;
constexpr int32_t RELEASE = core::GCanvas::TOUCH_RELEASE;

std::atomic<int32_t> orientation{1};
JavaPtr<StandInGame> lastGame;

JavaPtr<core::MainThread> makeGame() {
    lastGame = jnew<StandInGame>(orientation.load());
    return JavaPtr<core::MainThread>(lastGame);
}

struct GameRun {
    std::vector<StandInGame::Touch> touches;
    int32_t pausesRun = 0;
    // Every presented frame, checked as it is presented: the frame count,
    // and the frames whose sample pixels were not that frame's colour.
    std::atomic<uint64_t> framesPresented{0};
    std::atomic<uint64_t> framesInAnotherColour{0};
    // Frames black at every sample pixel, and whether the first was one.
    std::atomic<uint64_t> blackFrames{0};
    std::atomic<bool> firstFrameBlack{false};
    bool throughRenderer = false;
};

// One headless run of the whole shell with the stand-in game in the given
// orientation; the script ends it. With the game's bundle the renderer draws
// the frames, without it the stand-in clears through the GL binding.
void runGame(GameRun& result, int32_t screenOrientation, const std::string& script,
             bool withBundle = true) {
    orientation.store(screenOrientation);
    game::Game::setFactory(&makeGame);
    ShellDirs dirs;
    core::RM::dropAll();  // each run reads its own bundle
    if (withBundle) {
        // The pack and the files it places beside it (meshes, textures).
        dirs.copyPacksFrom(VX_BUNDLE_DIR);
    }
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = script;
    run.afterLaunch = [&](platform::Application& app) {
        platform::HeadlessFrameSink* sink = app.headlessFrameSink();
        // Runs on the presenting thread: no other frame comes meanwhile.
        // The renderer draws the showcase, whose orbiting camera changes the
        // picture every frame: a frame the same as the last at all the sample
        // pixels is stuck. Without it each frame is its own clear colour.
        auto last = std::make_shared<std::vector<uint32_t>>();
        sink->setFrameCallback([sink, &result, last](uint64_t count) {
            result.framesPresented.store(count);
            const bool showcase = lastGame != nullptr && lastGame->drawsThroughRenderer();
            const uint32_t colour = StandInGame::shownColourOfFrame(int32_t(count), false);
            // A grid of samples 16 pixels apart over the 320 x 480 frame.
            std::vector<uint32_t> samples;
            for (int32_t y = 0; y < 480; y += 16) {
                for (int32_t x = 0; x < 320; x += 16) {
                    samples.push_back(sink->pixel(x, y).value_or(0));
                }
            }
            samples.push_back(sink->pixel(319, 479).value_or(0));
            const bool black = std::all_of(samples.begin(), samples.end(),
                                           [](uint32_t p) { return p == 0xFF000000u; });
            if (black) {
                result.blackFrames.fetch_add(1);
                result.firstFrameBlack.store(result.firstFrameBlack.load() || count == 1);
            }
            // The black first frame comes before the stand-in knows it draws
            // through the renderer; it is counted apart.
            const bool renderersFirst = count == 1 && black;
            const bool stuck =
                showcase
                    ? samples == *last
                    : !renderersFirst && std::any_of(samples.begin(), samples.end(),
                                                     [colour](uint32_t p) { return p != colour; });
            *last = samples;
            if (stuck) {
                result.framesInAnotherColour.fetch_add(1);
            }
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    game::Game::setFactory(nullptr);
    if (lastGame != nullptr) {
        result.throughRenderer = lastGame->drawsThroughRenderer();
        result.touches = lastGame->getTouches();
        result.pausesRun = lastGame->getPausesRun();
    }
    lastGame = nullptr;
}

const char* const GESTURE =
    "500 touch down 10 20\n"
    "560 touch move 100 200\n"
    "620 touch up 300 470\n"
    "2000 terminate\n";

// With cooperative threads the game loop runs on the service thread, and
// with threaded inputs that thread also delivers the touches: the loop must
// hand the thread back every frame for the touches to arrive.
TEST(StandInGame, TheGameLoopRunsCooperativelyBesideTheServiceLoop) {
    using javax::microedition::lcdui::DisplayModes;
    DisplayModes::usesUserThreading = true;
    DisplayModes::threadedInputs = true;
    GameRun run;
    runGame(run, 0, GESTURE, false);
    DisplayModes::restoreDefaults();
    EXPECT_GT(run.framesPresented.load(), 20u);
    EXPECT_EQ(run.framesInAnotherColour.load(), 0u);
    ASSERT_EQ(run.touches.size(), 3u);
    EXPECT_EQ(run.touches[2].type, RELEASE);
    EXPECT_EQ(run.touches[2].x, 300);
}

// Portrait view points (10, 20), (100, 200), (300, 470) on a 320 x 480
// screen, as the game sees them in each orientation.
TEST(StandInGame, ScriptedTouchesArriveTurnedToEachOrientation) {
    struct Case {
        int32_t orientation;
        int32_t xy[3][2];
    };
    const Case cases[] = {
        {0, {{10, 20}, {100, 200}, {300, 470}}},
        {1, {{20, 310}, {200, 220}, {470, 20}}},
        {2, {{310, 460}, {220, 280}, {20, 10}}},
        {3, {{460, 10}, {280, 100}, {10, 300}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.orientation);
        GameRun run;
        runGame(run, c.orientation, GESTURE);
        ASSERT_EQ(run.touches.size(), 3u);
        const int32_t types[] = {PRESS, DRAG, RELEASE};
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(run.touches[i].type, types[i]);
            EXPECT_EQ(run.touches[i].x, c.xy[i][0]) << i;
            EXPECT_EQ(run.touches[i].y, c.xy[i][1]) << i;
        }
        // 60 ms apart with 48 ms frames: each in a later frame.
        EXPECT_LT(run.touches[0].frame, run.touches[1].frame);
        EXPECT_LT(run.touches[1].frame, run.touches[2].frame);
    }
}

// Two runs of one script: every event reaches the game in the same loop
// frame, and a frame dumped at a scripted time is the same frame. (How many
// frames run while the application ends is not part of the script.)
TEST(StandInGame, TwoRunsOfOneScriptDeliverEachEventInTheSameFrame) {
    ShellDirs files;
    auto dumpOf = [&](int n) { return (files.documents() / ("run" + std::to_string(n) + ".png")); };
    auto script = [&](int n) {
        return "300 touch down 160 240\n"
               "301 touch move 170 240\n"
               "348 touch move 180 240\n"
               "444 touch up 200 250\n"
               "700 touch down 5 5\n"
               "700 touch up 5 5\n"
               "1000 resign\n"
               "1500 active\n"
               "1600 touch down 50 60\n"
               "1650 touch up 50 60\n"
               "2900 dump " +
               dumpOf(n).string() +
               "\n"
               "3000 terminate\n";
    };
    GameRun first;
    GameRun second;
    runGame(first, 1, script(1));
    runGame(second, 1, script(2));
    ASSERT_EQ(first.touches.size(), 8u) << "the loop runs on after a pause";
    EXPECT_EQ(first.pausesRun, 1);
    EXPECT_EQ(first.touches, second.touches);
    std::string error;
    auto one = platform::Png::read(dumpOf(1).string(), error);
    auto two = platform::Png::read(dumpOf(2).string(), error);
    ASSERT_TRUE(one && two) << error;
    EXPECT_EQ(one->rgba, two->rgba);
}

// Each presented frame is its own: the renderer's showcase differs from the
// frame before it at the sample pixels (the camera orbits); without the
// bundle the frame is wholly the stand-in's clear colour for its number,
// cleared through the GL binding. Clear colours change from frame to frame.
// With the renderer, making its 2D graphics presents exactly one black
// frame, the first.
TEST(StandInGame, EachFramePresentsItsOwnClearColour) {
    for (bool withBundle : {true, false}) {
        SCOPED_TRACE(withBundle);
        GameRun run;
        runGame(run, 1, "1000 terminate\n", withBundle);
        EXPECT_EQ(run.throughRenderer, withBundle);
        EXPECT_GT(run.framesPresented.load(), 10u);
        EXPECT_EQ(run.framesInAnotherColour.load(), 0u);
        EXPECT_EQ(run.blackFrames.load(), withBundle ? 1u : 0u);
        EXPECT_EQ(run.firstFrameBlack.load(), withBundle);
    }
    for (int32_t n = 1; n < 256; ++n) {
        ASSERT_NE(StandInGame::shownColourOfFrame(n, true),
                  StandInGame::shownColourOfFrame(n + 1, true));
    }
    EXPECT_EQ(StandInGame::shownColourOfFrame(3, true), 0xFFF86F6Fu) << "249 reads 248";
}

}  // namespace

// Mission 0 ridden in the whole shell with the game's own bundle: from the
// main menu, action 25 picks it and it is started; the bike rides over the
// kicker on its own and crosses the finish line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <vector>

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

TEST(Ride, MissionZeroStartsFromTheMainMenuAndRidesOverTheFinishLine) {
    game::Game::setFactory(nullptr);  // the game's own
    ShellDirs dirs;
    core::RM::dropAll();
    for (const auto& entry : std::filesystem::directory_iterator(VX_BUNDLE_DIR)) {
        if (entry.path().extension() == ".bin") {
            std::filesystem::copy_file(entry.path(), dirs.bundle() / entry.path().filename());
        }
    }
    std::mutex lock;
    std::vector<int32_t> states;
    bool started = false, crossed = false;
    int32_t startTries = 0;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = "40000 terminate\n";
    run.afterLaunch = [&](platform::Application& app) {
        // Frames are presented at the end of the game's drawing, on the loop
        // thread: the actions run there, between two ticks.
        app.headlessFrameSink()->setFrameCallback([&](uint64_t) {
            JavaPtr<Game3d> game(core::Vantlet::getMainThread());
            if (game == nullptr) {
                return;
            }
            std::lock_guard<std::mutex> guard(lock);
            const int32_t state = game->getState();
            if (states.empty() || states.back() != state) {
                states.push_back(state);
            }
            crossed = crossed || game->rideFinishLineCrossed;
            if (!started && state == Game3d::STATE_MENUS &&
                game->getCurrentMenu() == Game3d::MENU_MAIN) {
                started = true;
                game->executeAction(core::ActionHandler::createAction(25, 0));
            } else if (started && state == Game3d::STATE_MENUS && startTries < 4) {
                // The bundle has no selection or ride-start menu yet: action
                // 25 picked mission 0; start it as those menus would.
                ++startTries;
                game->startSelectedMission();
                game->changeState(Game3d::STATE_RIDE);
            }
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);

    std::lock_guard<std::mutex> guard(lock);
    std::string seen;
    for (int32_t s : states) {
        seen += std::to_string(s) + " ";
    }
    SCOPED_TRACE("states " + seen);
    ASSERT_TRUE(started) << "the main menu showed";
    const auto ride = std::find(states.begin(), states.end(), Game3d::STATE_RIDE);
    ASSERT_NE(ride, states.end()) << "mission 0 starts";
    EXPECT_TRUE(crossed);
}

}  // namespace

// The headless demo scripts/play runs without a display
// (scripts/play-demo.script), played in process with the game's own bundle
// from empty saves: it leads a new player from the splash through the menus
// to a ride, rides it with a trick to the result and its awards, and ends on
// the main menu. The frames record the menus shown, in order.
#include <gtest/gtest.h>

#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <vector>

#include "MenuWalk.h"

namespace {

using game3d::Game3d;

constexpr int32_t DEMO_MENU_STAGES = 15;
constexpr int32_t DEMO_MENU_STAGE = 16;
constexpr int32_t DEMO_MENU_BRIEFING = 14;
constexpr int32_t DEMO_MENU_RESULT = 30;
constexpr int32_t DEMO_MENU_ACHIEVEMENT = 12;

TEST(PlayDemo, ANewPlayerRidesFromTheSplashToTheResultAndEndsOnTheMainMenu) {
    std::ifstream in(VX_PLAY_DEMO_SCRIPT, std::ios::binary);
    std::stringstream script;
    script << in.rdbuf();
    ASSERT_FALSE(script.str().empty());

    shelltest::ShellDirs dirs;
    menuwalk::copyGameBundle(dirs);
    menuwalk::startAsANewProcess();

    std::mutex lock;
    std::vector<int32_t> menus;  // each menu once where it begins
    bool tricked = false;        // the player's bike was in its trick state
    shelltest::Scenario scenario;
    shelltest::ShellRun run;
    run.ownMIDlet = true;
    run.script = script.str();
    run.afterLaunch = [&](platform::Application& app) {
        app.headlessFrameSink()->setFrameCallback([&](uint64_t) {
            auto game = JavaPtr<Game3d>(core::Vantlet::getMainThread());
            const int32_t menu = game == nullptr ? -1 : game->getCurrentMenu();
            std::lock_guard<std::mutex> guard(lock);
            tricked = tricked || (game != nullptr && game->player != nullptr &&
                                  game->player->getState() == game3d::Bike::STATE_TRICK);
            if (menus.empty() || menus.back() != menu) {
                menus.push_back(menu);
            }
        });
    };
    ASSERT_EQ(run.run(scenario, dirs), 0);

    std::lock_guard<std::mutex> guard(lock);
    std::string seen;
    for (int32_t m : menus) {
        seen += std::to_string(m) + " ";
    }
    // The screens in this order (others, such as transitions, between).
    const std::vector<int32_t> path = {Game3d::MENU_MAIN,
                                       DEMO_MENU_STAGES,
                                       DEMO_MENU_STAGE,
                                       Game3d::MENU_CHARACTER_SELECTION,
                                       DEMO_MENU_BRIEFING,
                                       Game3d::MENU_RIDE,
                                       DEMO_MENU_RESULT,
                                       DEMO_MENU_ACHIEVEMENT,
                                       Game3d::MENU_MISSION_OVER_BASE,
                                       Game3d::MENU_MAIN};
    size_t at = 0;
    for (int32_t m : menus) {
        if (at < path.size() && m == path[at]) {
            ++at;
        }
    }
    EXPECT_EQ(at, path.size()) << "menus seen: " << seen;
    EXPECT_EQ(menus.back(), Game3d::MENU_MAIN) << "menus seen: " << seen;
    EXPECT_TRUE(tricked) << "the gesture in the air is a trick";
}

}  // namespace

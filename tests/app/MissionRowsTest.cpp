// The stage menus as the game builds them from its own bundle, each opened in
// turn on the game loop: every mission row names what the mission asks, in
// the words the briefing uses (a qualifier and a race are against the clock,
// a score run counts points, the jumps name their goal), and the trick
// school by the name its intro and result call it, never a blank row or
// another kind's name.
#include <gtest/gtest.h>

#include <map>
#include <mutex>
#include <string>

#include "MenuWalk.h"
#include "core/ActionHandler.h"
#include "core/Vantlet.h"
#include "gui/Widget.h"
#include "localization/Text.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;

constexpr int32_t ROWS_FIRST_STAGE_MENU = 16;
constexpr int32_t ROWS_STAGE_MENUS = 3;
constexpr int32_t ROWS_ACTION_START_MISSION = 25;
constexpr int32_t ROWS_MISSIONS = 7;
constexpr int ROWS_SETTLE_FRAMES = 14;

TEST(MissionRows, EveryStageMenuNamesWhatItsMissionsAsk) {
    game::Game::setFactory(nullptr);  // the game's own
    core::RM::dropAll();
    localization::Text::resetForTests(nullptr);
    ShellDirs dirs;
    copyGameBundle(dirs);
    std::mutex lock;
    std::map<int32_t, std::string> rowTexts;  // by mission
    int32_t opened = 0;                       // stage menus pushed so far
    int settled = 0;
    shelltest::Scenario scenario;
    shelltest::ShellRun run;
    run.ownMIDlet = true;
    run.script = "60000 terminate\n";
    run.afterLaunch = [&](platform::Application& app) {
        app.headlessFrameSink()->setFrameCallback([&](uint64_t) {
            JavaPtr<Game3d> game(core::Vantlet::getMainThread());
            if (game == nullptr || game->getState() != Game3d::STATE_MENUS) {
                return;
            }
            std::lock_guard<std::mutex> guard(lock);
            const int32_t menu = game->getCurrentMenu();
            if (opened > ROWS_STAGE_MENUS || (opened == 0 && menu != Game3d::MENU_MAIN)) {
                return;
            }
            if (opened > 0) {
                if (menu != ROWS_FIRST_STAGE_MENU + opened - 1 || game->getGuiRoot() == nullptr) {
                    settled = 0;
                    return;
                }
                if (++settled <= ROWS_SETTLE_FRAMES) {
                    return;
                }
                settled = 0;
                for (int32_t m = 0; m < ROWS_MISSIONS; ++m) {
                    auto row = game->getGuiRoot()->findByClickAction(
                        actionWord(ROWS_ACTION_START_MISSION, m));
                    auto label = row == nullptr ? nullptr : row->findByType(gui::Widget::TYPE_TEXT);
                    if (label != nullptr) {
                        rowTexts[m] = label->getText() < 0
                                          ? std::string()
                                          : javaText(localization::Text::t(label->getText()));
                    }
                }
                if (opened == ROWS_STAGE_MENUS) {
                    ++opened;
                    app.requestTermination();
                    return;
                }
            }
            // Each stage's menu as its row on the stages screen opens it.
            game->executeAction(
                core::ActionHandler::createAction(ACTION_PUSH, ROWS_FIRST_STAGE_MENU + opened));
            ++opened;
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);

    std::lock_guard<std::mutex> guard(lock);
    const std::map<int32_t, std::string> expected = {
        {0, "Qualifier"},     // the quarry against the clock
        {1, "Trick school"},  // the quarry's score run that teaches the tricks
        {2, "Qualifier"},     // the dunes against the clock
        {3, "Score run with tricks"},
        {4, "Farthest jump"},
        {5, "Highest jump"},
        {6, "Race"},  // the canyon against the clock, a show run
    };
    EXPECT_EQ(rowTexts, expected);
}

}  // namespace

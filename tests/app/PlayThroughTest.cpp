// A new player's first ride, by touch alone, headless with the game's own
// bundle: the splash tapped, Play, the first stage, its first mission's row
// pressed as a person presses it (the finger rests a few frames), the
// selection, the briefing (its marks one row under the other), the ride
// (a wheelie down the start run, then left to finish), the result and award screens, and the
// after-ride menu, whose entries stay offered while the menu demo behind it
// rides another mission; then the replay.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "MenuWalk.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;
using shelltest::ShellRun;

constexpr int32_t PLAY_MENU_STAGE_0 = 16;
constexpr int32_t PLAY_ACTION_START_MISSION = 25;
constexpr int32_t PLAY_MENU_INTRO = 23;
constexpr int32_t PLAY_MENU_BRIEFING = 14;

constexpr int32_t PLAY_WT_PAIR_ROW = 26;
// The softkey that leads on (ride, start, continue) on every screen.
constexpr int32_t PLAY_WT_ON_SOFTKEY = 14;
constexpr int32_t PLAY_MENU_RESULT = 30;
constexpr int32_t PLAY_TEXT_BEST = 6;

void collectPlayRows(const WidgetRef& w, std::vector<WidgetRef>& out) {
    if (w->getWidgetType() == PLAY_WT_PAIR_ROW) {
        out.push_back(w);
    }
    for (int32_t i = 0; i < w->getNumChildren(); ++i) {
        collectPlayRows(w->getChild(i), out);
    }
}

TEST(PlayThrough, TheFirstMissionFromItsRowToTheBriefingTheRideTheResultAndTheReplay) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    ShellRun run;
    const int status = walk.run(
        dirs,
        [&](Walk& w) {
            if (!w.passSplash()) {
                return;
            }
            // The splash's tap is over: the main menu stays, no entry opened.
            ASSERT_TRUE(w.frames(30));
            EXPECT_EQ(w.menu(), Game3d::MENU_MAIN);
            if (!w.tapClick(actionWord(ACTION_PUSH, Game3d::MENU_STAGES), Game3d::MENU_STAGES,
                            "play") ||
                !w.tapClick(actionWord(ACTION_PUSH, PLAY_MENU_STAGE_0), PLAY_MENU_STAGE_0,
                            "stage 0")) {
                return;
            }
            const WidgetRef row = w.byClick(actionWord(PLAY_ACTION_START_MISSION, 0));
            ASSERT_NE(row, nullptr) << w.describe();
            ASSERT_TRUE(row->isEnabled());
            const int32_t from = w.menu();
            // A finger rests on the row a little longer than a tap takes.
            ASSERT_TRUE(w.press(row));
            ASSERT_TRUE(w.frames(8));
            w.release();
            ASSERT_TRUE(w.frames(60));
            const int32_t to = w.menu();
            ASSERT_EQ(to, Game3d::MENU_CHARACTER_SELECTION) << "from " << from << "\n"
                                                            << w.describe();
            // The selection's ride softkey leads to the briefing (mission 0
            // has no intro), whose rows each show on a line of their own.
            if (!w.tap(w.game()->getGuiRoot()->findByWidgetType(PLAY_WT_ON_SOFTKEY),
                       PLAY_MENU_BRIEFING, "ride")) {
                return;
            }
            std::vector<WidgetRef> rows;
            collectPlayRows(w.game()->getGuiRoot(), rows);
            ASSERT_EQ(rows.size(), 5u) << w.describe();
            for (size_t i = 1; i < rows.size(); ++i) {
                EXPECT_GE(rows[i]->getBounds()->top, rows[i - 1]->getBounds()->bottom)
                    << "briefing row " << i << " overlaps the one above\n"
                    << w.describe();
            }
            // Started, the bike leans back down the start run and is then
            // left alone to finish (the quarry's qualification run, with a
            // medal by time).
            if (!w.startRideLeaningBack(
                    w.game()->getGuiRoot()->findByWidgetType(PLAY_WT_ON_SOFTKEY))) {
                return;
            }
            ASSERT_TRUE(w.rideToResult()) << w.menu();
            EXPECT_GT(w.game()->getMissionMedal(0), 0) << "the quarry's run earns a medal";
            // The best row shows the best just made, not the briefing's "None".
            EXPECT_EQ(javaText(localization::Text::t(PLAY_TEXT_BEST)),
                      javaText(w.game()->getFormattedMainScore(1, w.game()->getMissionBest(0))));
            // The result and the award screens, each continued by its softkey.
            for (int i = 0; i < 6 && w.menu() != Game3d::MENU_MISSION_OVER_BASE; ++i) {
                const int32_t at = w.menu();
                const WidgetRef next = w.game()->getGuiRoot()->findByWidgetType(PLAY_WT_ON_SOFTKEY);
                ASSERT_NE(next, nullptr) << "menu " << at << " has no way on";
                ASSERT_TRUE(w.press(next));
                w.release();
                for (int f = 0; f < Walk::MAX_WAIT_FRAMES && w.menu() == at; ++f) {
                    ASSERT_TRUE(w.frame());
                }
            }
            ASSERT_TRUE(w.waitMenu(Game3d::MENU_MISSION_OVER_BASE));
            // The menu demo behind the after-ride menu rides a mission of its
            // own choosing (here mission 3): the menu still offers the ridden
            // mission's replay, ghost and demo, and the next mission.
            w.game()->doStartIntro(3, 3);
            ASSERT_TRUE(w.frames(Walk::SETTLE_FRAMES));
            for (const auto& [action, what] :
                 {std::pair{29, "next mission"}, {26, "replay"}, {28, "ghost"}, {27, "demo"}}) {
                const WidgetRef item = w.byClick(actionWord(action));
                ASSERT_NE(item, nullptr) << what;
                EXPECT_TRUE(item->isEnabled()) << what << "\n" << w.describe();
            }
            // The replay plays the ride just made.
            if (!w.tapClick(actionWord(26), Game3d::MENU_RIDE, "replay")) {
                return;
            }
            EXPECT_EQ(w.game()->getState(), Game3d::STATE_RIDE_STEPPED);
        },
        &run);
    EXPECT_EQ(status, 0);
}

}  // namespace

// The ride's screens by touch alone, in process with the game's own bundle
// (the MenuWalk helper): a mission picked, the bike changed by a swipe on the
// selection, the briefing, the ride (state 9), its pause menu's resume,
// restart and quit; a ride left to run to its finish (mission 0's bike rides
// the quarry on its own), the result, the award screens it earns, the
// after-ride menu, the replay (state 10) and back; every award (cheat 2) in
// checkAward's order, then the next mission's selection, intro and briefing;
// a run ended mid-ride that comes up paused at the next launch. Pictures of
// the screens go to VX_RIDE_SCREENS when it names a folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "core/tables/Tables.h"
#include "game3d/Bike.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;

// Click actions of the ride's screens, as the menus' tables hold them.
constexpr int32_t RIDE_WALK_PICK_MISSION = 25;
constexpr int32_t RIDE_WALK_RIDE_SELECTED = 41;
constexpr int32_t RIDE_WALK_START = 24;
constexpr int32_t RIDE_WALK_PAUSE = 30;
constexpr int32_t RIDE_WALK_RESUME = 31;
constexpr int32_t RIDE_WALK_RESTART = 32;
constexpr int32_t RIDE_WALK_MAIN_MENU = 33;
constexpr int32_t RIDE_WALK_CONTINUE = 46;
constexpr int32_t RIDE_WALK_REPLAY = 26;
constexpr int32_t RIDE_WALK_NEXT = 29;
constexpr int32_t RIDE_WALK_MENU_INTRO = 23;
constexpr int32_t RIDE_WALK_MENU_AFTER = 31;
constexpr int32_t RIDE_WALK_MENU_SELECTION = 8;
constexpr int32_t RIDE_WALK_MENU_BRIEFING = 14;
// Frames of the 48 ms game loop in about a second.
constexpr int RIDE_WALK_SECOND = 21;

// From the main menu to the briefing of mission 0, the bike changed by a
// swipe in the selection's lower half.
// A picture of the shown screen in shots (none when shots is empty).
void rideWalkShoot(Walk& w, const std::filesystem::path& shots, const std::string& name) {
    if (!shots.empty()) {
        w.dump(shots / (name + ".png"));
    }
}

bool rideWalkToBriefing(Walk& w, const std::filesystem::path& shots = {}) {
    if (!w.tapClick(actionWord(ACTION_PUSH, 15), 15, "play") ||
        !w.tapClick(actionWord(ACTION_PUSH, 16), 16, "stage 0") ||
        !w.tapClick(actionWord(RIDE_WALK_PICK_MISSION, 0), RIDE_WALK_MENU_SELECTION, "mission 0")) {
        return false;
    }
    rideWalkShoot(w, shots, "selection");
    // Leftwards to the next bike, rightwards back from the last.
    const int32_t bike = w.game()->selectedBike;
    if (!w.swipe(320, 250, bike == 0 ? -200 : 200)) {
        return false;
    }
    EXPECT_NE(w.game()->selectedBike, bike) << "the swipe changes the bike";
    if (!w.tapClick(actionWord(RIDE_WALK_RIDE_SELECTED), RIDE_WALK_MENU_BRIEFING, "ride it")) {
        return false;
    }
    rideWalkShoot(w, shots, "briefing");
    return true;
}

bool rideWalkState(Walk& w, int32_t state, const char* what) {
    EXPECT_EQ(w.game()->getState(), state) << what;
    return w.game()->getState() == state;
}

// The white pixels of the HUD's pause button (the top right of the 480 x
// 320 game screen) in a portrait frame, by game point.
std::vector<std::pair<int32_t, int32_t>> rideWalkPauseButtonWhite(
    const Walk& w, const std::vector<uint32_t>& frame) {
    std::vector<std::pair<int32_t, int32_t>> white;
    for (int32_t y = 0; y < 90; ++y) {
        for (int32_t x = 380; x < 480; ++x) {
            const platform::Point a = w.toView(x, y), b = w.toView(x + 1, y + 1);
            const int vx = int((a.x + b.x) / 2), vy = int((a.y + b.y) / 2);
            const uint32_t c = frame[size_t(vy) * 320 + size_t(vx)];
            if ((c & 0xFF) > 0xE0 && (c >> 8 & 0xFF) > 0xE0 && (c >> 16 & 0xFF) > 0xE0) {
                white.emplace_back(x, y);
            }
        }
    }
    return white;
}

// Taps the pause menu's resume and answers whether the first frame drawn in
// the ride again shows the HUD: the pause button's white, as a frame of the
// ride a little later shows it.
bool rideWalkResumeShowsTheHudAtOnce(Walk& w) {
    if (!w.press(w.byClick(actionWord(RIDE_WALK_RESUME)))) {
        return false;
    }
    w.release();
    // The click acts in the game's tick, after that frame's drawing: the
    // frame after the one that ends in state 9 is the first drawn riding.
    std::vector<uint32_t> first;
    for (int i = 0; i < Walk::MAX_WAIT_FRAMES && first.empty(); ++i) {
        if (!w.frame()) {
            return false;
        }
        if (w.game()->getState() == Game3d::STATE_RIDE && w.frame()) {
            first = w.lastFrame();
        }
    }
    if (first.empty() || !w.frames(Walk::SETTLE_FRAMES)) {
        ADD_FAILURE() << "the ride did not go on";
        return false;
    }
    // A light of the sky (a spotlight's beam, a flare) may add white behind
    // the button, and it moves with the ride while the HUD stays: the bars
    // are the white the ride a little later and a second after that share.
    const auto later = rideWalkPauseButtonWhite(w, w.lastFrame());
    if (!w.frames(RIDE_WALK_SECOND)) {
        ADD_FAILURE() << "the ride did not go on";
        return false;
    }
    const auto secondLater = rideWalkPauseButtonWhite(w, w.lastFrame());
    std::vector<std::pair<int32_t, int32_t>> steady;
    for (const auto& p : later) {
        if (std::count(secondLater.begin(), secondLater.end(), p) != 0) {
            steady.push_back(p);
        }
    }
    const auto atOnce = rideWalkPauseButtonWhite(w, first);
    EXPECT_GT(steady.size(), 20u) << "the pause button's bars";
    // The button's bars must all be there at once.
    size_t shown = 0;
    for (const auto& p : steady) {
        shown += std::count(atOnce.begin(), atOnce.end(), p) != 0 ? 1 : 0;
    }
    EXPECT_EQ(shown, steady.size()) << "the HUD of the first frame after resume";
    return shown == steady.size();
}

TEST(MenuWalk, TheRideScreensByTouchPauseRestartQuitAFinishedRideAndItsReplay) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    // The pictures go to VX_RIDE_SCREENS when it names a folder.
    const char* keep = std::getenv("VX_RIDE_SCREENS");
    const std::filesystem::path shots = keep != nullptr ? keep : dirs.documents() / "shots";
    std::filesystem::create_directories(shots);
    Walk walk;
    std::vector<int32_t> afterFinish;
    bool replayed = false;
    EXPECT_EQ(
        walk.run(dirs,
                 [&](Walk& w) {
                     if (!w.passSplash() || !rideWalkToBriefing(w, shots) ||
                         !w.tapClick(actionWord(RIDE_WALK_START), Game3d::MENU_RIDE, "start") ||
                         !rideWalkState(w, Game3d::STATE_RIDE, "riding")) {
                         return;
                     }
                     rideWalkShoot(w, shots, "ride");
                     // Restart leads back through the briefing.
                     const struct {
                         int32_t click, menu, state;
                     } steps[] = {
                         {RIDE_WALK_PAUSE, Game3d::MENU_PAUSE, Game3d::STATE_PAUSED},
                         {RIDE_WALK_RESUME, Game3d::MENU_RIDE, Game3d::STATE_RIDE},
                         {RIDE_WALK_PAUSE, Game3d::MENU_PAUSE, Game3d::STATE_PAUSED},
                         {RIDE_WALK_RESTART, RIDE_WALK_MENU_BRIEFING, -1},  // the ride still paused
                         {RIDE_WALK_START, Game3d::MENU_RIDE, Game3d::STATE_RIDE},
                         {RIDE_WALK_PAUSE, Game3d::MENU_PAUSE, Game3d::STATE_PAUSED},
                         {RIDE_WALK_MAIN_MENU, Game3d::MENU_MAIN, Game3d::STATE_MENUS},
                     };
                     for (const auto& step : steps) {
                         w.frames(10);
                         if (step.click == RIDE_WALK_RESUME) {
                             if (!rideWalkResumeShowsTheHudAtOnce(w)) {
                                 return;
                             }
                         } else if (!w.tapClick(actionWord(step.click), step.menu, "pause menu") ||
                                    (step.state >= 0 &&
                                     !rideWalkState(w, step.state, "after the pause menu"))) {
                             return;
                         }
                         if (&step == &steps[0]) {
                             rideWalkShoot(w, shots, "pause");
                         }
                     }
                     // The second ride leans down the start run and then runs
                     // to its finish untouched.
                     if (!rideWalkToBriefing(w)) {
                         return;
                     }
                     if (!w.startRideLeaningBack(w.byClick(actionWord(RIDE_WALK_START)))) {
                         return;
                     }
                     if (!w.rideToResult()) {
                         return;
                     }
                     // Continue through the result and the awards it earns.
                     for (int i = 0; i < 8 && w.menu() != RIDE_WALK_MENU_AFTER; ++i) {
                         const int32_t from = w.menu();
                         afterFinish.push_back(from);
                         rideWalkShoot(
                             w, shots,
                             "after-finish-" + std::to_string(i) + "-menu-" + std::to_string(from));
                         if (w.tapOn(w.byClick(actionWord(RIDE_WALK_CONTINUE))) < 0) {
                             return;
                         }
                     }
                     if (!w.waitMenu(RIDE_WALK_MENU_AFTER)) {
                         return;
                     }
                     rideWalkShoot(w, shots, "after-ride");
                     const WidgetRef replay = w.byClick(actionWord(RIDE_WALK_REPLAY));
                     ASSERT_NE(replay, nullptr);
                     EXPECT_TRUE(replay->isEnabled()) << "the finished ride can be watched";
                     if (!w.tap(replay, Game3d::MENU_RIDE, "replay") ||
                         !rideWalkState(w, Game3d::STATE_RIDE_STEPPED, "replay")) {
                         return;
                     }
                     replayed = true;
                     w.frames(20);
                     rideWalkShoot(w, shots, "replay");
                     // Back: the replay's pause, then the main menu.
                     w.frames(10);
                     if (!w.tapClick(actionWord(RIDE_WALK_PAUSE), Game3d::MENU_PAUSE, "pause") ||
                         !w.tapClick(actionWord(RIDE_WALK_MAIN_MENU), Game3d::MENU_MAIN, "quit")) {
                         return;
                     }
                 }),
        0);
    std::string seen;
    for (int32_t m : walk.menusSeen()) {
        seen += std::to_string(m) + " ";
    }
    RecordProperty("menus", seen);
    ASSERT_FALSE(afterFinish.empty());
    EXPECT_EQ(afterFinish.front(), Walk::MENU_RESULT) << seen;
    for (size_t i = 1; i < afterFinish.size(); ++i) {
        EXPECT_TRUE(afterFinish[i] >= 9 && afterFinish[i] <= 13) << "an award screen: " << seen;
    }
    EXPECT_TRUE(replayed);
}

// The item the next screen of award menu `menu` announces when every award
// is due: the kinds' items in rising order (of the stages, only stage 2 is
// announced), after those of `shown`, the award screens before it.
int32_t rideWalkAwardItem(int32_t menu, const std::vector<int32_t>& shown) {
    constexpr int32_t MENU_STAGE = 11, FIRST_ANNOUNCED_STAGE = 2;
    const auto nth = int32_t(std::count(shown.begin(), shown.end(), menu));
    return menu == MENU_STAGE ? FIRST_ANNOUNCED_STAGE + nth : nth;
}

// The texts the screen shows, a line per text widget.
void rideWalkScreenTexts(const WidgetRef& w, std::vector<std::string>& out) {
    if (w->isVisible() && w->getText() >= 0) {
        out.push_back(javaText(localization::Text::t(w->getText())));
    }
    for (int32_t i = 0; i < w->getNumChildren(); ++i) {
        rideWalkScreenTexts(w->getChild(i), out);
    }
}

// Whether the shown award screen presents `item`: its name among the
// screen's texts (the achievement's, the trick's, the bike's, the stage's),
// the rider's model on the rider's screen; and the screen's own record of
// the item on show.
bool rideWalkShowsAward(Walk& w, int32_t menu, int32_t item) {
    using core::tables::Tables;
    auto g = w.game();
    int32_t nameText = -1;
    switch (menu) {
        case 12:
            nameText = Tables::getValue(Game3d::TABLE_ACHIEVEMENTS, item, 0);
            break;
        case 13:
            nameText = Tables::getValue(Game3d::TRICK_TABLE, item, game3d::Bike::TRICK_NAME);
            break;
        case 9:
            nameText = Tables::getValue(game3d::Bike::BIKES, item, 0);
            break;
        case 11:
            nameText = Tables::getValue(Game3d::TABLE_STAGES, item, 1);
            break;
        case 10:
            return g->awardOnShow == item && g->characterShowcaseIds != nullptr &&
                   (*g->characterShowcaseIds)[0] == item;
        default:
            return false;
    }
    const std::string name = javaText(localization::Text::t(nameText));
    std::vector<std::string> texts;
    rideWalkScreenTexts(g->getGuiRoot(), texts);
    const bool named = !name.empty() && std::any_of(texts.begin(), texts.end(), [&](auto& t) {
        return t.find(name) != std::string::npos;
    });
    if (menu == 11 && item >= Tables::getHeight(Game3d::TABLE_STAGES)) {
        return g->awardOnShow == item;  // the cheat announces stages to come
    }
    if (menu == 11) {
        // The stages table holds a name and no second line or picture: the
        // screen reads "New location" over the stage's name.
        constexpr int32_t NEW_LOCATION = 354, FIRST_LINE = 355, SECOND_LINE = 356;
        return named && g->awardOnShow == item && g->awardPicture < 0 &&
               javaText(localization::Text::t(FIRST_LINE)) ==
                   javaText(localization::Text::t(NEW_LOCATION)) &&
               javaText(localization::Text::t(SECOND_LINE)) == name;
    }
    if (menu != 13) {
        return named && g->awardOnShow == item;
    }
    // The trick book after a ride lists the new trick alone.
    int32_t listed = 0;
    for (int32_t t = 0; t < Tables::getHeight(Game3d::TRICK_TABLE); ++t) {
        const std::string trick = javaText(localization::Text::t(
            Tables::getValue(Game3d::TRICK_TABLE, t, game3d::Bike::TRICK_NAME)));
        listed += std::count(texts.begin(), texts.end(), trick) > 0 ? 1 : 0;
    }
    return named && listed == 1;
}

// With cheat 2 (every award) set by the test, a finished ride announces
// everything: the award screens come in checkAward's order, achievements
// (12), tricks (13), bikes (9), riders (10), stages (11), each screen built
// anew for its item and showing it (its name, or the rider's model), and the
// chain ends on the after-ride menu.
TEST(MenuWalk, WithEveryAwardTheFinishedRidesAwardScreensComeInTheirOrder) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    std::vector<int32_t> awards;
    bool after = false;
    int32_t nextMenu = -1, afterIntro = -1;
    const char* keep = std::getenv("VX_RIDE_SCREENS");
    const std::filesystem::path shots = keep != nullptr ? keep : dirs.documents() / "shots";
    std::filesystem::create_directories(shots);
    EXPECT_EQ(walk.run(dirs,
                       [&](Walk& w) {
                           if (!w.passSplash()) {
                               return;
                           }
                           constexpr int32_t CHEAT_ON = 3, EVERY_AWARD = 2;
                           w.game()->executeAction(actionWord(CHEAT_ON, EVERY_AWARD));
                           if (!rideWalkToBriefing(w)) {
                               return;
                           }
                           if (!w.startRideLeaningBack(w.byClick(actionWord(RIDE_WALK_START))) ||
                               !w.rideToResult()) {
                               return;
                           }
                           int32_t at = Walk::MENU_RESULT;
                           for (int i = 0; i < 100 && at != RIDE_WALK_MENU_AFTER; ++i) {
                               at = w.tapOn(w.byClick(actionWord(RIDE_WALK_CONTINUE)));
                               if (at < 0) {
                                   return;
                               }
                               if (at != RIDE_WALK_MENU_AFTER) {
                                   const int32_t item = rideWalkAwardItem(at, awards);
                                   awards.push_back(at);
                                   const std::string name = "award-" + std::to_string(at) +
                                                            "-item-" + std::to_string(item);
                                   EXPECT_TRUE(rideWalkShowsAward(w, at, item)) << name << "\n"
                                                                                << w.describe();
                                   if (awards.size() < 2 || awards[awards.size() - 2] != at) {
                                       rideWalkShoot(w, shots, name);
                                       // The stage and trick award screens a
                                       // player's own first rides do not
                                       // reach: their layouts here.
                                       if (at == 11 || at == 13) {
                                           expectScreenGolden("award-" + std::to_string(at), at,
                                                              w.describe());
                                       }
                                   }
                               }
                           }
                           after = at == RIDE_WALK_MENU_AFTER;
                           // Next: mission 1 (the tutorial), its selection, its
                           // intro text, its briefing.
                           if (after) {
                               if (w.tapOn(w.byClick(actionWord(RIDE_WALK_NEXT))) !=
                                   RIDE_WALK_MENU_SELECTION) {
                                   ADD_FAILURE() << "next leads to the selection";
                                   return;
                               }
                               nextMenu = w.tapOn(w.byClick(actionWord(RIDE_WALK_RIDE_SELECTED)));
                               rideWalkShoot(w, shots, "intro");
                               afterIntro = w.tapOn(w.byClick(actionWord(RIDE_WALK_START)));
                           }
                       }),
              0);
    EXPECT_TRUE(after) << "the chain ends on the after-ride menu";
    EXPECT_EQ(nextMenu, RIDE_WALK_MENU_INTRO) << "the next mission's intro text";
    EXPECT_EQ(afterIntro, RIDE_WALK_MENU_BRIEFING);
    // Each kind once, in order, as a run of its screens.
    std::vector<int32_t> kinds;
    for (int32_t m : awards) {
        if (kinds.empty() || kinds.back() != m) {
            kinds.push_back(m);
        }
    }
    EXPECT_EQ(kinds, (std::vector<int32_t>{12, 13, 9, 10, 11}));
    std::string seen;
    for (int32_t m : awards) {
        seen += std::to_string(m) + " ";
    }
    RecordProperty("awards", seen);
}

// A run ended mid-ride (terminate) leaves the ride to resume: the next launch
// on the same documents comes up paused in it.
// The window's Escape is the phone's right soft key: back where a screen has a
// back softkey, pause in the ride, nothing where the screen has none.
TEST(MenuWalk, EscapeGoesBackInMenusAndPausesTheRide) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    EXPECT_EQ(
        walk.run(dirs,
                 [&](Walk& w) {
                     if (!w.passSplash()) {
                         return;
                     }
                     for (int32_t menu : {15, 2, 20}) {
                         if (!w.tapClick(actionWord(ACTION_PUSH, menu), menu, "entry") ||
                             !w.escapeKey()) {
                             return;
                         }
                         EXPECT_EQ(w.menu(), Game3d::MENU_MAIN) << "back from " << menu;
                     }
                     if (!rideWalkToBriefing(w) ||
                         !w.tapClick(actionWord(RIDE_WALK_START), Game3d::MENU_RIDE, "start") ||
                         !rideWalkState(w, Game3d::STATE_RIDE, "riding") || !w.escapeKey() ||
                         !w.waitMenu(Game3d::MENU_PAUSE) ||
                         !rideWalkState(w, Game3d::STATE_PAUSED, "paused by the key") ||
                         !w.escapeKey(12)) {
                         return;
                     }
                     EXPECT_EQ(w.menu(), Game3d::MENU_PAUSE) << "the pause menu has no back";
                 }),
        0);
}

TEST(MenuWalk, ARideEndedByTerminateResumesPausedAtTheNextLaunch) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    Walk first;
    EXPECT_EQ(
        first.run(dirs,
                  [&](Walk& w) {
                      if (w.passSplash() && rideWalkToBriefing(w) &&
                          w.tapClick(actionWord(RIDE_WALK_START), Game3d::MENU_RIDE, "start")) {
                          w.frames(30);
                          rideWalkState(w, Game3d::STATE_RIDE, "riding");
                      }
                  }),
        0);
    Walk second;
    bool paused = false;
    EXPECT_EQ(second.run(dirs,
                         [&](Walk& w) {
                             for (int i = 0; i < Walk::MAX_WAIT_FRAMES && !paused; ++i) {
                                 if (w.menu() >= 0 && w.menu() <= Game3d::MENU_SPLASH_LANDSCAPE &&
                                     w.nowMs() > 4500 &&
                                     w.byClick(actionWord(ACTION_ACKNOWLEDGE))) {
                                     w.tapAt(240, 160);
                                 }
                                 paused = w.menu() == Game3d::MENU_PAUSE;
                                 if (!paused && !w.frame()) {
                                     return;
                                 }
                             }
                             if (paused && w.waitMenu(Game3d::MENU_PAUSE)) {
                                 rideWalkState(w, Game3d::STATE_PAUSED, "resumed");
                                 // Resume rides on, its HUD on from the first frame.
                                 rideWalkResumeShowsTheHudAtOnce(w);
                                 rideWalkState(w, Game3d::STATE_RIDE, "riding again");
                             }
                         }),
              0);
    std::string seen;
    for (int32_t m : second.menusSeen()) {
        seen += std::to_string(m) + " ";
    }
    EXPECT_TRUE(paused) << "menus of the second launch: " << seen;
}

}  // namespace

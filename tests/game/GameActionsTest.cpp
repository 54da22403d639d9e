// The game's action and condition numbers: each word runs the calls its row
// names, in order, with their parameters; each condition has a true and a
// false case. The menu stack, states and the operations of later work are
// records (GameScreensFixture.h).
#include <functional>

#include "GameScreensFixture.h"

namespace vx::test {
namespace {

using game3d::Game3d;
using Calls = std::vector<std::string>;

// Runs action words and condition words through the game and checks what comes out. Each table row
// holds a label, a packed word, a set-up function and the expected result. The loops make a fresh
// game, apply the set-up to it, then call executeAction or evaluateCondition, and this order
// matters because the set-up writes into the new game. Actions are judged by the complete log of
// recorded calls, conditions by the returned truth value. Effects that do not reach the log, such
// as calls to the shell or remembered fields, have tests of their own.
int32_t actionWord(int32_t type, int32_t param = 0) {
    return core::ActionHandler::createAction(type, param);
}

// Packs two parameters by hand, since createCondition takes one. The type fills bits 0 to 9, a
// starts at bit 10 and b at bit 21. For 16, 2 and 75 that is 16 + 2048 + 157286400 = 157288464.
// Keep a below 2048, or it runs into b, and b below 1024, or it reaches the sign bit.
int32_t twoParamCondition(int32_t type, int32_t a, int32_t b) {
    return type | (a << 10) | (b << 21);
}

class GameActions : public GameScreensBase {};

// A bike whose big-air count the test sets.
class AirBike : public game3d::Bike {
  public:
    VX_CLASS(AirBike, Bike, "vaultrix.test.AirBike")
    AirBike* VELMinvokeconstructor() {
        // Construction has two steps: jnew makes the object and this method runs the base class
        // set-up. A test must call both before it hands the bike to the game.
        Bike::VELMinvokeconstructor();
        return this;
    }
    // Replaces the count that riding would produce, so condition 43 can be tested without a
    // simulation.
    int32_t getBigAirTicks() override { return airTicks; }
    int32_t airTicks = 0;
};

// The expected calls are the complete log in order. An empty list means that the word must do
// nothing at all, not that its effect is unchecked.
struct ActionRow {
    const char* what;
    int32_t word;
    std::function<void(ScreensGame&)> setUp;
    Calls expected;
};

// Many types appear twice, once for each branch. Type 24 pushes menu 19 either way, then stops the
// sound and enters state 9 if the previous menu was 14, and otherwise pushes menu 14. A new branch
// needs a new row, since a row covers only the state its set-up builds.
TEST_F(GameActions, EachWordRunsItsCallsInOrder) {
    auto none = [](ScreensGame&) {};
    auto onMenu = [](int32_t current) {
        // The returned function runs long after this helper has ended, so the number is captured
        // by value. A reference to the parameter would dangle. The same holds for the helpers
        // below.
        return [current](ScreensGame& g) { g.current = current; };
    };
    // Sets the menu the player came from, which is a different field from the current menu set by
    // onMenu.
    auto after = [](int32_t previous) {
        return [previous](ScreensGame& g) { g.previous = previous; };
    };
    // Many actions choose by the state together with the demo flag. Type 31 goes back to state 9
    // for an interactive ride and to state 10 while watching a demo, and type 58 finishes the game
    // only in state 11 without a demo.
    auto inState = [](int32_t s, bool demo) {
        return [s, demo](ScreensGame& g) {
            g.state = s;
            g.demoReplayMode = demo;
        };
    };
    // Mission 0 is the tutorial in the rows for types 59 and 60, where no statistic may be
    // counted; mission 1 counts them.
    auto onMission = [](int32_t m) { return [m](ScreensGame& g) { g.mission = m; }; };
    // The first two rows are the ends of the type range: 0, and -1, whose low ten bits are all set
    // and give type 1023. Both must be ignored quietly.
    const ActionRow rows[] = {
        {"type 0", 0, none, {}},
        {"type 1023", -1, none, {}},
        {"15 and 51 do nothing", actionWord(15), none, {}},
        {"51", actionWord(51), none, {}},
        {"14 in state 5", actionWord(14, 0), inState(5, false), {"changeState 6"}},
        {"14 elsewhere", actionWord(14, 0), inState(8, false), {}},
        {"24 from menu 14",
         actionWord(24, 3),
         after(14),
         {"pushMenu 19", "stopSound", "changeState 9"}},
        {"24 from elsewhere", actionWord(24, 3), after(15), {"pushMenu 19", "pushMenu 14"}},
        {"25 with selection",
         actionWord(25, 4),
         [](ScreensGame& g) { g.selectable = true; },
         {"prepareMissionStart 4", "pushMenu 8"}},
        {"25 without selection or intro",
         actionWord(25, 4),
         none,
         {"prepareMissionStart 4", "initGame 0 4", "checkIntroText", "pushMenu 19", "pushMenu 14"}},
        {"25 with an intro text",
         actionWord(25, 4),
         [](ScreensGame& g) { g.hasIntroText = true; },
         {"prepareMissionStart 4", "initGame 0 4", "checkIntroText"}},
        {"26 from menu 31",
         actionWord(26),
         [](ScreensGame& g) {
             // The popMenu comes from being on menu 31, as the row for type 27, which sets no
             // menu, has none. The selected mission becomes the second argument of initGame, and
             // the first tells types 26, 27 and 28 apart: 1, 3 and 2.
             g.current = 31;
             g.selectedMission = 2;
         },
         {"popMenu", "initGame 1 2", "pushMenu 19", "changeState 10", "updateStats 12 1"}},
        {"27 elsewhere",
         actionWord(27),
         [](ScreensGame& g) { g.selectedMission = 2; },
         {"initGame 3 2", "pushMenu 19", "changeState 10", "updateStats 12 1"}},
        {"28 from menu 31",
         actionWord(28),
         [](ScreensGame& g) {
             // The same path as type 26 with another first argument. Selection 5 differs from it,
             // so swapped arguments would be noticed.
             g.current = 31;
             g.selectedMission = 5;
         },
         {"popMenu", "initGame 2 5", "pushMenu 19", "changeState 10", "updateStats 12 1"}},
        {"29", actionWord(29), none, {"startNextMission"}},
        {"31 interactive", actionWord(31), none, {"popMenu", "changeState 9"}},
        {"31 watching a demo", actionWord(31), inState(11, true), {"popMenu", "changeState 10"}},
        {"32 from the pause menu",
         actionWord(32),
         [](ScreensGame& g) {
             // From menu 27 the restart is counted first, in the statistics and in the mission's
             // own record, and only then is the menu popped and the mission prepared again.
             g.current = 27;
             g.mission = 3;
         },
         {"updateStats 8 1", "updateMissionInfo 4 1", "popMenu", "prepareMissionStart 3",
          "initGame 0 3", "pushMenu 19", "pushMenu 14"}},
        {"32 from elsewhere",
         actionWord(32),
         [](ScreensGame& g) {
             // From another menu the same restart runs without the two counting calls.
             g.current = 30;
             g.mission = 3;
         },
         {"popMenu", "prepareMissionStart 3", "initGame 0 3", "pushMenu 19", "pushMenu 14"}},
        {"33", actionWord(33), none, {"changeState 8", "changeMenu 3 -1"}},
        {"35", actionWord(35), none, {"pushMenu 20"}},
        {"36 without an intro", actionWord(36), none, {"startIntro"}},
        {"36 during an intro", actionWord(36), [](ScreensGame& g) { g.introIndex = 0; }, {}},
        {"37", actionWord(37), none, {"enterCharacterSelection"}},
        {"39", actionWord(39, 1), onMenu(15), {"startIntro"}},
        {"40",
         actionWord(40),
         [](ScreensGame& g) { g.returnMenu = 16; },
         {"changeState 8", "changeMenu 16 -1", "startIntro"}},
        {"41",
         actionWord(41),
         [](ScreensGame& g) { g.selectedMission = 1; },
         {"initGame 0 1", "checkIntroText", "pushMenu 19", "pushMenu 14"}},
        {"42", actionWord(42), none, {"enterTrickBook"}},
        {"43", actionWord(43, 7), none, {"updateTrickbookInfo 7"}},
        {"45", actionWord(45), none, {"popMenu", "changeState 12"}},
        {"46", actionWord(46), none, {"checkAward"}},
        {"47", actionWord(47), none, {"enterSkinAwarded"}},
        {"48", actionWord(48), none, {"enterBikeAwarded"}},
        {"49", actionWord(49), none, {"enterLocationAwarded"}},
        {"50", actionWord(50), none, {"enterAchievementAwarded"}},
        {"52", actionWord(52, 3), none, {"achievementClicked 3"}},
        {"53", actionWord(53), none, {"forceStopSound"}},
        {"54 interactive", actionWord(54), none, {"pushMenu 28", "changeState 11"}},
        {"54 watching", actionWord(54), inState(10, true), {"pushMenu 28", "changeState 8"}},
        {"55", actionWord(55), none, {"pushMenu 29"}},
        {"56", actionWord(56, 3), none, {"jukebox 3"}},
        {"57 with 1", actionWord(57, 1), none, {"playSound 1"}},
        {"57 with 0", actionWord(57, 0), none, {}},
        {"58 outside state 11", actionWord(58, 2), inState(9, false), {}},
        {"58 paused, interactive", actionWord(58, 2), inState(11, false), {"setGameFinished 2"}},
        {"58 paused, watching", actionWord(58, 2), inState(11, true), {}},
        {"59 on a tutorial", actionWord(59, 40), onMission(0), {}},
        {"59 on a mission", actionWord(59, 40), onMission(1), {"updateStats 24 40"}},
        {"60 on a tutorial", actionWord(60, 40), onMission(0), {}},
        {"60 on a mission", actionWord(60, 40), onMission(1), {"updateStats 1 40"}},
        {"61", actionWord(61), none, {}},
    };
    for (const ActionRow& row : rows) {
        // A new game for each row keeps the log, the menus and the flags of one row out of the
        // next.
        freshGame();
        row.setUp(*game);
        game->executeAction(row.word);
        // The label names the failing row, since the loop goes on to the rest after a mismatch.
        EXPECT_EQ(game->takeLog(), row.expected) << row.what;
    }
}

TEST_F(GameActions, TheShellSeesTheStoreAndTheEditorOnce) {
    // In the table above, type 61 logs nothing and type 53 logs just forceStopSound. Their other
    // effect is a call to the shell, which keeps its own list. Comparing the complete list also
    // proves that each call came once and in this order.
    game->executeAction(actionWord(61));
    game->executeAction(actionWord(53));
    EXPECT_EQ(screensShell().calls, (Calls{"openAppStore", "playlistOpen"}));
}

TEST_F(GameActions, AStageIntroRemembersItsStageAndMenuAndNamesTheStage) {
    game->current = 15;
    // The parameter becomes the stage and the current menu becomes the return menu. Type 40 reads
    // that return menu to leave the intro, as its row in the action table shows with menu 16.
    game->executeAction(actionWord(39, 2));
    EXPECT_EQ(game->currentStage, 2);
    EXPECT_EQ(game->returnMenu, 15);
    // Text 54 is a slot that is filled at run time. For stage 2 it takes the content of text 252.
    EXPECT_EQ(textOf(54), "text252");
}

TEST_F(GameActions, ThePackLoadedStepAcknowledgesTheStateOnlyOnceLoaded) {
    game->state = 7;
    // With the loader armed the load counts as unfinished, so the first action must leave the
    // confirmed state at 0. The action does not wait: it has to be run again after the load, and
    // then confirms the state the game is in.
    game->armLoader();
    game->executeAction(actionWord(34));
    EXPECT_EQ(game->confirmedState, 0);
    game->finishLoader();
    game->executeAction(actionWord(34));
    EXPECT_EQ(game->confirmedState, 7);
}

// Like ActionRow, but with one truth value. A condition is expected to appear with both answers,
// so that a constant result cannot pass.
struct ConditionRow {
    const char* what;
    int32_t word;
    std::function<void(ScreensGame&)> setUp;
    bool expected;
};

TEST_F(GameActions, EachConditionHasATrueAndAFalseCase) {
    auto none = [](ScreensGame&) {};
    auto inState = [](int32_t s) { return [s](ScreensGame& g) { g.state = s; }; };
    // The result 0 means no medal: condition 21 holds for it and 20 does not. Condition 39 needs 3
    // or a personal record, so 2 alone is not enough.
    auto medal = [](int32_t m) { return [m](ScreensGame& g) { g.medalResult = m; }; };
    // The chosen mission; the demo behind the menus rides the other one.
    auto onMission = [](int32_t m) {
        return [m](ScreensGame& g) {
            g.selectedMission = m;
            g.mission = m == 1 ? 2 : 1;
            g.rideMission = 1;
        };
    };
    // Condition 38 holds for a ride that ended without a crash and without a medal; the same ride
    // with medal 1 turns it false.
    auto crash = [](bool crashed, int32_t m) {
        return [crashed, m](ScreensGame& g) {
            g.crashed = crashed;
            g.medalResult = m;
        };
    };
    auto stageMedals = [](int32_t a, int32_t b, int32_t c, int32_t d) {
        // Medals for missions 1 to 4, keyed by mission number. Condition 28 looks at missions 1
        // and 2, condition 29 at 3 and 4, and both missions of the pair need a medal: {1, 0}
        // fails.
        return [=](ScreensGame& g) { g.stageMedals = {{1, a}, {2, b}, {3, c}, {4, d}}; };
    };
    // Condition 33 is true for state 9, menu 19, cheat -1 and no demo. Each of its false rows
    // changes one of these values, so every one of the menu, the cheat and the demo flag is shown
    // to matter by itself.
    auto ride = [](int32_t s, int32_t menu, int32_t cheat, bool demo) {
        return [=](ScreensGame& g) {
            g.state = s;
            g.current = menu;
            g.cheat = cheat;
            g.demoReplayMode = demo;
        };
    };
    auto withAir = [](int32_t ticks, bool demo) {
        return [=](ScreensGame& g) {
            auto bike = jnew<AirBike>();
            // The second construction step must come before the count is set and the bike is given
            // to the game. The row without a bike covers a player that is still null.
            bike->VELMinvokeconstructor();
            bike->airTicks = ticks;
            g.player = bike;
            g.demoReplayMode = demo;
        };
    };
    // The mission the player chose, while the menu demo rides another.
    auto onChosen = [](int32_t m) {
        return [m](ScreensGame& g) {
            g.selectedMission = m;
            // 3 - m swaps missions 1 and 2, so the demo's mission is never the chosen one in these
            // rows. A condition that read the wrong field would give the opposite answer in both
            // of its rows.
            g.mission = 3 - m;
            g.rideMission = 1;
        };
    };
    // For conditions with one parameter or none. Words for condition 16 need twoParamCondition
    // instead.
    auto cond = [](int32_t type, int32_t p = 0) {
        return core::ActionHandler::createCondition(type, p);
    };
    // Thresholds are tried at equality and one above: 75 holds, 76 does not. Missing statistics
    // differ by condition. Type 16 is false for row 5 even against 0, while type 26 reads its
    // missing row as 0 and therefore holds for 0.
    const ConditionRow rows[] = {
        {"7 above 3", cond(7), inState(8), true},
        {"7 at 3", cond(7), inState(3), false},
        {"8 own replay", cond(8), [](ScreensGame& g) { g.ownReplayMode = true; }, true},
        {"8 in an interactive ride", cond(8), inState(9), false},
        {"9 demo", cond(9), [](ScreensGame& g) { g.demoReplayMode = true; }, true},
        {"9 in an interactive ride", cond(9), inState(9), false},
        {"10 previous menu", cond(10, 14), [](ScreensGame& g) { g.previous = 14; }, true},
        {"10 another", cond(10, 14), none, false},
        {"11 notice", cond(11), [](ScreensGame& g) { g.achievementNoticeTicks = 90; }, true},
        {"11 none", cond(11), none, false},
        {"12 replay", cond(12), onChosen(1), true},
        {"12 none", cond(12), onChosen(2), false},
        {"13 ghost", cond(13), onChosen(1), true},
        {"13 none", cond(13), onChosen(2), false},
        {"14 demo", cond(14), onChosen(1), true},
        {"14 none", cond(14), onChosen(2), false},
        {"15 tricks", cond(15), onMission(2), true},
        {"15 none", cond(15), onMission(1), false},
        {"16 at equality", twoParamCondition(16, 2, 75), none, true},
        {"16 below", twoParamCondition(16, 2, 76), none, false},
        {"16 past the table", twoParamCondition(16, 5, 0), none, false},
        {"17", cond(17, 2), none, true},
        {"17 not", cond(17, 1), none, false},
        {"18", cond(18, 3), none, true},
        {"18 not", cond(18, 1), none, false},
        {"19 next", cond(19),
         [](ScreensGame& g) {
             g.Game3d::rideMission = 1;  // the ridden one (the fixture has its own)
             g.mission = 2;              // the demo's
             // The two rows for condition 19 differ in the stage alone: with the same ridden
             // mission, stage 0 has a next mission and stage 1 has none.
             g.currentStage = 0;
         },
         true},
        {"19 last", cond(19),
         [](ScreensGame& g) {
             g.Game3d::rideMission = 1;  // the ridden one (the fixture has its own)
             g.mission = 2;              // the demo's
             g.currentStage = 1;
         },
         false},
        {"20 medal", cond(20), medal(2), true},
        {"20 none", cond(20), medal(0), false},
        {"21 none", cond(21), medal(0), true},
        {"21 medal", cond(21), medal(1), false},
        {"22", cond(22, 1), none, true},
        {"22 not", cond(22, 2), none, false},
        {"25", cond(25, 2), none, true},
        {"25 not", cond(25, 3), none, false},
        // Statistic 1 holds 75; the table has no row 24 (read as 0).
        {"26 reached", cond(26, 0), none, true},
        {"26 not", cond(26, 1), none, false},
        {"27 reached", cond(27, 75), none, true},
        {"27 not", cond(27, 76), none, false},
        {"28 both", cond(28), stageMedals(1, 2, 0, 0), true},
        {"28 one", cond(28), stageMedals(1, 0, 0, 0), false},
        {"29 both", cond(29), stageMedals(0, 0, 3, 1), true},
        {"29 one", cond(29), stageMedals(0, 0, 0, 1), false},
        {"30 equal", cond(30, 2), medal(2), true},
        {"30 not", cond(30, 2), medal(3), false},
        {"31", cond(31, 2), none, true},
        {"31 not", cond(31, 1), none, false},
        {"32", cond(32), [](ScreensGame& g) { g.personalRecord = true; }, true},
        {"32 not", cond(32), none, false},
        {"33 riding", cond(33), ride(9, 19, -1, false), true},
        {"33 hud hidden", cond(33), ride(9, 19, 12, false), false},
        {"33 demo", cond(33), ride(9, 19, -1, true), false},
        {"33 other menu", cond(33), ride(9, 27, -1, false), false},
        {"34", cond(34), [](ScreensGame& g) { g.bikesFlag = true; }, true},
        {"34 not", cond(34), none, false},
        {"35", cond(35), [](ScreensGame& g) { g.awardTextShown = true; }, true},
        {"35 not", cond(35), none, false},
        {"36", cond(36), [](ScreensGame& g) { g.statisticGrowth = 5; }, true},
        {"36 not", cond(36), none, false},
        {"37", cond(37), crash(false, 1), true},
        {"37 crashed", cond(37), crash(true, 0), false},
        {"38", cond(38), crash(false, 0), true},
        {"38 medal", cond(38), crash(false, 1), false},
        {"39 gold", cond(39), medal(3), true},
        {"39 record", cond(39), [](ScreensGame& g) { g.personalRecord = true; }, true},
        {"39 silver", cond(39), medal(2), false},
        {"40 edit", cond(40, 1), none, true},
        {"40 pause, stopped", cond(40, 4), none, false},
        {"41 no music", cond(41), none, false},
        {"41 music", cond(41), [](ScreensGame&) { screensShell().available = true; }, true},
        {"42 no music", cond(42), none, false},
        {"42 music", cond(42), [](ScreensGame&) { screensShell().available = true; }, true},
        {"43 no bike", cond(43), none, false},
        {"43 in big air", cond(43), withAir(3, false), true},
        {"43 on the ground", cond(43), withAir(0, false), false},
        {"43 watching", cond(43), withAir(3, true), false},
        {"5 goes to the menu layer", cond(5), none, true},
    };
    for (const ConditionRow& row : rows) {
        // This has to reset the shell too, not only the game: the row "42 no music" follows one
        // that made the music available.
        freshGame();
        row.setUp(*game);
        EXPECT_EQ(game->evaluateCondition(row.word), row.expected) << row.what;
    }
}

}  // namespace
}  // namespace vx::test

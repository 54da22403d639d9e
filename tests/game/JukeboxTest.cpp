// The music jukebox through the shell's playlist entries: which buttons show
// for each player state, what a press asks of the shell, the badges a new
// screen gets, and the link between the game's sound switch and the
// device's music. The shell is a record (GameScreensFixture.h).
#include "GameScreensFixture.h"

namespace vx::test {
namespace {

using game3d::Game3d;
using WidgetRef = Game3d::WidgetRef;
using Calls = std::vector<std::string>;

// The game whose log the shell's start call joins, so that the order of
// the game's and the shell's calls shows.
ScreensGame*& jukeboxGame() {
    // The replaced start call is a lambda that captures nothing, so it finds the game through this
    // static. The accessor returns a reference to the pointer, which lets SetUp and TearDown
    // assign it.
    static ScreensGame* game = nullptr;
    return game;
}

// Presses and visibility go through the game's own action and condition codes, so the tests cover
// the same numbers that a playlist screen's widgets would carry.
class Jukebox : public GameScreensBase {
  protected:
    // The base comes first because the static takes its raw pointer from the fixture's game. The
    // shell is marked available here; with that flag false, no badge is given and conditions 41
    // and 42 fail.
    void SetUp() override {
        GameScreensBase::SetUp();
        screensShell().available = true;
        jukeboxGame() = game.get();
        // One start is written to two records: the shell's calls, and the game's log, where its
        // place among the game's own calls can be checked. It also sets playing, so later steps
        // see a running player.
        core::ShellBridge::playlistStart = [] {
            screensShell().calls.push_back("playlistStart");
            screensShell().playing = true;
            jukeboxGame()->note("playlistStart");
        };
    }
    void TearDown() override {
        // Cleared before the base teardown, so the static never points at a game the fixture has
        // let go.
        jukeboxGame() = nullptr;
        GameScreensBase::TearDown();
    }
    bool visible(int32_t button) {
        return game->evaluateCondition(core::ActionHandler::createCondition(40, button));
    }
    void press(int32_t button) {
        game->executeAction(core::ActionHandler::createAction(56, button));
    }
};

// Play (0) shows only with items and while not playing, pause (4) only while playing, and stop (5)
// only while paused. Button 1 shows in every row and button 6 in none. Previous and next need a
// neighbour and also a playing or paused player: "stopped, items" has neighbours, yet 2 and 3 stay
// hidden.
TEST_F(Jukebox, ButtonsShowByThePlayersState) {
    struct Row {
        const char* what;
        bool playing, paused;
        int items;
        bool prevNext;
        bool shown[7];  // buttons 0 to 6
    };
    const Row rows[] = {
        {"stopped, empty",
         false,
         false,
         0,
         false,
         {false, true, false, false, false, false, false}},
        {"stopped, items", false, false, 3, true, {true, true, false, false, false, false, false}},
        {"playing", true, false, 3, true, {false, true, true, true, true, false, false}},
        {"playing, at an end",
         true,
         false,
         3,
         false,
         {false, true, false, false, true, false, false}},
        {"paused", false, true, 3, true, {true, true, true, true, false, true, false}},
    };
    for (const Row& row : rows) {
        ScreensShell& shell = screensShell();
        shell.playing = row.playing;
        shell.paused = row.paused;
        shell.items = row.items;
        // One column sets both neighbours, so buttons 2 and 3 appear or vanish together in this
        // table.
        shell.hasPrev = shell.hasNext = row.prevNext;
        for (int32_t b = 0; b < 7; ++b) {
            EXPECT_EQ(visible(b), row.shown[b]) << row.what << ", button " << b;
        }
    }
}

// Button 0 is left to the next test because its press also touches the game's sound. The record is
// cleared before each press, so the comparison also shows that nothing else was asked of the
// shell.
TEST_F(Jukebox, EachButtonAsksTheShellForItsStep) {
    const std::pair<int32_t, const char*> rows[] = {{1, "playlistOpen"},
                                                    {2, "playlistPrev"},
                                                    {3, "playlistNext"},
                                                    {4, "playlistPause"},
                                                    {5, "playlistStop"}};
    for (const auto& [button, call] : rows) {
        screensShell().calls.clear();
        press(button);
        EXPECT_EQ(screensShell().calls, Calls{call}) << button;
    }
    screensShell().calls.clear();
    press(6);
    EXPECT_TRUE(screensShell().calls.empty());
}

TEST_F(Jukebox, PlaySwitchesTheGamesSoundOnBeforeThePlayerStarts) {
    game->state = Game3d::STATE_MENUS;
    game->setOption(Game3d::OPTION_SOUND, 0);
    // Drops whatever the setup logged, so the next comparison holds the press alone.
    game->takeLog();
    press(0);
    EXPECT_EQ(game->takeLog(),
              (Calls{"jukebox 0", "toggleOption 4", "stopSound", "playlistStart"}));
    EXPECT_EQ(game->getOption(Game3d::OPTION_SOUND), 1);
    // With sound on there is nothing to switch.
    press(0);
    EXPECT_EQ(game->takeLog(), (Calls{"jukebox 0", "stopSound", "playlistStart"}));
}

// A host is a type 7 widget, and here its grandparent is the type 20 frame: 20, then 2, then 7.
// The badge is a type 8 child, and host and badge get the same click action, 54 for menu 19 and 55
// for menu 3. The fifth host stays empty.
TEST_F(Jukebox, TheFirstFourHostsUnderAFrameGetABadge) {
    for (int32_t menu : {3, 19}) {
        // The tree is built anew for each menu, since badges from the first pass would otherwise
        // be counted in the second.
        WidgetRef inner = widgetOfType(2);
        for (int32_t i = 0; i < 5; ++i) {
            inner->addChild(widgetOfType(7));
        }
        WidgetRef screen = withChildren(widgetOfType(0), {withChildren(widgetOfType(20), {inner})});
        game->onMenuCreated(screen, menu);
        const int32_t action = core::ActionHandler::createAction(menu == 19 ? 54 : 55, 0);
        for (int32_t i = 0; i < 5; ++i) {
            WidgetRef host = inner->getChild(i);
            ASSERT_EQ(host->getNumChildren(), i < 4 ? 1 : 0) << "host " << i;
            if (i < 4) {
                EXPECT_EQ(host->getChild(0)->getWidgetType(), 8);
                EXPECT_EQ(host->getChild(0)->getClickAction(), action);
                EXPECT_EQ(host->getClickAction(), action);
            }
        }
    }
}

// The grandparent's type decides: none or type 3 gives no badge, while type 10 counts as a frame
// just as type 20 does.
TEST_F(Jukebox, HostsWithoutAFrameAboveThemGetNoBadge) {
    WidgetRef direct = widgetOfType(7);                                   // no grandparent
    WidgetRef other = withChildren(widgetOfType(2), {widgetOfType(7)});   // grandparent type 3
    WidgetRef header = withChildren(widgetOfType(2), {widgetOfType(7)});  // grandparent type 10
    WidgetRef screen = withChildren(
        widgetOfType(0),
        {direct, withChildren(widgetOfType(3), {other}), withChildren(widgetOfType(10), {header})});
    game->onMenuCreated(screen, 3);
    EXPECT_EQ(direct->getNumChildren(), 0);
    EXPECT_EQ(other->getChild(0)->getNumChildren(), 0);
    EXPECT_EQ(header->getChild(0)->getNumChildren(), 1);
}

// The fallback takes type 9 rows when the screen has no type 7 widget. Only the first row gets the
// action and a badge child.
TEST_F(Jukebox, WithoutHostsTheFirstHeaderRowGetsTheBadge) {
    WidgetRef screen = withChildren(widgetOfType(0), {widgetOfType(9), widgetOfType(9)});
    game->onMenuCreated(screen, 3);
    const int32_t action = core::ActionHandler::createAction(55, 0);
    EXPECT_EQ(screen->getChild(0)->getClickAction(), action);
    ASSERT_EQ(screen->getChild(0)->getNumChildren(), 1);
    EXPECT_EQ(screen->getChild(0)->getChild(0)->getClickAction(), action);
    EXPECT_EQ(screen->getChild(1)->getNumChildren(), 0);
    // A screen with neither hosts nor rows only has to get through the call.
    game->onMenuCreated(widgetOfType(0), 3);
}

// The screen holds both a host that would qualify and a header row, so neither the usual badge nor
// the fallback may appear.
TEST_F(Jukebox, WithoutAMusicFolderThereIsNoBadgeAndNoJukebox) {
    screensShell().available = false;
    WidgetRef host = widgetOfType(7);
    WidgetRef row = widgetOfType(9);
    WidgetRef screen = withChildren(
        widgetOfType(0),
        {withChildren(widgetOfType(20), {withChildren(widgetOfType(2), {host})}), row});
    game->onMenuCreated(screen, 3);
    EXPECT_EQ(host->getNumChildren(), 0);
    EXPECT_EQ(row->getNumChildren(), 0);
    EXPECT_FALSE(game->evaluateCondition(core::ActionHandler::createCondition(41, 0)));
    EXPECT_FALSE(game->evaluateCondition(core::ActionHandler::createCondition(42, 0)));
}

// The shell's calls are not cleared between the steps, so each expected list is the whole history
// so far.
TEST_F(Jukebox, SoundOffStopsTheDevicesMusicAndSoundOnRestartsIt) {
    game->state = Game3d::STATE_MENUS;
    screensShell().playing = true;
    game->takeLog();
    game->setSoundEnabled(false);
    EXPECT_EQ(screensShell().calls, Calls{"playlistStop"});
    // A second "off" must not forget that the music was playing.
    game->setSoundEnabled(false);
    EXPECT_EQ(screensShell().calls, Calls{"playlistStop"});
    game->setSoundEnabled(true);
    EXPECT_EQ(screensShell().calls, (Calls{"playlistStop", "playlistStart"}));
    EXPECT_EQ(game->takeLog(), Calls{"playlistStart"});  // not the game's music
}

// The state picks the tune: 8 starts sound 1 and 11 starts sound 4, while 7 starts nothing
// although its caller is 3, as in the first row. Switching off asks the shell to stop even when no
// device music was playing.
TEST_F(Jukebox, SoundOnWithoutDeviceMusicStartsTheGamesMusic) {
    struct Row {
        int32_t state;
        int32_t caller;
        Calls expected;
    };
    const Row rows[] = {{8, 3, {"playSound 1"}}, {11, 15, {"playSound 4"}}, {7, 3, {}}};
    for (const Row& row : rows) {
        game->state = row.state;
        game->caller = row.caller;
        screensShell().calls.clear();
        game->setSoundEnabled(false);
        // Discards what switching off logged, so the expected list holds only what switching on
        // starts.
        game->takeLog();
        game->setSoundEnabled(true);
        EXPECT_EQ(game->takeLog(), row.expected) << row.state;
        EXPECT_EQ(screensShell().calls, Calls{"playlistStop"}) << row.state;  // no restart
    }
}

}  // namespace
}  // namespace vx::test

// The trick book and the bike and character selection over the bundle's own
// tables: the trick list and its rows, the slow-motion demo, and the
// selection's rows, swipes, lock-out and stored options.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "JavaStrings.h"
#include "RideViewFixture.h"
#include "core/ActionHandler.h"
#include "core/tables/Tables.h"
#include "gui/Widget.h"
#include "localization/Text.h"

namespace vx::test {

namespace {

using core::tables::Tables;
using game3d::Game3d;

// The game on a menu the test names; actions other than the trick book's
// entry (43) are only recorded.
class ShowcaseGame : public Game3d {
  public:
    VX_CLASS(ShowcaseGame, Game3d, "vaultrix.test.ShowcaseGame")
    ShowcaseGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    // Reads the field the test set, so a test opens a menu by assigning menu before it builds a
    // list or ticks the demo.
    int32_t getCurrentMenu() override { return menu; }
    // Answers no for every cheat number, so the unlock masks a test sets are not mixed with cheat
    // state.
    bool isCheatActive(int32_t) override { return false; }
    // The whole encoded action is stored before the filter, parameter included, so a test compares
    // against createAction(22, 0) and not a bare 22.
    void executeAction(int32_t action) override {
        actions.push_back(action);
        if (core::ActionHandler::getAction(action) == ACTION_TRICK_BOOK_ENTRY) {
            Game3d::executeAction(action);
        }
    }
    void updateSound() override {}
    // Slot 0 holds the chosen bike and slot 1 the chosen character, both as table rows and not as
    // positions in the row on screen.
    void makeOptions() { options = Ints(new JArray<int32_t>(8)); }
    int32_t menu = MENU_CHARACTER_SELECTION;
    std::vector<int32_t> actions;
};

// Shared by both test groups. SetUp loads the bundle's tables and gives the game its renderer,
// view, options and unlock masks; a test then changes masks or mission columns before entering a
// screen, because the rows are built on entry.
class ShowcaseFixture : public ::testing::Test {
  protected:
    void SetUp() override {
        vxtest::setUpFramework();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        verletphysics3d::VerletSystem3d::setBulletTime(1024);
        // A fatal failure in SetUp makes GoogleTest skip the test body, so a missing table ends
        // here and the body never touches the null game.
        ASSERT_TRUE(copyBundleTables(store, VX_BUNDLE_DIR));
        game = jnew<ShowcaseGame>();
        probe = jnew<ViewProbeRenderer>();
        game->renderer = probe;
        // The size fixes the swipe numbers below: a seventh of 480 is 68 in whole pixels, and the
        // half of 320 that separates the two touch rows lies at y 160.
        game->setViewPort(0, 0, 480, 320);
        game->makeOptions();
        game->unlockedBikes = Game3d::DEFAULT_BIKES;
        // Bits 0 to 3: four characters unlocked.
        game->unlockedCharacters = 0xF;
    }
    // The listener is set through a static call and outlives the fixture, so it is cleared here
    // and cannot carry over into the next test.
    void TearDown() override { verletphysics3d::VerletSystem3d::setListener(nullptr); }

    // Mission 0 with its own bike and character columns.
    void missionZeroRides(int32_t bike, int32_t character) {
        // Copies the whole mission table cell by cell, changes two cells and stores it back at the
        // same width, so the other missions keep their bundle values. A column of -1 leaves the
        // choice to the player; 0 or more names the one bike or character the mission allows.
        std::vector<int32_t> cells;
        const int32_t width = Tables::getWidth(Game3d::MISSION_TABLE);
        for (int32_t i = 0; i < width * Tables::getHeight(Game3d::MISSION_TABLE); ++i) {
            cells.push_back(Tables::getValue(Game3d::MISSION_TABLE, i));
        }
        // Mission 0 is the first row, so a column number is already the cell's index. Another
        // mission would need its row times the width added.
        cells[Game3d::MISSION_BIKE] = bike;
        cells[Game3d::MISSION_CHARACTER] = character;
        store.putInts(Game3d::MISSION_TABLE, width, cells);
        game->selectedMission = 0;
    }
    // A null array gives an empty vector, so a row that was not built fails a comparison and does
    // not crash.
    static std::vector<int32_t> idsOf(const Game3d::Ints& ids) {
        std::vector<int32_t> out;
        for (int32_t i = 0; ids != nullptr && i < ids->length; ++i) {
            out.push_back((*ids)[i]);
        }
        return out;
    }
    // The tricks the list offers, in order (their rows' activate actions).
    static void listedTricks(const Game3d::WidgetRef& w, std::vector<int32_t>& out) {
        // Walks the tree depth first, a widget before its children, so the output keeps the order
        // of the list. A widget with another action is left out, but its children are still
        // searched.
        if (core::ActionHandler::getAction(w->getActivateAction()) ==
            Game3d::ACTION_TRICK_BOOK_ENTRY) {
            out.push_back(core::ActionHandler::getActionParam(w->getActivateAction()));
        }
        for (int32_t i = 0; i < w->getNumChildren(); ++i) {
            listedTricks(w->getChild(i), out);
        }
    }
    // The menu goes in twice, as the field getCurrentMenu reads and as the argument, so that both
    // agree. The fresh root keeps rows of an earlier build out of the result and stays in the
    // fixture for tests that inspect the widgets.
    std::vector<int32_t> buildBook(int32_t menu) {
        game->menu = menu;
        root = jnew<gui::Widget>();
        game->createCustomMenu(root, menu, Game3d::TRICK_TABLE);
        std::vector<int32_t> out;
        listedTricks(root, out);
        return out;
    }
    // One press, one drag and one release (types 1, 2 and 3). The release is at the drag's last
    // point, so the distance is toX - fromX; a negative one, to the left, moves on to the next
    // entry.
    void swipe(int32_t fromX, int32_t toX, int32_t y) {
        game->handleTouchscreenEventsCharacterBikeSelection(1, fromX, y);
        game->handleTouchscreenEventsCharacterBikeSelection(2, toX, y);
        game->handleTouchscreenEventsCharacterBikeSelection(3, toX, y);
    }

    // With a view 320 high, y 280 falls in the lower half, which moves the bikes, and y 40 in the
    // upper half, which moves the characters.
    static constexpr int32_t BIKE_ROW_Y = 280;
    static constexpr int32_t CHARACTER_ROW_Y = 40;

    // Members are built in this order and destroyed in reverse, so the clock and the tables are
    // still there when the game is let go.
    FakeLoopClock clock{1'000'000};
    TableStore store;
    JavaPtr<ShowcaseGame> game;
    JavaPtr<ViewProbeRenderer> probe;
    Game3d::WidgetRef root;
};

using TrickBook = ShowcaseFixture;
using Selection = ShowcaseFixture;

// ---- the trick list

TEST_F(TrickBook, ListsTheUnlockedTricksOrTheLastMissionsNewTrickAndTakesTheFirstAsEntry) {
    struct Case {
        const char* name;
        int32_t menu;
        int32_t unlocked;
        int32_t newlyUnlocked;
        std::vector<int32_t> listed;
        int32_t entry;
    };
    // Each set bit lists one trick: 0x30D has bits 0, 2, 3, 8 and 9, and 0x300 has bits 8 and 9.
    // For menu 13 the mask 0x28 holds bits 3 and 5, and only the lower one is listed.
    const Case cases[] = {
        {"nothing unlocked", Game3d::MENU_TRICK_BOOK_TILED, 0, 0, {}, 0},
        {"the default tricks", Game3d::MENU_TRICK_BOOK_TILED, 0x30D, 0, {0, 2, 3, 8, 9}, 0},
        {"later tricks only", Game3d::MENU_TRICK_BOOK_TILED, 0x300, 0, {8, 9}, 8},
        {"menu 13: the lowest new trick", Game3d::MENU_TRICK_BOOK, 0x30D, 0x28, {3}, 3},
        {"menu 13: no new trick", Game3d::MENU_TRICK_BOOK, 0x30D, 0, {}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->unlockedTricks = c.unlocked;
        game->newlyUnlockedTricks = c.newlyUnlocked;
        // No case expects 17, so the cases that want 0 prove that building the list sets the entry
        // even when the list stays empty.
        game->trickBookEntry = 17;
        EXPECT_EQ(buildBook(c.menu), c.listed);
        EXPECT_EQ(game->trickBookEntry, c.entry);
    }
}

TEST_F(TrickBook, ARowCarriesTheTricksNameClassTextAndPicture) {
    game->unlockedTricks = 1 << 3;  // trick 3: class 2
    ASSERT_EQ(buildBook(Game3d::MENU_TRICK_BOOK_TILED), std::vector<int32_t>{3});
    std::vector<Game3d::WidgetRef> rows;
    // Collects a widget with any activate action, not just trick rows, so the size check below
    // also fails on a stray clickable widget. It is a std::function captured by reference because
    // the lambda calls itself.
    std::function<void(const Game3d::WidgetRef&)> find = [&](const Game3d::WidgetRef& w) {
        if (w->getActivateAction() != 0) {
            rows.push_back(w);
        }
        for (int32_t i = 0; i < w->getNumChildren(); ++i) {
            find(w->getChild(i));
        }
    };
    find(root);
    ASSERT_EQ(rows.size(), 1u);
    const Game3d::WidgetRef row = rows[0];
    EXPECT_FALSE(row->isListItem());
    EXPECT_TRUE(row->isSelectable());
    EXPECT_EQ(row->getActivateAction(), core::ActionHandler::createAction(43, 3));
    EXPECT_EQ(row->getLayout(), 6);
    ASSERT_EQ(row->getNumChildren(), 3);
    const Game3d::WidgetRef name = row->getChild(0);
    EXPECT_EQ(name->getSpacingX(), 8);
    EXPECT_EQ(name->getSpacingY(), 0);
    EXPECT_EQ(name->getText(), Tables::getValue(Game3d::TRICK_TABLE, 3, Game3d::TRICK_NAME));
    EXPECT_EQ(name->getAlignment(), 20);
    // Text 290 belongs to class 2. This stops the test if the table gives trick 3 another class,
    // before the text check could fail for a misleading reason.
    ASSERT_EQ(Tables::getValue(Game3d::TRICK_TABLE, 3, Game3d::TRICK_CLASS), 2);
    EXPECT_EQ(row->getChild(1)->getText(), 290);
    const Game3d::WidgetRef image = row->getChild(2);
    EXPECT_EQ(image->getImage(), Tables::getValue(Game3d::TRICK_TABLE, 3, Game3d::TRICK_IMAGE));
    EXPECT_EQ(image->getColor(), 0x2FFFFFFF);
    EXPECT_EQ(image->getFixedWidth(), 320);
    // Whole-number division: 327680 / 1638 gives a height of 200 for the width of 320.
    EXPECT_EQ(image->getFixedHeight(), 320 * 1024 / 1638);
}

// ---- the demo

TEST_F(TrickBook, EnteringSwapsTheLightsAndBuildsTheBikeAndRider) {
    // Made-up light ids, so the log shows whether the lights found in the two slots are the ones
    // switched off.
    game->courseLights[0] = 7;
    game->courseLights[1] = 8;
    // Takes the log and drops it, so the comparison below starts at enterTrickBook.
    probe->take();
    game->enterTrickBook();
    // The order matters: each slot's old light goes off before its replacement is made, one slot
    // after the other.
    const std::vector<std::string> lights = {"off 7", "light 329 3", "off 8", "light 329 4"};
    EXPECT_EQ(probe->take(), lights);
    // The slots must now hold the new lights' ids, or a later switch-off would name lights 7 and 8
    // again.
    EXPECT_EQ(game->courseLights[0], 4);
    EXPECT_EQ(game->courseLights[1], 5);
    EXPECT_EQ(idsOf(game->bikeShowcaseIds), std::vector<int32_t>{2});
    // Only one rider is built although the fixture unlocks four characters; the demo does not
    // follow the unlock mask.
    EXPECT_EQ(idsOf(game->characterShowcaseIds), std::vector<int32_t>{0});
    EXPECT_TRUE((*game->characterShowcases)[0]->isActive());
    EXPECT_EQ(game->cameraPosition->z, 20000);
}

TEST_F(TrickBook, ADemoTickBeforeEnteringDoesNothing) {
    // A tick that ran would add 539 and leave 639, so an unchanged 100 shows that it returned
    // before touching the time.
    game->timeAccumulator = 100;
    for (int32_t menu : {Game3d::MENU_TRICK_BOOK, Game3d::MENU_TRICK_BOOK_TILED}) {
        game->menu = menu;
        game->tickTrickBookDemo();
    }
    EXPECT_EQ(game->timeAccumulator, 100);
    EXPECT_EQ(game->trickBookSteps, 0);
    EXPECT_EQ(game->bikeShowcases, nullptr);
}

TEST_F(TrickBook, SlowMotionRunsOneStepPerWhole1024And539AFrame) {
    game->menu = Game3d::MENU_TRICK_BOOK_TILED;
    game->enterTrickBook();
    // Starts from zero, so the remainder check in the loop needs no offset.
    game->timeAccumulator = 0;
    const auto rider = (*game->characterShowcases)[0];
    int32_t stepFrames = 0;
    int32_t restarts = 0;
    int32_t riderTicks = 0;
    // 1024 frames add 1024 * 539, which is exactly 539 whole steps with nothing left over. The
    // first frame reaches 539 and makes no step; the second reaches 1078, makes one and keeps 54.
    for (int32_t frame = 0; frame < 1024; ++frame) {
        const int32_t before = game->trickBookSteps;
        const bool running = rider->isAnimated();
        const int32_t time = rider->animationTime;
        game->tickTrickBookDemo();
        // Each rider tick moves its animation time on by one; a restart
        // starts it again from 0.
        const bool restarted = !running || rider->animationTime < time;
        restarts += restarted ? 1 : 0;
        // After a restart the time counts from 0, so the new value itself is the number of ticks;
        // otherwise it is the difference from before the frame. Subtracting the old time after a
        // restart would count backwards.
        riderTicks += rider->animationTime - (restarted ? 0 : time);
        const int32_t steps = game->trickBookSteps - before;
        // 539 is less than 1024, so the remainder plus one frame's share never holds two whole
        // steps.
        ASSERT_LE(steps, 1) << "frame " << frame;
        stepFrames += steps;
        ASSERT_EQ(game->timeAccumulator, (frame + 1) * 539 % 1024) << "frame " << frame;
    }
    EXPECT_EQ(game->trickBookSteps, 539);
    EXPECT_EQ(stepFrames, 539);
    // The rider alone ticks: once a step, and once more at each restart.
    EXPECT_GE(restarts, 1);
    EXPECT_EQ(riderTicks, 539 + restarts);
}

TEST_F(TrickBook, AChangedEntryPlaysOnceTheRunningAnimationFinishes) {
    game->menu = Game3d::MENU_TRICK_BOOK_TILED;
    game->enterTrickBook();
    const auto rider = (*game->characterShowcases)[0];
    const int32_t first = Tables::getValue(Game3d::TRICK_TABLE, 0, Game3d::TRICK_ANIMATION);
    const int32_t second = Tables::getValue(Game3d::TRICK_TABLE, 3, Game3d::TRICK_ANIMATION);
    // The loop below sees the change only through the animation number, so two tricks sharing one
    // would make it run to its limit.
    ASSERT_NE(first, second);
    game->updateTrickbookInfo(0);
    game->tickTrickBookDemo();
    ASSERT_EQ(rider->getAnimation(), first);
    // A second tick before the entry changes, so the change comes while the first trick is already
    // playing.
    game->tickTrickBookDemo();
    game->updateTrickbookInfo(3);
    int32_t frames = 0;
    int32_t lastTime = rider->getAnimationTime();
    // The limit turns a switch that never comes into a failed check instead of an endless loop.
    // The animation is tested first, so the second trick's time is not compared with the first
    // one's.
    while (rider->getAnimation() == first && frames < 5000) {
        // A time that drops while the first trick is still on would mean it was started over
        // instead of giving way to the new entry.
        ASSERT_GE(rider->getAnimationTime(), lastTime) << "the first trick ran to its end";
        lastTime = rider->getAnimationTime();
        game->tickTrickBookDemo();
        ++frames;
    }
    EXPECT_GT(frames, 1);
    EXPECT_EQ(rider->getAnimation(), second);
}

// ---- the selection

TEST_F(Selection, ShowsTheUnlockedBikesAndCharactersAndStoresWhatItShows) {
    // The option and id fields are table rows, while shownBike and shownCharacter are positions in
    // the lists of ids. With ids {0, 2}, bike 2 is shown at index 1.
    struct Case {
        const char* name;
        int32_t bikes, characters;          // unlock masks
        int32_t option0, option1;           // stored before
        int32_t missionBike, missionRider;  // mission 0's columns 7 and 8
        std::vector<int32_t> bikeIds, characterIds;
        int32_t shownBike, shownCharacter;  // indexes
        int32_t wantOption0, wantOption1;
        bool fixed;
    };
    // A stored choice missing from the row falls back to index 0 and is written back: with mask 5
    // the stored bike 3 becomes 0. A bike or character fixed by the mission is shown even when
    // locked, and the stored option stays: bike 3 is shown while option 0 keeps 2. An empty mask
    // still offers entry 0.
    const Case cases[] = {
        {"default masks", 5, 1, 2, 0, -1, -1, {0, 2}, {0}, 1, 0, 2, 0, false},
        {"a stored bike that is locked", 5, 1, 3, 0, -1, -1, {0, 2}, {0}, 0, 0, 0, 0, false},
        {"a character outside the table", 5, 3, 0, 9, -1, -1, {0, 2}, {0, 1}, 0, 0, 0, 0, false},
        {"masks of 0", 0, 0, 1, 1, -1, -1, {0}, {0}, 0, 0, 0, 0, true},
        {"a fixed, locked bike", 5, 1, 2, 0, 3, -1, {3}, {0}, 0, 0, 2, 0, true},
        {"a fixed character", 5, 3, 0, 1, -1, 2, {0, 2}, {2}, 0, 0, 0, 1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Written for each case, -1 included, because the table keeps what the case before put
        // there.
        missionZeroRides(c.missionBike, c.missionRider);
        game->unlockedBikes = c.bikes;
        game->unlockedCharacters = c.characters;
        (*game->getOptions())[0] = c.option0;
        (*game->getOptions())[1] = c.option1;
        game->enterCharacterSelection();
        EXPECT_EQ(idsOf(game->bikeShowcaseIds), c.bikeIds);
        EXPECT_EQ(idsOf(game->characterShowcaseIds), c.characterIds);
        EXPECT_EQ(game->selectedBike, c.shownBike);
        EXPECT_EQ(game->selectedCharacter, c.shownCharacter);
        EXPECT_EQ((*game->getOptions())[0], c.wantOption0);
        EXPECT_EQ((*game->getOptions())[1], c.wantOption1);
        EXPECT_EQ(game->bikeFixed, c.fixed);
        EXPECT_EQ(game->cameraPosition->z, 20000);
        // A frame of the screen runs on whatever the rows hold.
        game->tickCharacterBikeSelection();
        // Nothing is checked after these; they must only run through, also on a bike row with a
        // single entry.
        swipe(300, 100, BIKE_ROW_Y);
        swipe(300, 100, CHARACTER_ROW_Y);
    }
}

TEST_F(Selection, BikesStandInARowAndTheSelectableCountIsRight) {
    game->unlockedBikes = 0xF;
    game->enterCharacterSelection();
    ASSERT_EQ(game->bikeShowcases->length, 4);
    auto p = jnew<core::Point3D>();
    auto q = jnew<core::Point3D>();
    (*game->bikeShowcases)[0]->getPosition(p);
    (*game->bikeShowcases)[3]->getPosition(q);
    // First to fourth bike is three gaps, so 45000 along x and -37500 along z.
    EXPECT_EQ(q->x - p->x, 3 * 15000);
    EXPECT_EQ(q->z - p->z, 3 * -12500);
    EXPECT_TRUE(game->isCharacterOrBikeSelectable());
    // From here on the masks and the mission change without entering again, so the answer has to
    // come from them and not from the rows already built.
    game->unlockedBikes = 1;
    game->unlockedCharacters = 1;
    EXPECT_FALSE(game->isCharacterOrBikeSelectable());
    missionZeroRides(3, -1);
    // The bike is fixed, but mask 3 leaves two characters to choose from, and one free choice is
    // enough.
    game->unlockedCharacters = 3;
    EXPECT_TRUE(game->isCharacterOrBikeSelectable());
    // Now the mission fixes the rider too, so the two unlocked characters no longer count.
    missionZeroRides(3, 1);
    EXPECT_FALSE(game->isCharacterOrBikeSelectable());
}

TEST_F(Selection, ASwipeLongerThanASeventhOfTheWidthStepsOnceClampedAndStores) {
    struct Case {
        const char* name;
        int32_t startIndex;
        int32_t dx;
        int32_t index;
        bool changed;  // countdown, option and action 22
    };
    // The limit is 480 / 7 = 68 and the distance must exceed it: -68 does nothing, -69 steps. A
    // swipe past either end keeps its index but still counts as a change, with the countdown, the
    // stored option and the action.
    const Case cases[] = {
        {"exactly a seventh", 0, -68, 0, false},    {"one pixel more", 0, -69, 1, true},
        {"to the right", 1, 69, 0, true},           {"past the last bike", 1, -200, 1, true},
        {"before the first bike", 0, 200, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        game->unlockedBikes = 5;
        (*game->getOptions())[0] = c.startIndex == 0 ? 0 : 2;
        // Entering reads the option set above, so the marker 99 goes in only afterwards. It must
        // also end the countdown of 20 left by the case before, or this case's swipe would be
        // ignored.
        game->enterCharacterSelection();
        ASSERT_EQ(game->selectedBike, c.startIndex);
        (*game->getOptions())[0] = 99;
        game->actions.clear();
        game->lastCameraMode = 6;
        swipe(240, 240 + c.dx, BIKE_ROW_Y);
        EXPECT_EQ(game->selectedBike, c.index);
        EXPECT_EQ(game->bikeSwitchCountdown, c.changed ? 20 : 0);
        // Mask 5 puts bike 2 at index 1, so index 1 is stored as 2. A swipe that is too short
        // leaves the marker 99.
        EXPECT_EQ((*game->getOptions())[0], c.changed ? (c.index == 0 ? 0 : 2) : 99);
        EXPECT_EQ(game->lastCameraMode, c.changed ? -1 : 6);
        const std::vector<int32_t> refresh = {core::ActionHandler::createAction(22, 0)};
        EXPECT_EQ(game->actions, c.changed ? refresh : std::vector<int32_t>{});
        EXPECT_EQ(game->bikeDragOffset->x, 0);
        EXPECT_EQ(game->selectedCharacter, 0);
    }
}

// The caption names the bike (text 118) and a caption of its own the rider;
// a swipe changes only its own row's name, and the screen is laid out again
// so the changed name stays centred.
TEST_F(Selection, EachRowsSwipeNamesItsChoiceInItsOwnCaption) {
    // The parameter hides the helper function of the same name, which is why the call is written
    // with its full namespace.
    auto shown = [](int32_t text) { return vx::test::text(localization::Text::t(text)); };
    auto nameOf = [](int32_t table, int32_t row, int32_t column) {
        return vx::test::text(localization::Text::t(Tables::getValue(table, row, column)));
    };
    vxtest::installNumberedTexts();
    const std::vector<int32_t> refresh = {core::ActionHandler::createAction(22, 0)};
    game->unlockedBikes = 5;
    game->enterCharacterSelection();
    const std::string hint = shown(Game3d::TEXT_CHOOSE_BIKE);
    // Until the first bike swipe the bike's caption holds the hint, while the rider's caption has
    // the name from the start.
    EXPECT_EQ(shown(Game3d::TEXT_BIKE_NAME), hint);
    EXPECT_EQ(shown(Game3d::TEXT_RIDER_NAME),
              nameOf(Game3d::CHARACTER_TABLE, 0, Game3d::CHARACTER_NAME));

    game->actions.clear();
    swipe(300, 200, CHARACTER_ROW_Y);
    ASSERT_EQ(game->selectedCharacter, 1);
    EXPECT_EQ(shown(Game3d::TEXT_RIDER_NAME),
              nameOf(Game3d::CHARACTER_TABLE, 1, Game3d::CHARACTER_NAME));
    EXPECT_EQ(shown(Game3d::TEXT_BIKE_NAME), hint);
    EXPECT_EQ(game->actions, refresh);

    // Stands in for running out the lock-out the character change began, so that it cannot get in
    // the way of the bike swipe.
    game->characterSwitchCountdown = 0;
    game->actions.clear();
    swipe(300, 200, BIKE_ROW_Y);
    ASSERT_EQ(game->selectedBike, 1);
    // Index 1 under mask 5 is bike 2, so the name comes from table row 2 and not row 1.
    EXPECT_EQ(shown(Game3d::TEXT_BIKE_NAME), nameOf(Game3d::BIKE_TABLE, 2, Game3d::BIKE_NAME));
    EXPECT_EQ(shown(Game3d::TEXT_RIDER_NAME),
              nameOf(Game3d::CHARACTER_TABLE, 1, Game3d::CHARACTER_NAME));
    EXPECT_EQ(game->actions, refresh);
    // Equal captions would let a mix-up of the two pass the checks above.
    EXPECT_NE(shown(Game3d::TEXT_BIKE_NAME), shown(Game3d::TEXT_RIDER_NAME));
}

TEST_F(Selection, TwentyFramesAfterAChangeOnlyPressesCount) {
    game->unlockedBikes = 0xF;
    game->enterCharacterSelection();
    swipe(300, 100, BIKE_ROW_Y);
    ASSERT_EQ(game->selectedBike, 1);
    // The swipe left the countdown at 20 and the tick comes last in each pass, so the twentieth
    // pass still tests a locked screen with 1 left.
    for (int32_t frame = 0; frame < 20; ++frame) {
        SCOPED_TRACE(frame);
        EXPECT_TRUE(
            game->handleTouchscreenEventsCharacterBikeSelection(1, 400 - frame, BIKE_ROW_Y));
        // The start differs in each frame, so this shows that a press during the lock-out is
        // really stored. The drag and release to x 50 are far longer than 68 pixels and still
        // change nothing.
        EXPECT_EQ(game->selectionTouchStart->x, 400 - frame);
        EXPECT_FALSE(game->handleTouchscreenEventsCharacterBikeSelection(2, 50, BIKE_ROW_Y));
        EXPECT_EQ(game->bikeDragOffset->x, 0);
        EXPECT_FALSE(game->handleTouchscreenEventsCharacterBikeSelection(3, 50, BIKE_ROW_Y));
        EXPECT_EQ(game->selectedBike, 1);
        game->tickCharacterBikeSelection();
    }
    EXPECT_EQ(game->bikeSwitchCountdown, 0);
    game->handleTouchscreenEventsCharacterBikeSelection(1, 400, BIKE_ROW_Y);
    game->handleTouchscreenEventsCharacterBikeSelection(2, 100, BIKE_ROW_Y);
    // The or of both parts is nonzero when either one is, so the check does not depend on the
    // direction in which the view moves.
    EXPECT_NE(game->bikeDragOffset->x | game->bikeDragOffset->z, 0) << "a drag moves the view";
    game->handleTouchscreenEventsCharacterBikeSelection(3, 100, BIKE_ROW_Y);
    // A swipe of 300 pixels covers more than four sevenths of the width and still moves one bike
    // on.
    EXPECT_EQ(game->selectedBike, 2);
}

TEST_F(Selection, AllCharactersShowWhileTheUpperHalfIsDraggedAndTheChosenOneAfter) {
    game->unlockedCharacters = 0xF;
    game->enterCharacterSelection();
    auto visible = [&] {
        std::vector<int32_t> out;
        for (int32_t j = 0; j < game->characterShowcases->length; ++j) {
            out.push_back((*game->characterShowcases)[j]->isVisible() ? 1 : 0);
        }
        return out;
    };
    // Visibility is set by the tick, so one has to run before the first look.
    game->tickCharacterBikeSelection();
    EXPECT_EQ(visible(), (std::vector<int32_t>{1, 0, 0, 0}));
    game->handleTouchscreenEventsCharacterBikeSelection(1, 300, CHARACTER_ROW_Y);
    game->handleTouchscreenEventsCharacterBikeSelection(2, 200, CHARACTER_ROW_Y);
    EXPECT_TRUE(game->showAllCharacters);
    EXPECT_NE(game->characterDragOffset->x | game->characterDragOffset->z, 0);
    game->tickCharacterBikeSelection();
    EXPECT_EQ(visible(), (std::vector<int32_t>{1, 1, 1, 1}));
    game->handleTouchscreenEventsCharacterBikeSelection(3, 200, CHARACTER_ROW_Y);
    EXPECT_FALSE(game->showAllCharacters);
    EXPECT_EQ(game->selectedCharacter, 1);
    EXPECT_EQ((*game->getOptions())[1], 1);
    EXPECT_EQ(game->characterSwitchCountdown, 19) << "the change ticks the screen once";
    // No tick is called here after the release; the one the change runs itself has already hidden
    // the other characters.
    EXPECT_EQ(visible(), (std::vector<int32_t>{0, 1, 0, 0}));
    EXPECT_EQ(game->selectedBike, 0);
}

TEST_F(Selection, TheChosenBikeStandsAloneAtRestAndTheRowShowsWhileASwipeMovesIt) {
    game->unlockedBikes = 0x7;
    game->enterCharacterSelection();
    auto visible = [&] {
        std::vector<int32_t> out;
        for (int32_t i = 0; i < game->bikeShowcases->length; ++i) {
            out.push_back((*game->bikeShowcases)[i]->isVisible() ? 1 : 0);
        }
        return out;
    };
    game->tickCharacterBikeSelection();
    EXPECT_EQ(visible(), (std::vector<int32_t>{1, 0, 0}));
    game->handleTouchscreenEventsCharacterBikeSelection(1, 300, BIKE_ROW_Y);
    game->handleTouchscreenEventsCharacterBikeSelection(2, 200, BIKE_ROW_Y);
    game->tickCharacterBikeSelection();
    EXPECT_EQ(visible(), (std::vector<int32_t>{1, 1, 1})) << "dragged";
    game->handleTouchscreenEventsCharacterBikeSelection(3, 200, BIKE_ROW_Y);
    ASSERT_EQ(game->selectedBike, 1);
    // Unlike the characters, the bikes stay in view after the release while the view moves to the
    // chosen one.
    game->tickCharacterBikeSelection();
    EXPECT_EQ(visible(), (std::vector<int32_t>{1, 1, 1})) << "gliding to the new bike";
    // With the tick above this makes 21, one more than the countdown of 20 that the swipe started.
    for (int32_t frame = 0; frame < 20; ++frame) {
        game->tickCharacterBikeSelection();
    }
    EXPECT_EQ(visible(), (std::vector<int32_t>{0, 1, 0})) << "at rest again";
}

TEST_F(Selection, TheBreathingPoseStaysBetween64And98) {
    // Both start outside the expected range, so the first sample replaces them and the two limits
    // must really be reached.
    int32_t low = 1000, high = 0;
    for (int64_t ms = 0; ms < 1024; ++ms) {
        // The offset is far beyond 32 bits, so the time has to be reduced in 64-bit arithmetic
        // before it is narrowed; cutting it off first could give a negative value.
        const int32_t t = Game3d::breathingTime(ms + 1'700'000'000'000LL);
        low = t < low ? t : low;
        high = t > high ? t : high;
    }
    EXPECT_EQ(low, 64);
    EXPECT_EQ(high, 98);
}

}  // namespace

}  // namespace vx::test

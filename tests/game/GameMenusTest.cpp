// The game's menu screens: where items go, the row highlight, the mission,
// statistics and achievement lists, the trick book's filter, the intro text,
// the default options, the screen fixes of a new menu and the gesture
// overlay's values. Each step that looks for "the first widget of type N"
// is also run on a screen without one.
#include <tuple>

#include "GameScreensFixture.h"
#include "javax/microedition/midlet/MIDlet.h"

namespace vx::test {
namespace {

using game3d::Game3d;
using WidgetRef = Game3d::WidgetRef;

// Builds small widget trees by hand, runs one menu method of the game on them and reads back the
// widgets, the texts and the recorded calls. The tests go from choosing a container for an item,
// through filling the lists, to what happens when a menu is created or the language changes. List
// builders write in two places: the widgets carry text ids, and the texts behind those ids are
// replaced with formatted values. For that reason tests check both, and some mark a text
// beforehand to prove that it was left alone.
class GameMenus : public GameScreensBase {
  protected:
    // A screen (type 0) holding one widget of each given type.
    static WidgetRef screenWith(const std::vector<int32_t>& types) {
        // Children are added in the order given, so getChild(i) is the widget of types[i] and the
        // tests index by that.
        WidgetRef screen = widgetOfType(0);
        for (int32_t t : types) {
            screen->addChild(widgetOfType(t));
        }
        return screen;
    }
};

TEST_F(GameMenus, EachItemTypeGoesIntoItsContainerOrTheRoot) {
    struct Row {
        int32_t item;
        std::vector<int32_t> containers;
        int32_t expected;  // widget type of the container; 0: the root
    };
    // Types 5 and 6 prefer container 10 and fall back to 11; the others accept one kind. A
    // container of the wrong kind does not count: 45 with only a 10 goes to the root, and so does
    // 3 with all of them present. Type 27 stays at the root although 24 to 26 go into 22.
    const Row rows[] = {
        {5, {10, 11}, 10}, {5, {11}, 11},  {5, {}, 0},
        {6, {10, 11}, 10}, {6, {11}, 11},  {9, {11}, 11},
        {9, {}, 0},        {16, {13}, 13}, {16, {}, 0},
        {45, {13}, 13},    {45, {10}, 0},  {24, {22}, 22},
        {25, {22}, 22},    {26, {22}, 22}, {26, {}, 0},
        {39, {38}, 38},    {39, {}, 0},    {49, {51}, 51},
        {49, {}, 0},       {27, {22}, 0},  {3, {10, 11, 13, 22, 38, 51}, 0},
    };
    for (const Row& row : rows) {
        WidgetRef screen = screenWith(row.containers);
        WidgetRef container = game->getContainerFor(screen, widgetOfType(row.item));
        EXPECT_EQ(container->getWidgetType(), row.expected) << "item type " << row.item;
        // The root has to be the very screen that was passed in, not merely some widget of type 0.
        EXPECT_EQ(container == screen, row.expected == 0) << "item type " << row.item;
    }
}

TEST_F(GameMenus, TheSoftkeysAreTheGamesWidgetTypes) {
    EXPECT_EQ(game->getSoftkeyWidgetType(0), 14);
    EXPECT_EQ(game->getSoftkeyWidgetType(1), 15);
    // The area is found by its type, 12, and not by its place, so another widget comes first here.
    // Without one the result is null, which a caller has to expect.
    WidgetRef screen = screenWith({3, 12});
    EXPECT_EQ(game->getSoftkeyArea(screen), screen->getChild(1));
    EXPECT_EQ(game->getSoftkeyArea(screenWith({3})), nullptr);
    EXPECT_TRUE(game->isRMSAccessAllowed());
}

TEST_F(GameMenus, ARowsLabelShowsWhetherTheRowIsActiveAndEnabled) {
    struct Row {
        int32_t type;
        bool active;
        bool enabled;
        int32_t spacing;
        int32_t font;
    };
    // A mission row (25) keeps its spacing and needs no new layout: only a
    // locked one's label changes, to the disabled font (its label is its
    // first text, after the medal's image).
    const Row rows[] = {{24, true, true, 12, 2},  {24, false, true, 6, 1}, {26, false, false, 6, 3},
                        {27, true, false, 12, 2}, {27, false, true, 6, 1}, {25, false, false, 0, 3},
                        {25, true, true, 0, 1},   {25, false, true, 0, 1}};
    for (const Row& row : rows) {
        WidgetRef label = widgetOfType(SCREENS_TYPE_TEXT);
        // The vertical spacing of 5 is a marker: setItemBorder may change the horizontal value
        // only.
        label->setSpacing(0, 5);
        // An enabled mission row starts in font 3, the disabled font, so the expected 1 can come
        // only from the call under test.
        label->setFont(row.type == 25 && row.enabled ? 3 : 0);
        WidgetRef w = row.type == 25 ? withChildren(widgetOfType(row.type),
                                                    {widgetOfType(SCREENS_TYPE_IMAGE), label})
                                     : withChildren(widgetOfType(row.type), {label});
        w->setEnabled(row.enabled);
        // Throws away whatever building the row has logged, so that the refresh counted below
        // belongs to setItemBorder.
        game->takeLog();
        game->setItemBorder(w, row.active);
        EXPECT_EQ(label->getSpacingX(), row.spacing) << row.type;
        EXPECT_EQ(label->getSpacingY(), 5) << row.type;
        EXPECT_EQ(label->getFont(), row.font) << row.type;
        const std::vector<std::string> refresh = {"refresh"};
        EXPECT_EQ(game->takeLog(), row.type == 25 ? std::vector<std::string>{} : refresh)
            << row.type;
    }
    // A row without children and a widget of another type: nothing at all.
    for (int32_t type : {24, 26, 27, 25}) {
        game->setItemBorder(widgetOfType(type), true);
    }
    EXPECT_TRUE(game->takeLog().empty());
}

TEST_F(GameMenus, TilesAreFilledRedOnlyWhileActiveExceptTwo) {
    for (int32_t node : {31, 32, 33}) {
        WidgetRef tile = widgetOfNode(node);
        // Remembered before activation, because the two tiles that are left out must keep whatever
        // colour they had.
        const int32_t colour = tile->getColor();
        game->itemActivated(tile);
        const bool filled = (tile->getFlags() & gui::Widget::FLAG_FILL) != 0;
        if (node == 33) {
            // The top byte 7F is the opacity and the next one full red. Deactivation is checked by
            // the fill flag, not by the colour.
            EXPECT_EQ(tile->getColor(), 0x7FFF0000);
            EXPECT_TRUE(filled);
            game->itemDeactivated(tile);
            EXPECT_EQ(tile->getFlags() & gui::Widget::FLAG_FILL, 0);
        } else {
            EXPECT_EQ(tile->getColor(), colour) << node;
            EXPECT_FALSE(filled) << node;
        }
    }
}

TEST_F(GameMenus, MissionRowsGetTheirMedalAndATextByKind) {
    // Missions 1 to 6 and a row for mission 9; mission 3's text is set.
    WidgetRef list = widgetOfType(22);
    for (int32_t m : {1, 2, 3, 4, 5, 6, 9}) {
        // The medal image sits one level deeper than the text: it is the first child of the inner
        // widget, while the text is the row's second child.
        WidgetRef inner = withChildren(widgetOfType(2), {widgetOfType(SCREENS_TYPE_IMAGE)});
        WidgetRef row = withChildren(widgetOfType(25), {inner, widgetOfType(SCREENS_TYPE_TEXT)});
        // The mission number is carried by the row's click action, type 25 with the mission as
        // parameter. The row for mission 9 is seventh in the list, so number and position are not
        // the same thing.
        row->setClickAction(core::ActionHandler::createAction(25, m));
        list->addChild(row);
    }
    // Set before the list is filled: a row that already has a text keeps it, so mission 3 must
    // still show 7 afterwards.
    list->getChild(2)->getChild(1)->setText(7);
    WidgetRef other = withChildren(widgetOfType(25), {widgetOfType(SCREENS_TYPE_TEXT)});
    // This row's action has another type, so it names no mission and its text must stay at -1.
    other->setClickAction(core::ActionHandler::createAction(17, 1));
    list->addChild(other);
    game->createMissionsMenu(withChildren(widgetOfType(0), {list}));

    // Mission 6 gets a medal image but no text. Mission 9 gets nothing, and -1 is the value of a
    // widget that was never set.
    const int32_t texts[] = {43, 41, 7, 45, 42, -1, -1};
    const int32_t medals[] = {90, 93, 90, 91, 90, 90, -1};
    for (int32_t i = 0; i < 7; ++i) {
        WidgetRef row = list->getChild(i);
        EXPECT_EQ(row->getChild(1)->getText(), texts[i]) << "row " << i;
        WidgetRef inner = row->getChild(0);
        EXPECT_EQ(inner->getChild(0)->getImage(), medals[i]) << "row " << i;
        // The flow layout is set along with the medal, so rows 0 to 5 have it and the row for
        // mission 9 does not.
        EXPECT_EQ(inner->getLayout() == gui::Widget::LAYOUT_HFLOW, i < 6) << "row " << i;
    }
    EXPECT_EQ(other->getChild(0)->getText(), -1);
    // A screen without a mission list is left as it is.
    game->createMissionsMenu(widgetOfType(0));
}

TEST_F(GameMenus, StatisticsListTheShownRowsInTheirFormats) {
    using localization::Text;
    WidgetRef screen = widgetOfType(0);
    game->createStatisticsMenu(screen, 456);
    ASSERT_EQ(screen->getNumChildren(), 4);  // row 1 is hidden
    // The hidden table row leaves a gap in the text ids but not in the menu item ids, which count
    // the shown rows: the second child has id 1 and shows table row 2.
    const int32_t labels[] = {300, 302, 303, 304};
    const int32_t values[] = {400, 402, 403, 404};
    for (int32_t i = 0; i < 4; ++i) {
        WidgetRef row = screen->getChild(i);
        EXPECT_EQ(row->getMenuItemID(), i);
        EXPECT_EQ(row->getChild(0)->getText(), labels[i]);
        EXPECT_EQ(row->getChild(1)->getText(), values[i]);
        EXPECT_EQ(row->getChild(0)->getSpacingX(), 8);
        EXPECT_EQ(row->getChild(1)->getSpacingY(), 0);
    }
    EXPECT_EQ(textOf(400), vxtest::cstr(Text::formatAsTime(65000)));
    // The text of the hidden row is not formatted either and keeps its original content.
    EXPECT_EQ(textOf(401), "text401");
    EXPECT_EQ(textOf(402), vxtest::cstr(Text::formatAsPercentage(75)));
    EXPECT_EQ(textOf(403), vxtest::cstr(Text::formatAsDistance(1347)));
    EXPECT_EQ(textOf(404), "12345");
}

TEST_F(GameMenus, DistancesNeverOverflowIntoNegativeValues) {
    using localization::Text;
    // The first two pairs are neighbours on either side of 2097152. The others are at the top of
    // the range: the conversion enlarges the value, so 2147483647 would pass the limit and is held
    // there instead of turning negative.
    const std::pair<int32_t, int32_t> rows[] = {
        {1556147, 2097151}, {1556148, 2097152}, {1593495112, 2147483646}, {2147483647, 2147483647}};
    for (const auto& [stored, shown] : rows) {
        // Row 3, column 4 is the stored distance. The menu must be built again after each change,
        // since building it is what writes text 403.
        core::RM::setValue(456, 3, 4, stored);
        game->createStatisticsMenu(widgetOfType(0), 456);
        EXPECT_EQ(textOf(403), vxtest::cstr(Text::formatAsDistance(shown))) << stored;
    }
}

TEST_F(GameMenus, AchievementsShowDoneNotDoneOrProgress) {
    using localization::Text;
    // A marker for the last row: its value text must not be touched, so this content has to
    // survive the call.
    Text::setString(423, vxtest::jstr("kept"));
    WidgetRef screen = widgetOfType(0);
    game->createAchievementsMenu(screen, 457);
    ASSERT_EQ(screen->getNumChildren(), 4);
    for (int32_t r = 0; r < 4; ++r) {
        // A click carries the row number as the parameter of action 52, which ends in
        // achievementClicked with that number.
        EXPECT_EQ(screen->getChild(r)->getClickAction(), core::ActionHandler::createAction(52, r));
        EXPECT_EQ(screen->getChild(r)->getChild(0)->getText(), 310 + r);
        EXPECT_EQ(screen->getChild(r)->getChild(1)->getText(), 420 + r);
    }
    EXPECT_EQ(textOf(420), "text132");
    EXPECT_EQ(textOf(421), "text133");
    // The third achievement compares a statistic with a target, so its text shows the value
    // reached, 75, out of 100.
    EXPECT_EQ(textOf(422), vxtest::cstr(Text::formatAsXoutofY(75, 100)));
    EXPECT_EQ(textOf(423), "kept");
}

TEST_F(GameMenus, ProgressOfAStatisticPastTheTableLeavesTheTextAlone) {
    localization::Text::setString(422, vxtest::jstr("kept"));
    // The word is condition 16 with statistic 5 and target 100, or 16 + 5120 + 209715200 =
    // 209720336. The table ends before row 5, so there is no progress to show and the marked text
    // stays.
    core::RM::setValue(457, 2, 5, 16 | (5 << 10) | (100 << 21));
    game->createAchievementsMenu(widgetOfType(0), 457);
    EXPECT_EQ(textOf(422), "kept");
}

TEST_F(GameMenus, CustomListsFollowTheMenusTable) {
    struct Row {
        int32_t menu;
        int32_t custom;
        int32_t newTricks;
        std::vector<std::string> expected;
    };
    // The last argument is the lowest set bit of the new tricks: 0x28 has bits 3 and 5 set and
    // gives 8. The top bit alone gives the negative number, and 0 stays 0. Menu 25 passes -1
    // whatever is new.
    const Row rows[] = {
        {13, 326, 0, {"trickBook 13 326 0"}},
        {13, 326, 0x28, {"trickBook 13 326 8"}},
        {13, 326, static_cast<int32_t>(0x80000000u), {"trickBook 13 326 -2147483648"}},
        {25, 326, 0x28, {"trickBook 25 326 -1"}},
        {7, 454, 0, {"locationAwards"}},
        {7, 300, 0, {}},
    };
    for (const Row& row : rows) {
        game->newlyUnlockedTricks = row.newTricks;
        game->createCustomMenu(widgetOfType(0), row.menu, row.custom);
        EXPECT_EQ(game->takeLog(), row.expected) << row.menu << " " << row.custom;
    }
    // The lists for 456 and 457 are really built and not logged, so they are recognised by their
    // four rows.
    WidgetRef stats = widgetOfType(0);
    game->createCustomMenu(stats, 6, 456);
    EXPECT_EQ(stats->getNumChildren(), 4);
    WidgetRef achievements = widgetOfType(0);
    game->createCustomMenu(achievements, 6, 457);
    EXPECT_EQ(achievements->getNumChildren(), 4);
}

TEST_F(GameMenus, TheIntroScreenShowsTheTitleAndTheMissionsIntroText) {
    game->introTextId = 77;
    WidgetRef screen = screenWith({5, 16});
    game->createCustomMenu(screen, 4, 327);
    EXPECT_EQ(screen->getChild(0)->getText(), 345);
    EXPECT_EQ(screen->getChild(1)->getText(), 77);
    WidgetRef titleOnly = screenWith({5});
    game->createIntroMenu(titleOnly);
    EXPECT_EQ(titleOnly->getChild(0)->getText(), 345);
    // With neither a title nor a text widget the call must simply return.
    game->createIntroMenu(screenWith({}));
    // The mission set-up takes the intro text from column 16, the result's
    // message after a medal from column 17.
    for (auto [m, text, success] : {std::tuple{2, 62, 82}, {9, -1, -1}}) {
        // The qualified name runs the game's own method; the fixture's version would only log the
        // call. Mission 9 comes second, so its -1 also shows that the texts of mission 2 do not
        // linger.
        game->Game3d::prepareMissionStart(m);
        game->createIntroMenu(screen);
        EXPECT_EQ(screen->getChild(1)->getText(), text) << m;
        EXPECT_EQ(game->successTextId, success) << m;
    }
}

TEST_F(GameMenus, DefaultOptionsAreWrittenOnlyWhenAsked) {
    const int32_t defaults[] = {0, 0, 1, 1, 1, 0, 0, 0};
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(game->getOption(i), defaults[i]) << i;
    }
    // The fixture's game already has its defaults, so a second game is needed to see options that
    // were never written.
    auto fresh = jnew<ScreensGame>();
    fresh->VELMinvokeconstructor();
    // With false all eight stay 0. Options 2, 3 and 4, whose defaults are 1, are the ones that
    // would reveal a write.
    fresh->setInitialOptions(false);
    for (int32_t i = 0; i < 8; ++i) {
        EXPECT_EQ(fresh->getOption(i), 0) << i;
    }
}

TEST_F(GameMenus, SplashPanelsAndNarrowHeadersFillTheViewport) {
    // Table resources stand in for images: their width is their columns.
    const int32_t narrow = 454;
    const int32_t wide = 288;
    for (int32_t menu : {0, 1, 3}) {
        WidgetRef screen = screenWith({1, 10});
        screen->getChild(1)->setImage(narrow);
        game->onMenuCreated(screen, menu);
        // Menus 0 and 1 stretch the panel to the 480 by 320 viewport. Menu 3 leaves it at 0,
        // meaning no fixed size, yet its narrow header is still widened.
        const bool splash = menu != 3;
        EXPECT_EQ(screen->getChild(0)->getFixedWidth(), splash ? 480 : 0) << menu;
        EXPECT_EQ(screen->getChild(0)->getFixedHeight(), splash ? 320 : 0) << menu;
        EXPECT_EQ(screen->getChild(1)->getFixedWidth(), 480) << menu;
    }
    WidgetRef wideHeader = screenWith({10});
    wideHeader->getChild(0)->setImage(wide);
    WidgetRef noImage = screenWith({10});
    noImage->getChild(0)->setImage(-1);
    // A header that is wide enough and one without an image both keep a fixed width of 0.
    for (const WidgetRef& screen : {wideHeader, noImage}) {
        game->onMenuCreated(screen, 3);
        EXPECT_EQ(screen->getChild(0)->getFixedWidth(), 0);
    }
    // Screens without a panel or a header change nothing.
    game->onMenuCreated(screenWith({}), 0);
    WidgetRef loading = screenWith({});
    game->onMenuCreated(loading, 5);
    // Menu 5 puts its image on the screen widget itself, so it works without any children.
    EXPECT_EQ(loading->getImage(), 13);
}

// Answers for one property and returns null for the rest. The null test comes first because equals
// is called on the key.
JavaPtr<java::lang::String> gameMenusVersion(const JavaPtr<java::lang::String>& key) {
    if (key != nullptr &&
        key->equals(JavaPtr<java::lang::String>(new java::lang::String("MIDlet-Version")))) {
        return JavaPtr<java::lang::String>(new java::lang::String("2.5"));
    }
    return nullptr;
}

TEST_F(GameMenus, ALanguageChangeShowsTheVersionAndRefreshesAPausedMissionsTexts) {
    using javax::microedition::midlet::MIDlet;
    MIDlet::setAppPropertyLookup(gameMenusVersion);
    game->mission = 4;
    // In the menus a change only refreshes the screen and text 0, the version. While paused, the
    // mission is prepared again as well, after the refresh, so that its texts are fetched in the
    // new language.
    game->state = Game3d::STATE_MENUS;
    game->languageChanged();
    EXPECT_EQ(game->takeLog(), (std::vector<std::string>{"refresh"}));
    EXPECT_EQ(textOf(0), "2.5");
    game->state = Game3d::STATE_PAUSED;
    game->languageChanged();
    EXPECT_EQ(game->takeLog(), (std::vector<std::string>{"refresh", "prepareMissionStart 4"}));
    // The lookup is set on the class and not on this game, so it would outlive the test if it were
    // not cleared.
    MIDlet::setAppPropertyLookup(nullptr);
}

TEST_F(GameMenus, TheGestureOverlayGrowsAndShrinksOnce) {
    EXPECT_EQ(game->gestureFirst, -1) << "a new game's overlay shows no trick";
    game->startGestureOverlay(4, 9);
    EXPECT_EQ(game->gestureProgress, 0);
    EXPECT_EQ(game->gestureStep, 3208);
    EXPECT_EQ(game->gestureFirst, 4);
    EXPECT_EQ(game->gestureSecond, 9);
    // Fifteen steps of 3208 reach 48120, eight short of the 48128 that stopping sets before it
    // turns the step negative.
    game->gestureProgress = 15 * 3208;
    EXPECT_EQ(game->gestureProgress, 48120);
    game->stopGestureOverlay();
    // -1 marks the overlay as ended, while the second trick keeps its number.
    EXPECT_EQ(game->gestureFirst, -1);
    EXPECT_EQ(game->gestureProgress, 48128);
    EXPECT_EQ(game->gestureStep, -3208);
    EXPECT_EQ(game->gestureSecond, 9);
    game->gestureProgress = 20000;
    // A second stop finds the overlay already ended and must change nothing. Otherwise the
    // progress would jump from 20000 back to 48128 and the shrinking would start again.
    game->stopGestureOverlay();
    EXPECT_EQ(game->gestureProgress, 20000);
    EXPECT_EQ(game->gestureStep, -3208);
}

}  // namespace
}  // namespace vx::test

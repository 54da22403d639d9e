// The menu stack over a small menu set built by respack: the order of exit
// action, enter action and screen building, push and pop with their callers
// and remembered items, item numbering, softkeys and their anchors, the keys
// a change swallows, hidden menus, and the numbers outside the menus table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "core/ActionHandler.h"

namespace {

using core::ActionHandler;
using menu::Menu;
// The stack tests run over the fixture's small menu set.
class MenuStack : public vx::test::MenuSetTest {};
using Lines = std::vector<std::string>;

// takeLog hands over the log and empties it, so an expectation covers just the steps since the
// previous take. The order matters because an enter action can change state that the screen is
// then built from.
TEST_F(MenuStack, ChangeRunsTheOldExitThenTheNewEnterBeforeTheScreenIsBuilt) {
    menu->changeMenu(0, 0);
    // Selectable items are numbered 0, 1, 2: the label between them takes no id.
    EXPECT_EQ(menu->takeLog(),
              (Lines{"action 1 0", "item 0", "label", "item 1", "item 2", "built 0"}));
    ASSERT_NE(menu->getGuiRoot(), nullptr);
    // Child 0 is the softkey area and the label also takes a child slot, so item id 2 sits at
    // child 4: area, item 0, label, item 1, item 2. Ids and child indexes must not be mixed up.
    EXPECT_EQ(menu->getGuiRoot()->findByMenuItemID(2), menu->getGuiRoot()->getChild(4));

    menu->pushMenu(2);
    EXPECT_EQ(menu->takeLog(), (Lines{"action 1 1", "action 3 2", "item 0", "built 2"}));
    EXPECT_EQ(menu->getCurrentMenu(), 2);
    EXPECT_EQ(menu->getPreviousMenu(), 0);
    // The push records menu 0 as the caller of menu 2, and the pop below finds its way back
    // through that entry.
    EXPECT_EQ(menu->getMenuCaller(2), 0);
    EXPECT_EQ(menu->getTransitionDirection(), 1);
    EXPECT_TRUE(menu->isCheatActive(2)) << "the enter action ran";

    menu->popMenu();
    EXPECT_EQ(menu->getCurrentMenu(), 0);
    EXPECT_EQ(menu->getTransitionDirection(), -1);
    EXPECT_FALSE(menu->isCheatActive(2)) << "the exit action ran";
}

TEST_F(MenuStack, PushingTheCurrentMenuDoesNothing) {
    menu->changeMenu(0, 0);
    // The screen is kept to compare identity: a rebuilt screen with equal content would still
    // fail.
    auto screen = menu->getGuiRoot();
    menu->takeLog();
    menu->pushMenu(0);
    EXPECT_TRUE(menu->takeLog().empty());
    EXPECT_EQ(menu->getGuiRoot(), screen);
    // Had the push recorded menu 0 as its own caller, a later pop would lead back to the same
    // menu.
    EXPECT_EQ(menu->getMenuCaller(0), -1);
}

TEST_F(MenuStack, PopKeepsTheRememberedItemOnlyOnMenusThatRememberIt) {
    // Menu 1 remembers: the selected item's id survives the pop.
    menu->changeMenu(0, 0);
    menu->pushMenu(1);
    // Activating the item makes it the selected one. Its id, 1, is what the pop has to store as
    // the initial selection of menu 1.
    menu->itemActivated(menu->getGuiRoot()->findByMenuItemID(1));
    menu->popMenu();
    EXPECT_EQ(menu->getCurrentMenu(), 0);
    EXPECT_EQ(menu->getMenuInitialSelection(1), 1);

    // Menu 2 does not: its initial selection is cleared.
    menu->pushMenu(2);
    // Seeding a value other than -1 makes the check after the pop prove that the selection was
    // cleared, not merely never set.
    menu->setMenuInitialSelection(2, 0);
    menu->itemActivated(menu->getGuiRoot()->findByMenuItemID(0));
    menu->popMenu();
    EXPECT_EQ(menu->getMenuInitialSelection(2), -1);
    EXPECT_EQ(menu->getCurrentMenu(), 0);
}

TEST_F(MenuStack, PushRemembersTheSelectionOfTheMenuItLeaves) {
    menu->changeMenu(0, 0);
    menu->itemActivated(menu->getGuiRoot()->findByMenuItemID(2));
    // Nothing here sets an initial selection for menu 0, so the 2 read back can come only from the
    // push saving the activated item.
    menu->pushMenu(1);
    EXPECT_EQ(menu->getMenuInitialSelection(0), 2);
}

TEST_F(MenuStack, SoftkeyAnchorsFollowTheOrientation) {
    struct Case {
        int orientation, left, right;
    };
    // Anchors are bit sets: 4 is left, 8 right, 16 top and 32 bottom. So 36 is bottom left, 40
    // bottom right, 20 top left and 24 top right. Orientation 1 swaps the two bottom corners, and
    // orientation 3 puts both softkeys on the right edge.
    const Case cases[] = {{0, 36, 40}, {1, 40, 36}, {2, 24, 20}, {3, 40, 24}};
    for (const Case& c : cases) {
        menu->setOrientation(c.orientation);
        EXPECT_EQ(menu->getSoftkeyAnchor(0), c.left) << "orientation " << c.orientation;
        EXPECT_EQ(menu->getSoftkeyAnchor(1), c.right) << "orientation " << c.orientation;
    }
}

TEST_F(MenuStack, TheSoftkeyAreaTakesTheOnlySoftkeysAnchorOrTheCommonBits) {
    struct Case {
        int orientation, menu, areaAnchor;
        bool bottomHeight;
    };
    // With both softkeys the area keeps the bits they share: 36 & 40 is 32, bottom, and 24 & 20 is
    // 16, top. With one softkey it takes that anchor whole, side included.
    const Case cases[] = {
        {0, 0, 36 & 40, true},   // both: bottom
        {0, 1, 40, true},        // only the right one
        {2, 0, 24 & 20, false},  // both at the top: no bottom height
        {3, 1, 24, false},       // only the right one, top right
        {0, 3, 36 & 40, false},  // none: the common bits, but no softkey in it
    };
    for (const Case& c : cases) {
        // The orientation is set before the change so that the screen is built with this case's
        // anchors.
        menu->setOrientation(c.orientation);
        menu->changeMenu(c.menu, 0);
        auto area = menu->getSoftkeyArea(menu->getGuiRoot());
        ASSERT_NE(area, nullptr);
        EXPECT_EQ(area->getAnchor(), c.areaAnchor) << "menu " << c.menu;
        if (c.bottomHeight) {
            EXPECT_EQ(menu->getSoftkeyAreaHeight(), area->getBounds()->getHeight());
            // Without this check, the equality above would also hold for an area and a reported
            // height that are both 0.
            EXPECT_GT(menu->getSoftkeyAreaHeight(), 0);
        } else if (c.menu != 3) {
            EXPECT_EQ(menu->getSoftkeyAreaHeight(), 0);
        }
    }
    // Softkey widgets carry their rows' texts and actions.
    menu->setOrientation(0);
    menu->changeMenu(0, 0);
    EXPECT_EQ(menu->getSoftkeyRow(0), 0);
    EXPECT_EQ(menu->getSoftkeyWidget(0)->getText(), 1);
    EXPECT_EQ(menu->getSoftkeyWidget(1)->getClickAction(), Menu::ACTION_SELECT_ITEM);
    EXPECT_EQ(menu->getSoftkeyWidget(0)->getParent(), menu->getSoftkeyArea(menu->getGuiRoot()));
    // Menu 0 filled both softkey slots and menu 1 has just the right one, so a left widget or row
    // surviving the change would show here.
    menu->changeMenu(1, 0);
    EXPECT_EQ(menu->getSoftkeyWidget(0), nullptr);
    EXPECT_EQ(menu->getSoftkeyRow(0), -1);
}

TEST_F(MenuStack, TheKeyThatChangedTheMenuDoesNotActOnTheNewScreen) {
    menu->changeMenu(0, 0);
    // Both inputs must arrive before the push, since the test is about pending keys being dropped
    // by the change itself.
    menu->softkeyPressed(Menu::SOFT_LEFT);
    menu->simulateVKeyPress(Menu::MASK_FIRE);
    menu->pushMenu(1);
    EXPECT_FALSE(menu->anyKey());
    EXPECT_FALSE(menu->consumeSoftkey(Menu::SOFT_LEFT));
}

TEST_F(MenuStack, HiddenMenusBuildNothingAndRunOnlyTheExitActionOnTheWayOut) {
    menu->changeMenu(0, 0);
    menu->takeLog();
    menu->pushHiddenMenu(2);
    EXPECT_EQ(menu->getCurrentMenu(), 2);
    EXPECT_EQ(menu->getGuiRoot(), nullptr);
    EXPECT_EQ(menu->getMenuCaller(2), 0);
    // An empty log means that neither the exit action of menu 0 ("action 1 1") nor the enter
    // action of menu 2 ("action 3 2") ran.
    EXPECT_TRUE(menu->takeLog().empty());

    // The way back runs the exit action of menu 2, but neither enters menu 0 again nor builds its
    // screen, so the root stays null.
    menu->popHiddenMenu();
    EXPECT_EQ(menu->getCurrentMenu(), 0);
    EXPECT_EQ(menu->getGuiRoot(), nullptr);
    EXPECT_EQ(menu->takeLog(), (Lines{"action 4 2"}));
}

TEST_F(MenuStack, StackOperationsBeforeTheFirstChangeCreateTheirArrays) {
    // No menu is current yet, so the caller recorded for menu 1 is -1.
    menu->pushHiddenMenu(1);
    EXPECT_EQ(menu->getMenuCaller(1), -1);
    menu->setMenuCaller(2, 1);
    EXPECT_EQ(menu->getMenuCaller(2), 1);
    menu->setMenuInitialSelection(2, 5);
    EXPECT_EQ(menu->getMenuInitialSelection(2), 5);
}

TEST_F(MenuStack, NumbersOutsideTheMenusTableAreLoggedAndChangeNothing) {
    menu->changeMenu(0, 0);
    // The push gives menu 1 the caller 0, a known entry that a stray write from the calls below
    // could disturb.
    menu->pushMenu(1);
    menu->takeLog();

    struct Case {
        const char* name;
        void (*run)(Menu&);
    };
    const Case cases[] = {
        {"caller of -1", [](Menu& m) { m.setMenuCaller(-1, 0); }},
        {"caller of 99", [](Menu& m) { m.setMenuCaller(99, 0); }},
        {"caller of 128", [](Menu& m) { m.setMenuCaller(128, 0); }},
        {"selection of -1", [](Menu& m) { m.setMenuInitialSelection(-1, 3); }},
        {"hidden push of 99", [](Menu& m) { m.pushHiddenMenu(99); }},
    };
    for (const Case& c : cases) {
        c.run(*menu);
        EXPECT_EQ(menu->getCurrentMenu(), 1) << c.name;
        EXPECT_EQ(menu->getMenuCaller(1), 0) << c.name;
        EXPECT_TRUE(menu->takeLog().empty()) << c.name;
    }
    // Reads outside the table have fixed answers: -1 for a caller or a selection, false for a
    // flag.
    EXPECT_EQ(menu->getMenuCaller(-1), -1);
    EXPECT_EQ(menu->getMenuCaller(99), -1);
    EXPECT_EQ(menu->getMenuInitialSelection(-1), -1);
    EXPECT_FALSE(menu->isMenuFlagSet(-1, 7));
    EXPECT_FALSE(menu->isMenuFlagSet(99, 7));

    // A pop from a menu without caller stays where it is.
    menu->changeMenu(2, 0);
    auto screen = menu->getGuiRoot();
    menu->takeLog();
    // Capturing starts just before the pop and must be ended by GetCapturedStderr, because
    // googletest allows one stderr capture at a time. Menu 2 was reached by a change, which
    // records no caller, so the pop has nowhere to go.
    testing::internal::CaptureStderr();
    menu->popMenu();
    EXPECT_NE(testing::internal::GetCapturedStderr().find("pop without a caller"),
              std::string::npos);
    EXPECT_EQ(menu->getCurrentMenu(), 2);
    EXPECT_EQ(menu->getGuiRoot(), screen);
    EXPECT_TRUE(menu->takeLog().empty());
}

TEST_F(MenuStack, AChangeOutsideTheTableLeavesNoMenuCurrent) {
    // Menus 0 to 3 exist, so 4 is the first number past the end.
    for (int target : {-1, 4, 99, 200}) {
        // Starting from menu 0 again gives every target a menu to leave, and so an exit action to
        // log.
        menu->changeMenu(0, 0);
        menu->takeLog();
        testing::internal::CaptureStderr();
        menu->changeMenu(target, 0);
        std::string err = testing::internal::GetCapturedStderr();
        EXPECT_EQ(menu->takeLog(), (Lines{"action 1 1"})) << "the old exit action only";
        EXPECT_EQ(menu->getCurrentMenu(), -1) << target;
        EXPECT_EQ(menu->getPreviousMenu(), 0);
        EXPECT_EQ(menu->getGuiRoot(), nullptr);
        if (target != -1) {
            EXPECT_NE(err.find("outside the menus table"), std::string::npos) << target;
        }
        // With no menu current, a pop and a hidden pop do nothing.
        menu->popMenu();
        menu->popHiddenMenu();
        menu->popHiddenMenu();
        EXPECT_EQ(menu->getCurrentMenu(), -1);
        EXPECT_TRUE(menu->takeLog().empty());
    }
}

TEST_F(MenuStack, AHiddenPopWithoutCallerLeavesNoMenuAndASecondDoesNothing) {
    menu->changeMenu(2, 0);
    menu->takeLog();
    menu->popHiddenMenu();
    EXPECT_EQ(menu->getCurrentMenu(), -1);
    EXPECT_EQ(menu->takeLog(), (Lines{"action 4 2"}));
    // The first hidden pop made the missing caller, -1, current. The second must not run the exit
    // action of menu 2 again.
    menu->popHiddenMenu();
    EXPECT_EQ(menu->getCurrentMenu(), -1);
    EXPECT_TRUE(menu->takeLog().empty());
}

TEST_F(MenuStack, AnEnterActionChangingBackToItsOwnMenuStopsAtDepthFour) {
    // respack refuses such data; a damaged table must still not recurse.
    core::RM::setValue(vx::test::MENUS_ID, 2, Menu::MENU_ENTER_ACTION,
                       ActionHandler::createAction(Menu::ACTION_CHANGE_MENU, 2));
    testing::internal::CaptureStderr();
    // The enter action runs before the build, so each accepted change starts another one inside
    // itself, until the limit refuses it.
    menu->changeMenu(2, 0);
    std::string err = testing::internal::GetCapturedStderr();
    EXPECT_NE(err.find("nested too deep"), std::string::npos);
    int enters = 0;
    int builds = 0;
    for (const std::string& line : menu->takeLog()) {
        enters += line == "action 16 2" ? 1 : 0;
        builds += line == "built 2" ? 1 : 0;
    }
    // The outer change counts as one and the nested ones add MAX_NESTED_CHANGES. The innermost
    // enter action is still logged, but the change it asks for is refused.
    EXPECT_EQ(enters, 1 + Menu::MAX_NESTED_CHANGES);
    // The refusal drops just that one request: the changes already under way still finish and
    // build their screens.
    EXPECT_EQ(builds, 1 + Menu::MAX_NESTED_CHANGES);
    EXPECT_EQ(menu->getCurrentMenu(), 2);
    EXPECT_NE(menu->getGuiRoot(), nullptr);
}

TEST_F(MenuStack, TheBaseHookWithoutContainerPutsItemsAtTheRoot) {
    menu->changeMenu(0, 0);
    auto screen = menu->getGuiRoot();
    // The softkey area, then the four rows of the items table.
    ASSERT_EQ(screen->getNumChildren(), 5);
    EXPECT_EQ(menu->findWidget(vx::test::MENU_TYPE_SOFTKEYS), screen->getChild(0));
    EXPECT_EQ(screen->getChild(1)->getClickAction(),
              ActionHandler::createAction(Menu::ACTION_PUSH_MENU, 1));
}

}  // namespace

namespace {

TEST_F(MenuStack, TheMenuIsKnownByItsClassAndItsInterface) {
    EXPECT_NE(menu->castAsTypeID(menu::Menu::getClassTypeID()), nullptr);
    EXPECT_NE(menu->castAsTypeID(menu::MenuFeatures::getClassTypeID()), nullptr);
    EXPECT_NE(menu->castAsTypeID(core::GCanvas::getClassTypeID()), nullptr);
    // The lookup must cope with a null root, as no change has built a screen at this point.
    EXPECT_EQ(menu->findWidget(vx::test::MENU_TYPE_SOFTKEYS), nullptr) << "no screen yet";
}

}  // namespace

// Touches, keys and the fade between screens of menu::Menu over a screen the
// test builds from widget tables, checked as the actions the menu runs.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "RecordingGraphics.h"
#include "WidgetFixture.h"
#include "menu/Menu.h"

namespace vx::test {
namespace {

using W = Widget;
using Lines = std::vector<std::string>;

// Action types known only to this test. Items and the button carry them with a parameter that
// tells the widgets apart, so createAction(CLICK, 9) is logged as "click 9".
constexpr int32_t ACT = 100;
constexpr int32_t DEACT = 101;
constexpr int32_t CLICK = 102;

// Logs the test's own action words and runs the rest.
class InputMenu : public menu::Menu {
  public:
    VX_CLASS(InputMenu, Menu, "vaultrix.test.InputMenu")
    InputMenu* VELMinvokeconstructor() {
        Menu::VELMinvokeconstructor();
        return this;
    }
    // Menu::executeAction is not called for any action: the three test types are logged with their
    // parameter, other nonzero words are logged by type alone, and 0 leaves no line. A test
    // therefore sees which actions were asked for without their effects.
    void executeAction(int32_t action) override {
        int32_t type = getAction(action);
        if (type == ACT || type == DEACT || type == CLICK) {
            const char* name = type == ACT ? "activate " : type == DEACT ? "deactivate " : "click ";
            log.push_back(name + std::to_string(getActionParam(action)));
            return;
        }
        if (action != 0) {
            log.push_back("action " + std::to_string(type));
        }
    }
    // Sets the root directly instead of pushing a menu, so these tests need no menu definitions.
    void show(const WidgetRef& screen) { root = screen; }
    // Sets the three fields a transition runs on without changing the root, so the screen given to
    // show() plays the new one. The old screen may be null.
    void startTransition(const WidgetRef& old, int32_t direction) {
        transitionRoot = old;
        transitionDirection = direction;
        transitionTime = 0;
    }
    std::vector<std::string> log;
};

class MenuInputTest : public WidgetTest {
  protected:
    // A screen 200 x 200: a scrollable list (0, 0, 100, 60) of rows 20 high
    // (item i activates i, deactivates i and clicks i) and a clickable
    // button (0, 100, 100, 20) that clicks 9.
    void SetUp() override {
        WidgetTest::SetUp();
        // Selectable rows are activated by a press and clicked on release. The button's type below
        // is not selectable, so it can be clicked but never activated.
        int32_t item = tables.type(TypeRow().set(W::COL_SELECTABLE, 1).set(W::COL_LIST_ITEM, 1));
        int32_t listType = tables.type(TypeRow().set(W::COL_SCROLLING, 1));
        int32_t button = tables.type(
            TypeRow().set(W::COL_CLICK_ACTION, core::ActionHandler::createAction(CLICK, 9)));
        int32_t screenType = tables.type(TypeRow());
        std::vector<int32_t> rows;
        // Children are made before their parents, since a parent node is given the row numbers of
        // its children.
        for (int32_t i = 0; i < 6; ++i) {
            rows.push_back(tables.node(item));
        }
        int32_t list = tables.node(listType, rows);
        int32_t screenRow = tables.node(screenType, {list, tables.node(button)});
        tables.install(store);
        screen = tables.build(screenRow);
        screen->getBounds()->set(0, 0, 200, 200);
        WidgetRef l = screen->getChild(0);
        // Six rows of 20 make the list 120 high, while its visible area below is 60: three rows
        // show and the rest must be scrolled to.
        l->getBounds()->set(0, 0, 100, 120);
        for (int32_t i = 0; i < 6; ++i) {
            WidgetRef r = l->getChild(i);
            // Row i covers y from 20 * i up to the next row: y = 10 falls in row 0, 30 in row 1
            // and 50 in row 2. The tests pick their touch points by this.
            r->getBounds()->set(0, 20 * i, 100, 20);
            r->setEnabled(true);
            r->setActivateAction(core::ActionHandler::createAction(ACT, i));
            r->setDeactivateAction(core::ActionHandler::createAction(DEACT, i));
            r->setClickAction(core::ActionHandler::createAction(CLICK, i));
        }
        // The values passed here are placeholders; the next line sets the real area.
        l->setVisibleArea(rect(0, 0, 1, 1));
        l->getVisibleArea()->set(0, 0, 100, 60);
        screen->getChild(1)->getBounds()->set(0, 100, 100, 20);
        screen->getChild(1)->setEnabled(true);
        menu = jnew<InputMenu>();
        menu->VELMinvokeconstructor();
        menu->show(screen);
    }
    // Returns whether the menu used the event, which the tests check beside the log.
    bool touch(int32_t type, int32_t x, int32_t y) {
        return menu->handleTouchscreenEvent(type, x, y);
    }
    WidgetRef screen;
    JavaPtr<InputMenu> menu;
};

TEST_F(MenuInputTest, ReleaseRules) {
    // In the second case the press at 10 activates row 0 and the release at 30 is over row 1, so
    // neither row is clicked. The button spans y 100 to 120, so 110 hits it, while 150 lies below
    // both widgets.
    struct Case {
        const char* what;
        int32_t pressY, releaseY;
        bool used;
        Lines log;
    } cases[] = {
        {"release on the selection clicks it",
         10,
         10,
         true,
         {"activate 0", "click 0", "deactivate 0"}},
        {"release on another item only deactivates", 10, 30, true, {"activate 0", "deactivate 0"}},
        {"release on a clickable unselectable widget clicks it", 110, 110, true, {"click 9"}},
        {"release on nothing", 150, 150, false, {}},
    };
    // The cases share one menu. Each must end with no selection, or the next would start with a
    // row already active; the last check in the loop guards that.
    for (const Case& c : cases) {
        menu->log.clear();
        touch(menu::Menu::TOUCH_PRESS, 50, c.pressY);
        EXPECT_EQ(touch(menu::Menu::TOUCH_RELEASE, 50, c.releaseY), c.used) << c.what;
        EXPECT_EQ(menu->log, c.log) << c.what;
        EXPECT_EQ(menu->getSelection(), nullptr) << c.what;
    }
}

// The press at 50 activates row 2. Moving to 45 is 5 pixels and is not used; 44 is the sixth and
// starts the scroll. The position is then counted from 44 and not from the press: at 30 it is 30 -
// 44 = -14.
TEST_F(MenuInputTest, FiveDragPixelsNeverScrollTheSixthDoes) {
    WidgetRef list = screen->getChild(0);
    touch(menu::Menu::TOUCH_PRESS, 50, 50);
    EXPECT_FALSE(touch(menu::Menu::TOUCH_DRAG, 50, 45));
    EXPECT_EQ(list->getScrollFactor(), 0);
    EXPECT_TRUE(touch(menu::Menu::TOUCH_DRAG, 50, 44));
    EXPECT_EQ(list->getScrollFactor(), -1);
    EXPECT_TRUE(touch(menu::Menu::TOUCH_DRAG, 50, 30));
    EXPECT_EQ(list->getScrollPositionY(), -14);
    menu->log.clear();
    EXPECT_TRUE(touch(menu::Menu::TOUCH_RELEASE, 50, 30));
    EXPECT_EQ(list->getScrollFactor(), 1024);
    EXPECT_EQ(menu->log, Lines{"deactivate 2"}) << "a drag release clicks nothing";
}

TEST_F(MenuInputTest, LeftAndRightAreSwallowedByADialog) {
    // Selects row 1 without a touch. The activation this logs is cleared at the start of the loop.
    menu->itemActivated(screen->getChild(0)->getChild(1));
    for (int32_t mask : {menu::Menu::MASK_LEFT, menu::Menu::MASK_RIGHT}) {
        menu->log.clear();
        menu->simulateVKeyPress(mask);
        menu->updateInput();
        menu->handleInput();
        EXPECT_TRUE(menu->log.empty());
        EXPECT_EQ(menu->getSelection(), screen->getChild(0)->getChild(1));
    }
    // Shows that the same key path does work for down, so the empty logs above are not just keys
    // getting lost. The log is still empty from the loop, so it holds only this move, the old row
    // being deactivated first.
    menu->simulateVKeyPress(menu::Menu::MASK_DOWN);
    menu->updateInput();
    menu->handleInput();
    EXPECT_EQ(menu->log, (Lines{"deactivate 1", "activate 2"}));
}

// The fade: (frame, progress, old alpha, new alpha).
TEST_F(MenuInputTest, FadeTakesElevenFrames) {
    WidgetRef old = tables.build(0);
    old->getBounds()->set(0, 0, 10, 10);
    menu->setViewPort(0, 0, 240, 320);
    menu->startTransition(old, 1);
    // Progress grows by 102 a frame. The old screen's alpha is 255 - progress / 2 and the new
    // one's is progress / 2 - 255, both held at 0 from below: 306 gives 255 - 153 = 102 and 0, and
    // 612 gives 0 and 306 - 255 = 51. At 510 both are 0.
    struct Row {
        int32_t frame, progress, oldAlpha, newAlpha;
    } rows[] = {{1, 0, 255, 0},   {2, 102, 204, 0},  {3, 204, 153, 0},  {4, 306, 102, 0},
                {5, 408, 51, 0},  {6, 510, 0, 0},    {7, 612, 0, 51},   {8, 714, 0, 102},
                {9, 816, 0, 153}, {10, 918, 0, 204}, {11, 1020, 0, 255}};
    JavaPtr<RecordingGraphics> g = jnew<RecordingGraphics>();
    g->VELMinvokeconstructor();
    for (const Row& r : rows) {
        // Read before the draw, because drawTransition is what moves the progress on. A mismatch
        // stops the test, as every later row would be off too.
        ASSERT_EQ(menu->getMenuTransitionTime(), r.progress) << r.frame;
        g->clear();
        menu->drawTransition(g, menu::Menu::TRANSITION_FADE);
        EXPECT_EQ(g->only({"setAlpha"}), (Lines{"setAlpha " + std::to_string(r.oldAlpha),
                                                "setAlpha " + std::to_string(r.newAlpha)}))
            << r.frame;
    }
    // The eleventh draw ends the transition by setting the direction to 0; a further draw must
    // then leave the graphics untouched.
    EXPECT_EQ(menu->getTransitionDirection(), 0);
    g->clear();
    menu->drawTransition(g, menu::Menu::TRANSITION_FADE);
    EXPECT_TRUE(g->calls.empty());
}

// Out of a hidden push there is no old screen: only the new one is drawn.
TEST_F(MenuInputTest, TransitionWithoutAnOldScreenDrawsTheNewOne) {
    menu->setViewPort(0, 0, 240, 320);
    menu->startTransition(nullptr, 1);
    JavaPtr<RecordingGraphics> g = jnew<RecordingGraphics>();
    g->VELMinvokeconstructor();
    // The recorder is not cleared between draws, so the last check covers all eleven frames.
    for (int32_t k = 0; k < 11; ++k) {
        menu->drawTransition(g, menu::Menu::TRANSITION_BOTH);
    }
    EXPECT_EQ(menu->getTransitionDirection(), 0);
    EXPECT_TRUE(g->only({"fillRect", "drawString", "drawImageAligned"}).empty());
}

// Goes 0 to 1, 1 to 0 and 7 to 0. The options must be created first, as getOption and setOption do
// nothing useful without them.
TEST_F(MenuInputTest, ToggleWithoutVisualRowAlternatesOneAndZero) {
    menu->setInitialOptions(true);
    EXPECT_EQ(menu->getOption(3), 0);
    menu->toggleOption(3);
    EXPECT_EQ(menu->getOption(3), 1);
    menu->toggleOption(3);
    EXPECT_EQ(menu->getOption(3), 0);
    menu->setOption(3, 7);
    menu->toggleOption(3);
    EXPECT_EQ(menu->getOption(3), 0) << "a value that is neither takes the second";
}

// A write before setInitialOptions is dropped and does not create the array. Afterwards 8 and -1
// are tried because they lie just outside the eight options, 0 to 7.
TEST_F(MenuInputTest, OptionsBeforeTheyExistOrOutsideReadZeroAndWriteNothing) {
    EXPECT_EQ(menu->getOption(4), 0);
    menu->setOption(4, 1);
    EXPECT_EQ(menu->getOptions(), nullptr);
    menu->setInitialOptions(true);
    menu->setOption(8, 5);
    menu->setOption(-1, 5);
    EXPECT_EQ(menu->getOption(8), 0);
    EXPECT_EQ(menu->getOption(-1), 0);
}

}  // namespace
}  // namespace vx::test

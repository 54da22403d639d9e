// Which softkey is back on every menu of the game's bundle, in process on the
// headless back end (the MenuWalk helper): the menus table puts back, leave
// and pause on the right softkey and what leads on on the left one, so that
// in the landscape screen (where the right softkey is anchored bottom left)
// back is drawn in the bottom-left quarter and forward in the bottom-right,
// as phones put them. Each menu with a softkey is entered from the main menu
// on the game's own thread; its softkeys are read from the laid-out screen
// and from the presented picture (the arrow that points left, the one that
// points right), and the window's Escape (the right soft key) goes back
// where there is a back and never on where there is none.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "MenuWalk.h"
#include "core/RM.h"

namespace {

using namespace menuwalk;
using shelltest::ShellDirs;

constexpr int32_t SIDES_MENUS_TABLE = 459;
constexpr int32_t SIDES_SOFTKEYS_TABLE = 461;
constexpr int32_t SIDES_LEFT_SOFTKEY = 1;   // menus table columns
constexpr int32_t SIDES_RIGHT_SOFTKEY = 2;  //
constexpr int32_t SIDES_SOFTKEY_ACTION = 3;
constexpr int32_t SIDES_WT_SOFTKEY_AREA = 12;
// Softkey actions: back, leave and pause; continue, start and ride.
constexpr int32_t SIDES_MAIN_MENU = 33;
constexpr int32_t SIDES_PAUSE = 30;
constexpr int32_t SIDES_CONTINUE = 46;
constexpr int32_t SIDES_START = 24;
constexpr int32_t SIDES_RIDE_SELECTED = 41;
constexpr int32_t SIDES_NONE = -1;
// The landscape game screen.
constexpr int32_t SIDES_WIDTH = 480;
constexpr int32_t SIDES_HEIGHT = 320;

struct SidesCase {
    int32_t menu;
    const char* name;
    int32_t back;     // action of the softkey that leads back, or none
    int32_t forward;  // action of the softkey that leads on, or none
    bool drawn;       // the screen's tree has a softkey area
};

const SidesCase SIDES_CASES[] = {
    {2, "options", ACTION_POP, SIDES_NONE, true},
    {4, "statistics", ACTION_POP, SIDES_NONE, true},
    {5, "about", ACTION_POP, SIDES_NONE, true},
    {6, "achievements", ACTION_POP, SIDES_NONE, true},
    {7, "reset confirmation", ACTION_POP, SIDES_NONE, true},
    {8, "bike and rider selection", ACTION_POP, SIDES_RIDE_SELECTED, true},
    {9, "award: bike", SIDES_NONE, SIDES_CONTINUE, true},
    {10, "award: rider", SIDES_NONE, SIDES_CONTINUE, true},
    {11, "award: new stage", SIDES_NONE, SIDES_CONTINUE, true},
    {12, "award: achievement", SIDES_NONE, SIDES_CONTINUE, true},
    {13, "trick book after a mission", SIDES_NONE, SIDES_CONTINUE, true},
    {14, "briefing", SIDES_MAIN_MENU, SIDES_START, true},
    {15, "stages", ACTION_POP, SIDES_NONE, true},
    {16, "The Quarry", ACTION_POP, SIDES_NONE, true},
    {17, "The Dunes", ACTION_POP, SIDES_NONE, true},
    {18, "The Canyon", ACTION_POP, SIDES_NONE, true},
    {19, "ride", SIDES_PAUSE, SIDES_NONE, false},
    {20, "help", ACTION_POP, SIDES_NONE, true},
    {23, "mission intro", SIDES_NONE, SIDES_START, true},
    {25, "trick book", ACTION_POP, SIDES_NONE, true},
    {28, "jukebox in a ride", ACTION_POP, SIDES_NONE, true},
    {29, "jukebox", ACTION_POP, SIDES_NONE, true},
    {30, "result", SIDES_NONE, SIDES_CONTINUE, true},
};

// The action (type and parameter) of a menu's softkey in the bundle's tables.
int32_t sidesSoftkeyAction(int32_t menu, int32_t column) {
    const int32_t row = core::RM::getValue(SIDES_MENUS_TABLE, menu, column);
    return row < 0 ? SIDES_NONE
                   : core::RM::getValue(SIDES_SOFTKEYS_TABLE, row, SIDES_SOFTKEY_ACTION);
}

int32_t sidesActionType(int32_t action) {
    return action == SIDES_NONE ? SIDES_NONE : action & 0x3FF;
}

// The softkey of the shown screen whose click action has this type.
WidgetRef sidesSoftkey(Walk& w, int32_t actionType) {
    const WidgetRef area = w.game()->getGuiRoot()->findByWidgetType(SIDES_WT_SOFTKEY_AREA);
    for (int32_t i = 0; area != nullptr && i < area->getNumChildren(); ++i) {
        if (sidesActionType(area->getChild(i)->getClickAction()) == actionType) {
            return area->getChild(i);
        }
    }
    return nullptr;
}

// Where a softkey lies on the landscape screen, as "bottom left" etc.
std::string sidesQuarterOf(const WidgetRef& key) {
    const auto b = key->getBounds();
    std::string where = b->top >= SIDES_HEIGHT / 2 && b->bottom <= SIDES_HEIGHT ? "bottom" : "top";
    if (b->left >= 0 && b->right <= SIDES_WIDTH / 2) {
        return where + " left";
    }
    if (b->left >= SIDES_WIDTH / 2 && b->right <= SIDES_WIDTH) {
        return where + " right";
    }
    return where + " across";
}

// Which way the white arrow drawn on a softkey points in the presented frame:
// "left" when its
// white columns grow from its left end to its right end (the tip on the
// left), "right" the other way, "none" without an arrow.
std::string sidesArrowOf(const std::vector<uint32_t>& frame, const WidgetRef& key) {
    const auto b = key->getBounds();
    std::vector<int> columns;
    for (int32_t x = b->left + 16; x < b->right - 16; ++x) {
        int white = 0;
        for (int32_t y = b->top + 6; y < b->bottom - 6; ++y) {
            const uint32_t p = gamePixel(frame, x, y);
            white += (p & 0xFF) > 220 && (p >> 8 & 0xFF) > 220 && (p >> 16 & 0xFF) > 220 ? 1 : 0;
        }
        if (white > 0 || !columns.empty()) {
            columns.push_back(white);
        }
    }
    while (!columns.empty() && columns.back() == 0) {
        columns.pop_back();
    }
    if (columns.size() < 6) {
        return "none";
    }
    const int first = columns[1], last = columns[columns.size() - 2];
    return first < last ? "left" : first > last ? "right" : "none";
}

TEST(SoftkeySides, BackBottomLeftAndForwardBottomRightOnEveryMenuAndEscapeGoesBack) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    size_t entered = 0;  // menus looked at and left again
    EXPECT_EQ(
        walk.run(dirs,
                 [&](Walk& w) {
                     if (!w.passSplash()) {
                         return;
                     }
                     // The table names every menu with a softkey, and the
                     // bundle puts back on the right softkey, forward on the left.
                     std::set<int32_t> listed;
                     for (const SidesCase& c : SIDES_CASES) {
                         listed.insert(c.menu);
                         EXPECT_EQ(sidesActionType(sidesSoftkeyAction(c.menu, SIDES_RIGHT_SOFTKEY)),
                                   c.back)
                             << c.name;
                         EXPECT_EQ(sidesActionType(sidesSoftkeyAction(c.menu, SIDES_LEFT_SOFTKEY)),
                                   c.forward)
                             << c.name;
                     }
                     for (int32_t m = 0; m < core::RM::getHeight(SIDES_MENUS_TABLE); ++m) {
                         const bool keys =
                             sidesSoftkeyAction(m, SIDES_LEFT_SOFTKEY) != SIDES_NONE ||
                             sidesSoftkeyAction(m, SIDES_RIGHT_SOFTKEY) != SIDES_NONE;
                         EXPECT_EQ(keys, listed.count(m) == 1) << "menu " << m;
                     }
                     for (const SidesCase& c : SIDES_CASES) {
                         if (!c.drawn) {
                             continue;  // the ride: Escape pauses it (its own test)
                         }
                         SCOPED_TRACE(c.name);
                         if (!w.onLoopThread([&] { w.game()->pushMenu(c.menu); }) ||
                             !w.waitMenu(c.menu)) {
                             return;
                         }
                         const std::vector<uint32_t> frame = w.lastFrame();
                         if (c.back != SIDES_NONE) {
                             const WidgetRef back = sidesSoftkey(w, c.back);
                             ASSERT_NE(back, nullptr) << w.describe();
                             EXPECT_EQ(sidesQuarterOf(back), "bottom left") << w.describe();
                             EXPECT_EQ(sidesArrowOf(frame, back), "left");
                         }
                         if (c.forward != SIDES_NONE) {
                             const WidgetRef forward = sidesSoftkey(w, c.forward);
                             ASSERT_NE(forward, nullptr) << w.describe();
                             EXPECT_EQ(sidesQuarterOf(forward), "bottom right") << w.describe();
                             EXPECT_EQ(sidesArrowOf(frame, forward), "right");
                         }
                         // Escape: back to the main menu it came from, or nothing.
                         if (!w.escapeKey(Walk::SETTLE_FRAMES)) {
                             return;
                         }
                         EXPECT_EQ(w.menu(), c.back != SIDES_NONE ? Game3d::MENU_MAIN : c.menu);
                         if (w.menu() != Game3d::MENU_MAIN &&
                             !w.onLoopThread([&] { w.game()->popMenu(); })) {
                             return;
                         }
                         if (!w.waitMenu(Game3d::MENU_MAIN)) {
                             return;
                         }
                         ++entered;
                     }
                 }),
        0);
    EXPECT_EQ(entered, std::size(SIDES_CASES) - 1) << "every menu but the ride";
}

}  // namespace

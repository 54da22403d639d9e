// Options, orientation and transitions on a built menu set: toggling through
// the visual options table, action 13, and a push out of a hidden menu.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MenuFixture.h"
#include "RecordingGraphics.h"

namespace vx::test {
namespace {

using MenuToggleTest = MenuSetTest;

// The set's row: option 4 between 0 (first) and 1 (second), action "sound".
TEST_F(MenuToggleTest, ToggleAlternatesAndRunsTheRowsAction) {
    menu->setInitialOptions(true);
    struct Step {
        int32_t before;
        int32_t after;
        std::vector<std::string> log;
    } steps[] = {
        {0, 1, {"action 12 1"}},
        {1, 0, {"action 12 0"}},
        {7, 1, {"action 12 1"}},  // neither value: the second
    };
    for (const Step& s : steps) {
        menu->setOption(menu::Menu::OPTION_SOUND, s.before);
        menu->takeLog();
        menu->toggleOption(menu::Menu::OPTION_SOUND);
        EXPECT_EQ(menu->getOption(menu::Menu::OPTION_SOUND), s.after) << s.before;
        EXPECT_EQ(menu->takeLog(), s.log) << s.before;
    }
}

TEST_F(MenuToggleTest, ActionWordThirteenKeepsAnOrientationItHasNoRotationFor) {
    menu->setInitialOptions(true);
    menu->setOption(menu::Menu::OPTION_ORIENTATION, 3);
    menu->executeAction(menu::Menu::ACTION_APPLY_ORIENTATION);
    EXPECT_EQ(menu->getLogicalScreenOrientation(), 3);
    menu->setOption(menu::Menu::OPTION_ORIENTATION, 9);
    menu->executeAction(menu::Menu::ACTION_APPLY_ORIENTATION);
    EXPECT_EQ(menu->getLogicalScreenOrientation(), 3);
}

using MenuInputHiddenPush = MenuSetTest;

// A push right after a hidden push (the end of a ride) has no old screen:
// the transition runs its frames and draws only the new one.
TEST_F(MenuInputHiddenPush, TransitionDrawsOnlyTheNewScreen) {
    menu->pushHiddenMenu(1);
    menu->pushMenu(2);
    ASSERT_NE(menu->getTransitionDirection(), 0);
    JavaPtr<RecordingGraphics> g = jnew<RecordingGraphics>();
    g->VELMinvokeconstructor();
    for (int32_t frame = 0; frame < 11; ++frame) {
        menu->draw(g);
    }
    EXPECT_EQ(menu->getTransitionDirection(), 0);
    EXPECT_EQ(menu->getGuiRoot()->getNumChildren() > 0, true);
    EXPECT_FALSE(g->only({"setAlpha"}).empty());
}

}  // namespace
}  // namespace vx::test

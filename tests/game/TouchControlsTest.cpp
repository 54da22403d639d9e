// The touch buttons: placement on the 72-pixel grid for each flag, the hit
// test with the ride's enlargement, the pressed state and its release rules,
// the touch modes, and the keys a button leaves behind when the ride is
// paused or the button stops being live.
#include <string>
#include <vector>

#include "JavaStrings.h"
#include "RideViewFixture.h"
#include "core/tables/Tables.h"
#include "gui/Widget.h"

namespace vx::test {
namespace {

using game3d::Game3d;

constexpr int32_t KEY_LEFT = 0x200;
constexpr int32_t KEY_DOWN = 0x2000;
constexpr int32_t PRESS_LEFT = 6 | KEY_LEFT << 10;
constexpr int32_t RELEASE_LEFT = 7 | KEY_LEFT << 10;
constexpr int32_t PRESS_DOWN = 6 | KEY_DOWN << 10;
constexpr int32_t RELEASE_DOWN = 7 | KEY_DOWN << 10;
constexpr int32_t ALWAYS = 1;
constexpr int32_t TOUCH_TABLE = 463;
constexpr int32_t JUKEBOX_TABLE = 465;

// A game that notes the actions a button runs (key actions still press).
class TouchGame : public ViewGame {
  public:
    VX_CLASS(TouchGame, ViewGame, "vaultrix.test.TouchGame")
    TouchGame* VELMinvokeconstructor() {
        ViewGame::VELMinvokeconstructor();
        return this;
    }
    void executeAction(int32_t action) override {
        actions.push_back(action);
        if (getAction(action) == 6 || getAction(action) == 7) {
            Game3d::executeAction(action);
        }
    }
    bool handleGestures(int32_t type, int32_t, int32_t) override {
        gestures.push_back(type);
        return true;
    }
    void setTilt(int32_t on) {
        if (options == nullptr) {
            options = Ints(new JArray<int32_t>(8));
        }
        (*options)[OPTION_TILT] = on;
    }
    void setRoot(const WidgetRef& w) { root = w; }
    std::vector<int32_t> actions;
    std::vector<int32_t> gestures;
};

// The ride menu's score widget (type 29): shown, never selected or clicked.
class TouchScoreWidget : public gui::Widget {
  public:
    WidgetRef findByWidgetType(int32_t t) override {
        return t == Game3d::WIDGET_RIDE ? WidgetRef(this) : gui::Widget::findByWidgetType(t);
    }
};

class TouchControls : public RideViewFixture {
  protected:
    void SetUp() override {
        RideViewFixture::SetUp();
        touch = jnew<TouchGame>();
        touch->renderer = probe;
        touch->player = bike;
        touch->state = Game3d::STATE_RIDE;
        touch->setViewPort(0, 0, 480, 320);
        // Lean back bottom left; brake bottom right; a type-30 release row;
        // a row for judged rides only.
        rows({{3, PRESS_LEFT, RELEASE_LEFT, ALWAYS, 32, 236, 0, 0, 0},
              {3, PRESS_DOWN, RELEASE_DOWN, ALWAYS, 40, 238, 0, 0, 0},
              {3, 0, 30, ALWAYS, 0, 239, 3, 0, 0},
              {8, 30, 0, ALWAYS, 8, 239, 0, 0, 0}});
    }
    void rows(const std::vector<std::vector<int32_t>>& r, int32_t table = TOUCH_TABLE) {
        std::vector<int32_t> cells;
        for (const auto& row : r) {
            cells.insert(cells.end(), row.begin(), row.end());
        }
        store.putInts(table, 9, cells);
    }
    int32_t pressed(int32_t row, int32_t table = TOUCH_TABLE) {
        return core::tables::Tables::getValue(table, row, 8);
    }
    // The key states of the next frame.
    int32_t nextKeys() {
        touch->updateInput();
        return touch->getKeyStates();
    }
    JavaPtr<TouchGame> touch;
};

TEST_F(TouchControls, PlacementFollowsEachFlagOnTheGrid) {
    struct Case {
        int32_t width, height, flags, column, row, x, y;
    };
    // 480 % 64 = 32 and 320 % 64 = 0; 500 % 64 = 52 and 330 % 64 = 10.
    const Case cases[] = {
        {480, 320, 0, 1, 2, 80, 152}, {480, 320, 1, 1, 2, 64, 152},  {480, 320, 8, 1, 2, 336, 152},
        {480, 320, 2, 1, 2, 80, 120}, {480, 320, 32, 1, 2, 80, 104}, {480, 320, 40, 0, 0, 408, 248},
        {500, 330, 1, 0, 0, 2, 8},    {500, 330, 2, 0, 0, 8, -19},   {500, 330, 8, 2, 0, 284, 8},
        {500, 330, 32, 0, 1, 8, 186}, {500, 330, 3, 1, 1, 74, 53},   {500, 330, 9, 1, 1, 74, 80},
    };
    for (const Case& c : cases) {
        touch->setViewPort(0, 0, c.width, c.height);
        rows({{3, 0, 0, ALWAYS, c.flags, 236, c.column, c.row, 0}});
        int32_t x = 0, y = 0;
        touch->placeTouchButton(core::tables::Tables::getInts(TOUCH_TABLE), 0, x, y);
        EXPECT_EQ(x, c.x) << c.width << " flags " << c.flags;
        EXPECT_EQ(y, c.y) << c.height << " flags " << c.flags;
    }
    // Signed remainders: a view offset to the left keeps its negative edge.
    touch->setViewPort(-100, 0, 480, 320);
    rows({{3, 0, 0, ALWAYS, 1, 236, 0, 0, 0}});
    int32_t x = 0, y = 0;
    touch->placeTouchButton(core::tables::Tables::getInts(TOUCH_TABLE), 0, x, y);
    EXPECT_EQ(x, -100 - 32 + 8 + 16);
}

TEST_F(TouchControls, ARidePressUpToEightPixelsOutsideTakesTheButtonAJukeboxPressDoesNot) {
    // Lean back covers (8, 248) to (72, 312).
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 0, 240, true), 1);
    EXPECT_EQ(pressed(0), 1);
    EXPECT_EQ(nextKeys() & KEY_LEFT, KEY_LEFT);
    touch->resetTouchscreenUI(TOUCH_TABLE);
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, -1, 240, true), 0);
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 79, 319, true), 1);
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 80, 300, true), 0);

    touch->state = Game3d::STATE_MENUS;
    rows({{16, 56, 0, ALWAYS, 32, 237, 0, 0, 0}}, JUKEBOX_TABLE);
    EXPECT_EQ(touch->checkTouchscreenUIButtons(JUKEBOX_TABLE, 1, 4, 250, false), 0);
    EXPECT_EQ(pressed(0, JUKEBOX_TABLE), 0);
    EXPECT_EQ(touch->checkTouchscreenUIButtons(JUKEBOX_TABLE, 1, 8, 248, false), 1);
    EXPECT_EQ(pressed(0, JUKEBOX_TABLE), 1);
}

TEST_F(TouchControls, AReleaseElsewhereRunsOnlyKeyReleasesAndDrawsTheButtonUnpressed) {
    touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 30, 280, true);  // lean back
    touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 260, 40, true);  // the type-30 row
    EXPECT_EQ(pressed(0) + pressed(2), 2);
    touch->actions.clear();
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 3, 240, 160, true), 0);
    EXPECT_EQ(touch->actions, std::vector<int32_t>{RELEASE_LEFT});
    EXPECT_EQ(pressed(0) + pressed(2), 0);
    nextKeys();
    EXPECT_EQ(nextKeys() & KEY_LEFT, 0);
    graphics->clear();
    touch->drawTouchscreenUI(TOUCH_TABLE, graphics);
    EXPECT_EQ(graphics->only({"drawImage 64"}).size(), 0u);
}

TEST_F(TouchControls, ADragOutAndBackKeepsTheButtonPressedAndItsReleaseRuns) {
    touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 440, 280, true);  // brake
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 2, 200, 100, true), 0);
    EXPECT_EQ(pressed(1), 1);
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 2, 430, 270, true), 1);
    EXPECT_EQ(pressed(1), 1);
    graphics->clear();
    touch->drawTouchscreenUI(TOUCH_TABLE, graphics);
    EXPECT_EQ(graphics->only({"drawImage"}),
              (std::vector<std::string>{"drawImage 236, 8, 248", "drawImage 64, 408, 248",
                                        "drawImage 238, 408, 248", "drawImage 239, 224, 8"}));
    touch->actions.clear();
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 3, 430, 270, true), 1);
    EXPECT_EQ(touch->actions, std::vector<int32_t>{RELEASE_DOWN});
    EXPECT_EQ(pressed(1), 0);
}

TEST_F(TouchControls, TheModeDecidesWhichRowsAreLive) {
    EXPECT_EQ(touch->getTouchscreenUIMode(), 1);
    touch->setTilt(1);
    EXPECT_EQ(touch->getTouchscreenUIMode(), 2);
    touch->rideFinishLineCrossed = true;
    EXPECT_EQ(touch->getTouchscreenUIMode(), 8);
    // Judged: lean back is not live, the bit-8 row at the top right is.
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 30, 280, true), 0);
    EXPECT_EQ(touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 440, 30, true), 1);
    graphics->clear();
    touch->drawTouchscreenUI(TOUCH_TABLE, graphics);
    EXPECT_EQ(graphics->only({"drawImage"}),
              (std::vector<std::string>{"drawImage 64, 408, 8", "drawImage 239, 408, 8"}));
    touch->ownReplayMode = true;
    EXPECT_EQ(touch->getTouchscreenUIMode(), 4);
    touch->state = Game3d::STATE_PAUSED;
    EXPECT_EQ(touch->getTouchscreenUIMode(), 16);
    EXPECT_EQ(text(touch->getSteeringKeyName(64)), text(localization::Text::t(296)));
    EXPECT_EQ(touch->getSteeringKeyName(0x200), nullptr);
}

TEST_F(TouchControls, TouchesNoButtonTakesAreGesturesOnlyInStateNine) {
    EXPECT_FALSE(touch->handleTouchscreenEvent(1, 240, 100));
    EXPECT_EQ(touch->gestures, std::vector<int32_t>{1});
    EXPECT_FALSE(touch->handleTouchscreenEvent(1, 30, 280));  // a button
    EXPECT_EQ(touch->gestures.size(), 1u);
    touch->state = Game3d::STATE_RIDE_STEPPED;
    EXPECT_FALSE(touch->handleTouchscreenEvent(2, 240, 100));
    EXPECT_EQ(touch->gestures.size(), 1u);
}

// The brake held as the pause or mission-over menu comes up: the mode is no
// longer a riding one, the button is released and its key freed at once,
// not at the next touch; entering the ride again draws it unpressed.
TEST_F(TouchControls, AButtonThatStopsBeingLiveLetsGoOfItsKey) {
    for (int32_t next : {Game3d::STATE_PAUSED, Game3d::STATE_MISSION_OVER}) {
        touch->state = Game3d::STATE_RIDE;
        touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 440, 280, true);
        EXPECT_EQ(nextKeys() & KEY_DOWN, KEY_DOWN);
        touch->state = next;
        touch->releaseLostTouchButtons(TOUCH_TABLE);
        EXPECT_EQ(pressed(1), 0) << next;
        nextKeys();
        EXPECT_EQ(nextKeys() & KEY_DOWN, 0) << next;
    }
    // Pressed, then a ride state entered again without a release.
    touch->state = Game3d::STATE_RIDE;
    touch->checkTouchscreenUIButtons(TOUCH_TABLE, 1, 440, 280, true);
    touch->state = Game3d::STATE_PAUSED;
    touch->Game3d::changeState(Game3d::STATE_RIDE);
    EXPECT_EQ(pressed(1), 0);
    // A condition turning false releases the same way.
    rows({{3, PRESS_DOWN, RELEASE_DOWN, 3 | 5 << 10, 40, 238, 0, 0, 0}});  // cheat 5: off
    (*core::tables::Tables::getInts(TOUCH_TABLE))[8] = 1;
    touch->actions.clear();
    touch->releaseLostTouchButtons(TOUCH_TABLE);
    EXPECT_EQ(touch->actions, std::vector<int32_t>{RELEASE_DOWN});
}

// The menu system sees every touch first: a ride menu whose score widget
// lies over a button and over open ground takes neither touch.
TEST_F(TouchControls, ATouchOverTheRideMenusScoreWidgetReachesTheButtonsAndTheGestures) {
    auto score = jnew<TouchScoreWidget>();
    score->VELMinvokeconstructor();
    score->getBounds()->set(200, 0, 140, 60);
    touch->setRoot(score);
    touch->state = Game3d::STATE_MENUS;
    touch->Game3d::changeState(Game3d::STATE_RIDE);
    EXPECT_EQ(touch->rideWidget, score);
    EXPECT_FALSE(touch->handleTouchscreenEvent(1, 250, 30));  // the type-30 row under it
    EXPECT_EQ(pressed(2), 1);
    EXPECT_TRUE(touch->gestures.empty());
    EXPECT_FALSE(touch->handleTouchscreenEvent(1, 320, 30));
    EXPECT_EQ(touch->gestures, std::vector<int32_t>{1});
}

}  // namespace
}  // namespace vx::test

// The bundle's own mission 0 on level 0, no table of the test's: the level
// loads (terrain, track limits, finish line, track object) and a bike left
// to ride on its own leaves the kicker, lands and crosses the finish line.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "../framework/TextFixture.h"
#include "BikeFixtures.h"
#include "BundleWorld.h"
#include "MathStatics.h"
#include "RecordingBackEnd.h"
#include "TableStore.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "javax/microedition/rms/RecordStore.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {
namespace {

using game3d::Game3d;

// The game without menus: menu calls and sounds are dropped, options fixed.
class LevelZeroGame : public Game3d {
  public:
    VX_CLASS(LevelZeroGame, Game3d, "vaultrix.test.LevelZeroGame")
    LevelZeroGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    void changeMenu(int32_t, int32_t) override {}
    void pushMenu(int32_t) override {}
    void setMenuCaller(int32_t, int32_t) override {}
    void playSound(int32_t) override {}
    // Bike and character 0, the ghost shown, tilt off.
    int32_t getOption(int32_t option) override { return option == OPTION_GHOST ? 1 : 0; }
    void physicsTick() {
        handlePhysicsInput();
        tickBikes();
    }
};

class LevelContent : public BundleWorld {
  protected:
    LevelContent() : BundleWorld("level") {}
    void SetUp() override {
        BundleWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        game = jnew<LevelZeroGame>();
        game->renderer = backEnd = jnew<testsupport::RecordingBackEnd>();
    }

    JavaPtr<testsupport::RecordingBackEnd> backEnd;
    JavaPtr<LevelZeroGame> game;
};

TEST_F(LevelContent, MissionZeroLoadsItsLevel) {
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    ASSERT_NE(game->player, nullptr);
    EXPECT_EQ(game->mission, 0);
    EXPECT_EQ(game->levelRow, 0);
    ASSERT_NE(game->heightMap, nullptr);
    EXPECT_TRUE(game->levelSoundFlag);
    // Limits and line lie inside the ground: the line on the finish flat.
    EXPECT_LT(game->trackMinX, 0);
    // (Track limits, line and camera share one unit, a physics unit / 32.)
    EXPECT_GT(game->trackMaxX, game->finishLineX);
    EXPECT_GT(game->finishLineX, 438272 / 32);
    EXPECT_TRUE(game->brakeAtFinish);
    // The effects follow the level: its course and its background.
    EXPECT_EQ(game->courseStartX, game->trackMinX);
    EXPECT_EQ(game->courseEndX, game->trackMaxX);
    EXPECT_EQ(game->backgroundRow, core::tables::Tables::getValue(Game3d::LEVEL_TABLE, 0, 0));
    game->clearMissionInfo();
    EXPECT_EQ(game->courseEndX - game->courseStartX, 0);
}

// The level's effect columns reach the effects: spotlights (2) and flares
// (17) as scenes, flashes (16), the triggers (14) as the ride's own copy and
// the gradient (20); the ride's shadow gets its scene. A new ride fires its
// triggers again, and leaving the level drops every table.
TEST_F(LevelContent, MissionZeroSetsUpItsEffects) {
    using core::tables::Tables;
    auto levelCell = [](int32_t column) {
        return Tables::getValue(Game3d::LEVEL_TABLE, 0, column);
    };
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    EXPECT_EQ(game->spotTable, levelCell(2));
    EXPECT_EQ(game->spotCount, Tables::getHeight(levelCell(2)));
    EXPECT_GE(game->spotScene, 0);
    EXPECT_EQ(game->flareTable, levelCell(17));
    EXPECT_GE(game->flareScene, 0);
    EXPECT_NE(game->flareScene, game->spotScene);
    EXPECT_EQ(game->flashTable, levelCell(16));
    EXPECT_GE(game->shadowScene, 0);
    ASSERT_NE(game->lightGradient, nullptr);
    EXPECT_EQ(game->lightGradient->length % 2, 0);
    EXPECT_GE(game->lightGradient->length, 2);
    ASSERT_NE(game->effectTriggers, nullptr);
    const auto table = Tables::getInts(levelCell(14));
    ASSERT_EQ(game->effectTriggers->length, table->length);
    EXPECT_NE(game->effectTriggers.get(), table.get()) << "the ride's own copy";
    (*game->effectTriggers)[6] = 1;  // fired
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    EXPECT_EQ((*game->effectTriggers)[6], 0) << "a new ride fires its triggers again";
    EXPECT_EQ((*table)[6], 0);
    game->clearMissionInfo();
    EXPECT_EQ(game->spotCount, 0);
    EXPECT_EQ(game->flareTable, -1);
    EXPECT_EQ(game->flashTable, -1);
    EXPECT_EQ(game->lightGradient, nullptr);
    EXPECT_EQ(game->effectTriggers, nullptr);
    EXPECT_EQ(game->shadowScene, -1);
}

// The menu demo draws missions the table may lack (a row past its end):
// they get no finish line, where their start-table cell (0) once put one at
// x = 0 and restarted the demo at once.
TEST_F(LevelContent, AMissionTheTableLacksHasNoFinishLine) {
    const int32_t missing = core::tables::Tables::getHeight(Game3d::MISSION_TABLE);
    game->initGame(Game3d::RIDE_DEMO, missing);
    EXPECT_EQ(game->finishLineX, Game3d::NO_FINISH_LINE);
    game->initGame(Game3d::RIDE_DEMO, 0);
    EXPECT_LT(game->finishLineX, Game3d::NO_FINISH_LINE);
}

TEST_F(LevelContent, ABikeLeftToRideFliesTheKickerAndCrossesTheFinish) {
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    game->changeState(Game3d::STATE_RIDE);
    JavaPtr<core::Point3D> at = jnew<core::Point3D>();
    game->player->getCameraTarget(at);
    const int32_t startY = at->y;
    int32_t highest = startY;
    int32_t t = 0;
    for (; t < 3000 && !game->rideFinishLineCrossed; ++t) {
        game->physicsTick();
        game->player->getCameraTarget(at);
        highest = std::max(highest, at->y);
    }
    SCOPED_TRACE("ticks " + std::to_string(t));
    EXPECT_TRUE(game->rideFinishLineCrossed);
    EXPECT_FALSE(game->player->isCrashed());
    // More than 1.5 m above the start: the 2 m kicker threw the bike into
    // the air.
    EXPECT_GT(highest - startY, 24576 / 32);
}

}  // namespace
}  // namespace vx::test

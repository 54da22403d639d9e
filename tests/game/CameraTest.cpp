// The ride camera: blends and snaps, the camera types, the terrain clamp and
// the choice of mode, on a bundle bike riding the test terrain.
#include <gtest/gtest.h>

#include <cstdlib>

#include "RideViewFixture.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"

namespace vx::test {
namespace {

class Camera : public RideViewFixture {
  protected:
    // Steps the camera once towards p in mode without the terrain clamp.
    void step(const JavaPtr<core::Point3D>& p, int32_t mode) {
        game->tickCamera(p, point(0, 0, 0), false, mode, false);
    }
    // A row of ten ints: blends, offsets and type.
    static std::vector<int32_t> cameraRow(int32_t lookBlend, int32_t positionBlend, int32_t px,
                                          int32_t py, int32_t pz, int32_t type) {
        return {lookBlend, 0, 0, 0, positionBlend, px, py, pz, 0, type};
    }
};

TEST_F(Camera, TheBundleTableHasEveryModeAndEveryType) {
    using core::tables::Tables;
    ASSERT_EQ(Tables::getHeight(Game3d::CAMERA_TABLE), Game3d::CAMERA_MODES);
    int32_t typesSeen = 0;
    for (int32_t row = 0; row < Game3d::CAMERA_MODES; ++row) {
        const int32_t type = Tables::getValue(Game3d::CAMERA_TABLE, row, Game3d::CAMERA_TYPE);
        typesSeen |= 1 << type;
        // Every camera stands off the rider (it is also a random menu camera),
        // on the side of the course from which it runs to the right.
        const int32_t z = Tables::getValue(Game3d::CAMERA_TABLE, row, 7);
        EXPECT_GT(z, 400) << "row " << row;
    }
    EXPECT_EQ(typesSeen & 0x78, 0x78) << "types 3 to 6 are each used";
    for (int32_t trick = 0; trick < Tables::getHeight(Game3d::TRICK_TABLE); ++trick) {
        const int32_t mode = Tables::getValue(Game3d::TRICK_TABLE, trick, GameBike::TRICK_CAMERA);
        EXPECT_TRUE(mode >= 0 && mode < Game3d::CAMERA_MODES) << "trick " << trick;
    }
}

TEST_F(Camera, WithoutBlendTheCameraIsAtItsTargetAtOnce) {
    cameraRows(cameraRow(0, 0, 100, 200, -3000, 0));
    step(point(5000, 700, 0), 0);
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*game->cameraPosition), "5100 900 -3000");
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*game->cameraTarget), "5000 700 0");
}

TEST_F(Camera, ABlendOfDFramesReachesTheTargetEasingOut) {
    for (int32_t d : {1, 4, 12}) {
        cameraRows(cameraRow(0, 0, 0, 0, 0, 0));
        step(point(0, 0, 0), 0);
        // Mode 1 starts a blend of d frames towards x = 10240.
        std::vector<int32_t> rows = cameraRow(0, 0, 0, 0, 0, 0);
        const std::vector<int32_t> blended = cameraRow(d, d, 0, 0, 0, 0);
        rows.insert(rows.end(), blended.begin(), blended.end());
        cameraRows(rows);
        std::vector<int32_t> xs;
        for (int32_t frame = 0; frame <= d; ++frame) {
            step(point(10240, 0, 0), 1);
            xs.push_back(game->cameraPosition->x);
        }
        // The mode's first frame holds, then d frames blend; the last lands.
        EXPECT_EQ(xs.front(), 0) << d;
        EXPECT_EQ(xs.back(), 10240) << d;
        EXPECT_EQ(game->cameraTarget->x, 10240) << d;
        for (size_t i = 1; i + 1 < xs.size(); ++i) {
            EXPECT_LE(xs[i - 1], xs[i]) << d;
            EXPECT_LT(xs[i], 10240) << d << " lands only on the last frame";
        }
        if (d >= 4) {
            EXPECT_GT(xs[static_cast<size_t>(d / 2)], 10240 / 2) << "fastest at the start";
        }
        game->lastCameraMode = -1;
    }
}

TEST_F(Camera, OrbitsTurnAtTicksTimesEightAndTimesMinusSixteen) {
    struct Case {
        int32_t type;
        int32_t quarter;  // ticks to a quarter turn
    };
    int32_t quarterX[2] = {0, 0};
    int32_t index = 0;
    for (const Case c : {Case{4, 32}, Case{5, 16}}) {
        cameraRows(cameraRow(0, 0, 0, 0, -4096, c.type));
        game->lastCameraMode = -1;
        const JavaPtr<core::Point3D> p = point(1000, 0, 0);
        std::vector<std::string> positions;
        for (int32_t t = 0; t <= 4 * c.quarter; ++t) {
            step(p, 0);
            positions.push_back(testsupport::RecordingBackEnd::text(*game->cameraPosition));
            if (t == c.quarter) {
                quarterX[index] = game->cameraPosition->x - 1000;
                EXPECT_LT(std::abs(game->cameraPosition->z), 64) << c.type;
            }
        }
        EXPECT_EQ(positions.front(), "1000 0 -4096") << c.type;
        EXPECT_EQ(positions.back(), positions.front()) << c.type << " a full turn";
        ++index;
    }
    EXPECT_GT(std::abs(quarterX[0]), 4000);
    EXPECT_LT(int64_t{quarterX[0]} * quarterX[1], 0) << "the two orbits turn opposite ways";
}

TEST_F(Camera, TheSwayFollowsTheSinesOfItsTicksAndOfTheRidersX) {
    cameraRows({0, 100, 0, 0, 0, 0, 600, -3000, 0, 6});
    struct Case {
        int32_t tick;
        int32_t riderX;
        const char* position;
        const char* lookAt;
    };
    // x / 16 = 256 is a quarter turn: sin 1024, cos 0; 2t = 256 likewise.
    const Case cases[] = {
        {0, 0, "512 856 0", "356 0 0"},
        {0, 4096, "4608 728 0", "4708 0 0"},
        {128, 0, "1024 856 3000", "356 0 0"},
    };
    for (const Case& c : cases) {
        game->lastCameraMode = -1;
        for (int32_t t = 0; t <= c.tick; ++t) {
            step(point(c.riderX, 0, 0), 0);
        }
        EXPECT_EQ(testsupport::RecordingBackEnd::text(*game->cameraPosition), c.position) << c.tick;
        EXPECT_EQ(testsupport::RecordingBackEnd::text(*game->cameraTarget), c.lookAt) << c.tick;
    }
}

TEST_F(Camera, AFixedCameraStaysWhereItsModeBeganAndStillLooksAtTheRider) {
    cameraRows(cameraRow(0, 0, 500, 100, -2000, 3));
    step(point(1000, 0, 0), 0);
    step(point(9000, 300, 0), 0);
    // The offset counts once when the position is fixed and once on top.
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*game->cameraPosition), "2000 200 -4000");
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*game->cameraTarget), "9000 300 0");
}

TEST_F(Camera, AModeOutsideTheTableUsesRowZero) {
    const JavaPtr<core::Point3D> p = point(4000, 900, 0);
    game->tickCamera(p, point(0, 0, 0), true, 0, false);
    const std::string rowZero = testsupport::RecordingBackEnd::text(*game->cameraPosition);
    game->lastCameraMode = -1;
    game->cameraPosition->set(0, 0, 0);
    game->tickCamera(p, point(0, 0, 0), true, 99, false);
    EXPECT_EQ(testsupport::RecordingBackEnd::text(*game->cameraPosition), rowZero);
}

TEST_F(Camera, TheTerrainClampRaisesACloseCameraByAThirdAndNeverLowersOne) {
    const int32_t x = 2000;
    const int32_t ground = groundAt(x);
    const int32_t lifted = (terrain->getAt(x * 32) + Game3d::CAMERA_GROUND_CLEARANCE) / 32;
    struct Case {
        int32_t above;  // world units over the ground
        int32_t expected;
    };
    const Case cases[] = {
        {100, ground + 100 + (lifted - ground - 100) / 3},
        {400, ground + 400 + (lifted - ground - 400) / 3},
        {1000, ground + 1000},  // 32000 physics units up: left alone
        {5000, ground + 5000},
    };
    for (const Case& c : cases) {
        cameraRows(cameraRow(0, 0, 0, c.above, 0, 0));
        game->tickCamera(point(x, ground, 0), point(0, 0, 0), true, 0, true);
        EXPECT_EQ(game->cameraPosition->y, c.expected) << c.above;
        EXPECT_GE(game->cameraPosition->y, ground + c.above) << "never lowered";
    }
}

TEST_F(Camera, NoCameraOfARideEverLiesUnderTheTerrain) {
    // A reverse orbit low over the rider and deep under a rise: without a
    // blend the position is its target every frame.
    cameraRows(cameraRow(0, 0, 0, -600, -2500, 5));
    for (int32_t frame = 0; frame < 300; ++frame) {
        bike->tick(terrain);
        game->prepareCamera(false);
        EXPECT_GE(game->cameraPosition->y * 32, terrain->getAt(game->cameraPosition->x * 32))
            << "frame " << frame;
    }
}

TEST_F(Camera, ReturningFromMenuFramesSnapsTheCamera) {
    // Mode 1 blends over ten frames to a position off mode 0's.
    std::vector<int32_t> rows = cameraRow(0, 0, 0, 800, -3000, 0);
    const std::vector<int32_t> blended = cameraRow(10, 10, 2000, 800, -3000, 0);
    rows.insert(rows.end(), blended.begin(), blended.end());
    cameraRows(rows);
    JavaPtr<core::Point3D> centre = point(0, 0, 0);
    bike->getCameraTarget(centre);
    for (const bool afterMenus : {false, true}) {
        game->forcedCameraMode = -1;
        game->frameCount = 0;
        game->drawGame(graphics);
        ASSERT_EQ(game->cameraPosition->x, centre->x) << "the first frame snaps";
        game->frameCount = afterMenus ? 7 : 1;
        game->forcedCameraMode = 1;
        game->drawGame(graphics);
        EXPECT_EQ(game->cameraPosition->x == centre->x + 2000, afterMenus) << afterMenus;
        EXPECT_EQ(game->forcedCameraMode, -1) << "forced for one frame";
    }
}

TEST_F(Camera, TheBikeAndTheMenusChooseTheMode) {
    struct Case {
        const char* what;
        int32_t bikeState;
        bool finishCrossed;
        bool watched;
        int32_t forced;
        int32_t expected;
    };
    const Case cases[] = {
        {"riding", GameBike::STATE_RIDING, false, false, -1, 0},
        {"watched", GameBike::STATE_RIDING, false, true, -1, 9},
        {"past the finish", GameBike::STATE_RIDING, true, false, -1, 10},
        {"crashed", GameBike::STATE_CRASHED, false, false, -1, 7},
        {"stopped", GameBike::STATE_STOPPED, false, true, -1, 10},
        {"forced", GameBike::STATE_CRASHED, false, false, 15, 15},
    };
    for (const Case& c : cases) {
        bike->state = c.bikeState;
        bike->finishLineCrossed = c.finishCrossed;
        game->demoReplayMode = c.watched;
        game->forcedCameraMode = c.forced;
        game->prepareCamera(false);
        EXPECT_EQ(game->lastCameraMode, c.expected) << c.what;
    }
}

TEST_F(Camera, UnderTheMenusARandomModeHoldsForOneAndAHalfToThreeSeconds) {
    game->mission = 0;
    core::math::FM::setRandomSeed(7);
    // The mission stays set while it is ridden: the rider keeps the ride's
    // camera, with the table's blends and look-at offset.
    game->prepareCamera(false);
    EXPECT_EQ(game->lastCameraMode, Game3d::CAMERA_MODE_RIDE);
    EXPECT_EQ(game->randomCameraInterval, 0) << "no random camera drawn in a ride";
    game->state = Game3d::STATE_MENUS;
    game->randomCameraMode = 5;
    game->prepareCamera(false);
    const int64_t interval = game->randomCameraInterval;
    ASSERT_GE(interval, 1500);
    ASSERT_LT(interval, 3000);
    // The frame that draws a new mode still shows the old one; the next
    // frame shows the new one.
    EXPECT_EQ(game->lastCameraMode, 5);
    const int32_t mode = game->randomCameraMode;
    game->prepareCamera(false);
    EXPECT_EQ(game->lastCameraMode, mode);
    clock.now += interval;
    game->prepareCamera(false);
    EXPECT_EQ(game->randomCameraChanged, 1'000'000) << "not yet past the interval";
    clock.now += 1;
    game->prepareCamera(false);
    EXPECT_EQ(game->randomCameraChanged, 1'000'000 + interval + 1);
    EXPECT_EQ(game->lastCameraMode, mode) << "the changing frame keeps the old mode";
    EXPECT_GE(game->randomCameraMode, 0);
    EXPECT_LT(game->randomCameraMode, Game3d::CAMERA_MODES);
}

}  // namespace
}  // namespace vx::test

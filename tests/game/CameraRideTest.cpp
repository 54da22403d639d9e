// The ride camera over the bundle's levels: every mission ridden as its demo
// rider rides it (DemoRide.h), the camera stepped once a tick as a drawn frame
// steps it. The rider gets the ride's own cameras, never the random ones of
// the scene under the menus, and no camera goes under the terrain.
#include <gtest/gtest.h>

#include <filesystem>
#include <set>
#include <string>

#include "BikeFixtures.h"
#include "BundleWorld.h"
#include "DemoRide.h"
#include "MathStatics.h"
#include "RecordingBackEnd.h"
#include "TableStore.h"
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game/IHeightMap.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "javax/microedition/rms/RecordStore.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {
namespace {

using core::tables::Tables;
using game3d::Game3d;

constexpr int32_t CAMERA_RIDE_TICK_LIMIT = 3000;

class CameraRide : public DemoRideWorld {
  protected:
    CameraRide() : DemoRideWorld("camride") {}

    // The modes a ride may show: riding, trick, crash, finish and every
    // trick's own camera.
    static std::set<int32_t> rideCameraModes() {
        std::set<int32_t> modes = {Game3d::CAMERA_MODE_RIDE, Game3d::CAMERA_MODE_TRICK,
                                   Game3d::CAMERA_MODE_CRASH, Game3d::CAMERA_MODE_FINISH};
        for (int32_t t = 0; t < Tables::getHeight(Game3d::TRICK_TABLE); ++t) {
            modes.insert(Tables::getValue(Game3d::TRICK_TABLE, t, game3d::Bike::TRICK_CAMERA));
        }
        return modes;
    }
};

TEST_F(CameraRide, EveryMissionKeepsTheRidesCamerasAndStaysOverTheTerrain) {
    const std::set<int32_t> allowed = rideCameraModes();
    const int32_t missions = Tables::getHeight(Game3d::MISSION_TABLE);
    ASSERT_EQ(missions, 7);
    for (int32_t m = 0; m < missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        const DemoScript script = demoScriptOf(m);
        game->initGame(Game3d::RIDE_INTERACTIVE, m);
        game->changeState(Game3d::STATE_RIDE);
        size_t nextTrick = 0;
        int32_t tick = 0;
        int32_t wrongModes = 0;
        int32_t underground = 0;
        for (; tick < CAMERA_RIDE_TICK_LIMIT &&
               game->player->getState() != game3d::Bike::STATE_STOPPED;
             ++tick) {
            demoRideTick(*game, script, tick, nextTrick);
            game->prepareCamera(tick == 0);
            const core::Point3D& c = *game->cameraPosition;
            // Once the ride is over, its scene stays under the menus with
            // random cameras.
            const bool riding = game->getState() == Game3d::STATE_RIDE;
            if (riding && allowed.count(game->lastCameraMode) == 0 && wrongModes++ == 0) {
                ADD_FAILURE() << "tick " << tick << ": camera mode " << game->lastCameraMode;
            }
            if (c.y * 32 < game->heightMap->getAt(c.x * 32) && underground++ == 0) {
                ADD_FAILURE() << "tick " << tick << ": camera at " << c.x << " " << c.y
                              << " under the terrain";
            }
        }
        EXPECT_EQ(game->player->getState(), game3d::Bike::STATE_STOPPED) << "rode to the end";
        EXPECT_EQ(wrongModes, 0) << "of " << tick << " ticks";
        EXPECT_EQ(underground, 0) << "of " << tick << " ticks";
    }
}

// Behind the menus (a paused ride, the result, the demo under the menus) the
// scene takes random cameras that meet their targets at once every frame:
// at every point of every mission's demo ride, each of them keeps the ground
// clearance over the terrain under it, so the screen is never a blur of
// ground.
TEST_F(CameraRide, EveryCameraBehindTheMenusKeepsItsClearanceOverTheTerrain) {
    const int32_t missions = Tables::getHeight(Game3d::MISSION_TABLE);
    for (int32_t m = 0; m < missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        const DemoScript script = demoScriptOf(m);
        game->initGame(Game3d::RIDE_INTERACTIVE, m);
        game->changeState(Game3d::STATE_RIDE);
        size_t nextTrick = 0;
        int32_t frames = 0;
        int32_t low = 0;
        for (int32_t tick = 0; tick < CAMERA_RIDE_TICK_LIMIT &&
                               game->player->getState() != game3d::Bike::STATE_STOPPED;
             ++tick) {
            demoRideTick(*game, script, tick, nextTrick);
            // The ride paused here: a frame of each camera behind the menus.
            game->state = Game3d::STATE_PAUSED;
            for (int32_t mode = 0; mode < Game3d::CAMERA_MODES; ++mode) {
                game->forcedCameraMode = mode;
                game->prepareCamera(false);
                const core::Point3D& c = *game->cameraPosition;
                const int32_t ground = game->heightMap->getAt(c.x * 32);
                ++frames;
                if (c.y * 32 - ground < Game3d::CAMERA_GROUND_CLEARANCE && low++ == 0) {
                    ADD_FAILURE() << "tick " << tick << ", mode " << mode << ": camera "
                                  << (c.y * 32 - ground) << " over the terrain";
                }
            }
            game->forcedCameraMode = -1;
            game->state = Game3d::STATE_RIDE;
        }
        EXPECT_EQ(low, 0) << "of " << frames << " frames";
    }
}

}  // namespace
}  // namespace vx::test

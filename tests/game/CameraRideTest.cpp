// The ride camera over the bundle's levels: every mission ridden as its demo
// rider rides it (DemoRide.h), the camera stepped once a tick as a drawn frame
// steps it. The rider gets the ride's own cameras, never the random ones of
// the scene under the menus, and no camera goes under the terrain; behind
// the menus every camera shows the rider over the ground. The course runs
// to the right on the screen, in a ride and in the showcases.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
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
// World units (512 a metre) the sight line may dip under the profile between
// the points where the camera checks it: a few centimetres at a kink.
constexpr int32_t CAMERA_RIDE_SIGHT_TOLERANCE = 24;
// The rider counts as in view within these tangents of the line of view, up
// or down and to either side: nine tenths of the landscape view's frustum
// (about 60 degrees across its width, two thirds of that up and down).
constexpr double CAMERA_RIDE_VIEW_ACROSS = 0.9 * 0.577;
constexpr double CAMERA_RIDE_VIEW_UP = 0.9 * 0.577 * 2 / 3;

// How deep (world units) the line from the camera to a point runs under the
// terrain profile, sampled finely short of the point (0: it clears the
// ground).
int32_t sightLineDepth(game::IHeightMap& terrain, const core::Point3D& camera,
                       const core::Point3D& point) {
    constexpr int32_t SAMPLES = 256;
    int32_t deepest = 0;
    for (int32_t k = 1; k < SAMPLES - SAMPLES / 16; ++k) {
        const int64_t x = camera.x + int64_t(point.x - camera.x) * k / SAMPLES;
        const int64_t y = camera.y + int64_t(point.y - camera.y) * k / SAMPLES;
        const int64_t ground = terrain.getAt(int32_t(x * 32)) / 32;
        deepest = std::max<int32_t>(deepest, int32_t(ground - y));
    }
    return deepest;
}

// Whether `point` lies well inside the view of a camera that looks at
// `lookAt` with its up towards +y.
bool isInView(const core::Point3D& camera, const core::Point3D& lookAt,
              const core::Point3D& point) {
    const double fx = lookAt.x - camera.x, fy = lookAt.y - camera.y, fz = lookAt.z - camera.z;
    const double px = point.x - camera.x, py = point.y - camera.y, pz = point.z - camera.z;
    const double forward = std::sqrt(fx * fx + fy * fy + fz * fz);
    const double along = (fx * px + fy * py + fz * pz) / forward;
    if (along <= 0.0) {
        return false;
    }
    // Right = forward x up, up = right x forward (both of forward's length).
    const double rx = -fz, rz = fx;
    const double right = std::sqrt(rx * rx + rz * rz);
    const double ux = -rz * fy, uy = rz * fx - rx * fz, uz = rx * fy;
    const double up = std::sqrt(ux * ux + uy * uy + uz * uz);
    const double across = (rx * px + rz * pz) / right;
    const double above = (ux * px + uy * py + uz * pz) / up;
    return std::abs(across) < CAMERA_RIDE_VIEW_ACROSS * along &&
           std::abs(above) < CAMERA_RIDE_VIEW_UP * along;
}

// Why a frame behind the menus shows nothing but ground, or "" when it shows
// the scene: the point looked at stands over the terrain, and the rider is
// in view with no rise between the camera and either of them.
std::string groundOnlyView(game::IHeightMap& terrain, const core::Point3D& camera,
                           const core::Point3D& lookAt, const core::Point3D& rider) {
    if (lookAt.y * 32 <= terrain.getAt(lookAt.x * 32)) {
        return "it looks at a point under the terrain";
    }
    if (!isInView(camera, lookAt, rider)) {
        return "the rider is out of view";
    }
    for (const core::Point3D* point : {&lookAt, &rider}) {
        const int32_t sunk = sightLineDepth(terrain, camera, *point);
        if (sunk > CAMERA_RIDE_SIGHT_TOLERANCE) {
            return "its sight line runs " + std::to_string(sunk) + " units under the terrain";
        }
    }
    return "";
}

// How far a step along +x moves across the screen of a camera that looks at
// `lookAt` with its up towards +y: positive to the right (world units along
// the step, scaled by the length of the line of view).
double screenRightwardOf(const core::Point3D& camera, const core::Point3D& lookAt, int32_t stepX) {
    // Right = forward x up = (-forward z, 0, forward x).
    return -double(lookAt.z - camera.z) * stepX;
}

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
// clearance over the terrain under it and shows the rider with no rise in
// between, so the screen is never a blur of ground. A swaying camera is
// taken at a phase of its swing that moves on with the ride.
TEST_F(CameraRide, EveryCameraBehindTheMenusStandsClearAndSeesTheRiderOverTheGround) {
    const int32_t missions = Tables::getHeight(Game3d::MISSION_TABLE);
    for (int32_t m = 0; m < missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        const DemoScript script = demoScriptOf(m);
        game->initGame(Game3d::RIDE_INTERACTIVE, m);
        game->changeState(Game3d::STATE_RIDE);
        size_t nextTrick = 0;
        int32_t frames = 0;
        int32_t low = 0;
        int32_t groundOnly = 0;
        for (int32_t tick = 0; tick < CAMERA_RIDE_TICK_LIMIT &&
                               game->player->getState() != game3d::Bike::STATE_STOPPED;
             ++tick) {
            demoRideTick(*game, script, tick, nextTrick);
            auto rider = jnew<core::Point3D>();
            game->player->getCameraTarget(rider, jnew<core::Point3D>());
            // The ride paused here: a frame of each camera behind the menus.
            game->state = Game3d::STATE_PAUSED;
            for (int32_t mode = 0; mode < Game3d::CAMERA_MODES; ++mode) {
                game->forcedCameraMode = mode;
                if (Tables::getValue(Game3d::CAMERA_TABLE, mode, Game3d::CAMERA_TYPE) ==
                    Game3d::CAMERA_SWAY) {
                    game->lastCameraMode = mode;
                    game->cameraModeTicks = tick;
                }
                game->prepareCamera(false);
                const core::Point3D& c = *game->cameraPosition;
                const int32_t ground = game->heightMap->getAt(c.x * 32);
                ++frames;
                if (c.y * 32 - ground < Game3d::CAMERA_GROUND_CLEARANCE && low++ == 0) {
                    ADD_FAILURE() << "tick " << tick << ", mode " << mode << ": camera "
                                  << (c.y * 32 - ground) << " over the terrain";
                }
                const std::string why =
                    groundOnlyView(*game->heightMap, c, *game->cameraTarget, *rider);
                if (!why.empty() && groundOnly++ < 8) {
                    ADD_FAILURE() << "tick " << tick << ", mode " << mode << ": " << why;
                }
            }
            game->forcedCameraMode = -1;
            game->state = Game3d::STATE_RIDE;
        }
        EXPECT_EQ(low, 0) << "of " << frames << " frames";
        EXPECT_EQ(groundOnly, 0) << "of " << frames << " frames";
    }
}

// A side-on ride reads left to right: while the bike moves on along the
// course, every camera that follows it shows it moving right. Orbiting and
// swaying cameras turn about the rider by design and are left out.
TEST_F(CameraRide, TheBikeMovesRightOnTheScreenInEveryFollowingCamera) {
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    game->changeState(Game3d::STATE_RIDE);
    const DemoScript script = demoScriptOf(0);
    size_t nextTrick = 0;
    int32_t checked = 0;
    int32_t leftward = 0;
    std::set<int32_t> modes;
    for (int32_t tick = 0;
         tick < CAMERA_RIDE_TICK_LIMIT && game->player->getState() != game3d::Bike::STATE_STOPPED;
         ++tick) {
        demoRideTick(*game, script, tick, nextTrick);
        game->prepareCamera(tick == 0);
        const int32_t type =
            Tables::getValue(Game3d::CAMERA_TABLE, game->lastCameraMode, Game3d::CAMERA_TYPE);
        auto rider = jnew<core::Point3D>();
        auto velocity = jnew<core::Point3D>();
        game->player->getCameraTarget(rider, velocity);
        if (type == Game3d::CAMERA_ORBIT || type == Game3d::CAMERA_REVERSE_ORBIT ||
            type == Game3d::CAMERA_SWAY || velocity->x <= 0) {
            continue;
        }
        ++checked;
        modes.insert(game->lastCameraMode);
        if (screenRightwardOf(*game->cameraPosition, *game->cameraTarget, velocity->x) <= 0 &&
            leftward++ == 0) {
            ADD_FAILURE() << "tick " << tick << ", camera mode " << game->lastCameraMode
                          << ": the bike moves left";
        }
    }
    EXPECT_GT(checked, 100);
    EXPECT_GT(modes.size(), 1u) << "the ride's camera and another";
    EXPECT_EQ(leftward, 0) << "of " << checked << " ticks";
}

// The bike and trick-book showcases show the bike as the ride does: its
// front (+x) to the right of the screen.
TEST_F(CameraRide, TheShowcasesShowTheBikeFacingRight) {
    for (const int32_t mode : {Game3d::CAMERA_MODE_SELECTION, Game3d::CAMERA_MODE_TRICK_BOOK}) {
        SCOPED_TRACE("camera mode " + std::to_string(mode));
        game->lastCameraMode = -1;
        auto target = jnew<core::Point3D>(0, 0, 0);
        game->tickCamera(target, jnew<core::Point3D>(), true, mode, false);
        EXPECT_GT(screenRightwardOf(*game->cameraPosition, *game->cameraTarget, 1), 0);
    }
}

}  // namespace
}  // namespace vx::test

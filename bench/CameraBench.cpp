// The ride camera and effects of the game object, and the whole ride frame,
// on a real OpenGL ES 1.1 context (Mesa llvmpipe, LP_NUM_THREADS=2 unless
// set) at the landscape 480 x 320 view: a bundle bike riding the test
// terrain over a ground plane, with its blob shadow and the effects'
// particle scene.
//
// First, the baseline: a plain clear and present. Then the ride frame (one
// bike tick and effects tick, drawGame, end and present through the EGL
// hook) as time_vs_clear_present and share_of_48ms_frame (goal: at most
// 0.25). Then prepareCamera, updateEffects and prepareBikesForRendering on
// their own, each as share_of_48ms_frame (goal: the three under 0.02).
// Wall-clock time throughout: Mesa works on threads of its own.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BikeFixtures.h"
#include "BundleFolder.h"
#include "FrameBaseline.h"
#include "MathStatics.h"
#include "core/Matrix33.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "core/math/FM.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "java/lang/Class.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/SceneDesc.h"
#include "render3d/opengles/RendererGLES.h"
#include "staticproxy/StaticProxy.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game3d::Game3d;
using render3d::opengles::RendererGLES;

constexpr double CAMERA_FRAME_SECONDS = 0.048;
constexpr int32_t CAMERA_START_X = 16384;
const bool cameraThreadsSet = setenv("LP_NUM_THREADS", "2", 0) == 0;
double cameraBaselineSeconds = 0;

// The game object with the renderer, the terrain, a ground plane, the shadow
// and a riding bundle bike; null when the bundle cannot be loaded.
struct CameraRide {
    JavaPtr<Game3d> game;
    JavaPtr<RendererGLES> renderer;
    JavaPtr<game::IHeightMap> terrain;
    JavaPtr<game3d::Bike> bike;
    JavaPtr<core::graphics::MIDP20Graphics> graphics;

    bool setUp() {
        vx::test::setUpMathStatics();
        StaticProxy::initialiseAllStatics();
        render3d::ParticleSystem3D::setBulletFactor(1024);
        verletphysics3d::VerletSystem3d::setBulletTime(1024);
        testsupport::loadBundleFolder(VX_BUNDLE_DIR);
        if (core::RM::loadFailed() || core::RM::getInts(Game3d::CAMERA_TABLE) == nullptr) {
            return false;
        }
        core::math::FM::setRandomSeed(5);
        game = jnew<Game3d>();
        terrain = vx::test::testTerrainUnderContact();
        renderer = jnew<RendererGLES>();
        renderer->setViewport(0, 0, 480, 320);
        game->renderer = renderer;
        game->heightMap = terrain;
        game->initRenderer();
        renderer->addParticleSystem(game->particleSystem);
        const int32_t ground = renderer->createScene(1, render3d::SceneDesc::TYPE_ROTATIONS, 0);
        renderer->setObject(ground, 0, 14);
        renderer->setObjectTransform(ground, 0, core::Matrix33::IDENTITY(),
                                     jnew<core::Point3D>(4096, 0, 0));
        renderer->setObjectScale(ground, 0, jnew<core::Point3D>(2048, 1024, 1024));
        game->shadowScene = renderer->createScene(1, render3d::SceneDesc::TYPE_ROTATIONS, 0);
        renderer->setObject(game->shadowScene, 0, Game3d::SHADOW_OBJECT);
        game->backgroundRow = 2;
        game->courseEndX = 40960;
        bike = jnew<game3d::Bike>(0, renderer, 0, 0, 0);
        bike->respawnAt(CAMERA_START_X, terrain);
        game->player = bike;
        (*game->bikes)[0] = bike;
        game->state = Game3d::STATE_RIDE;
        graphics = jnew<core::graphics::MIDP20Graphics>();
        return true;
    }
    void tearDown() {
        verletphysics3d::VerletSystem3d::setListener(nullptr);
        core::RM::dropAll();
    }
    // One ride tick, restarting the ride on the run-up before the kicker.
    void tick() {
        if (bike->getState() != game3d::Bike::STATE_RIDING || game->cameraTarget->x > 2900) {
            bike->respawnAt(CAMERA_START_X, terrain);
        }
        bike->handlePhysicsInputDigital(0);
        bike->tick(terrain);
        game->tickEffects();
    }
    void frame(int32_t endFlags) {
        game->drawGame(graphics);
        renderer->end(endFlags);
        ++game->frameCount;
    }
};

void BM_CameraClearAndPresent(benchmark::State& state) {
    cameraBaselineSeconds = vxbench::clearAndPresentSeconds(state);
}

void BM_CameraRideFrame(benchmark::State& state) {
    auto surface = vxbench::openSurfaceOrSkip(state);
    if (!surface) {
        return;
    }
    CameraRide ride;
    if (!ride.setUp()) {
        state.SkipWithError("no bundle with the camera table");
        return;
    }
    platform::HeadlessFrameSink sink;
    vxbench::installPresentHook(*surface, sink);
    for (int32_t i = 0; i < 8; ++i) {  // warm: textures uploaded
        ride.tick();
        ride.frame(0);
    }
    const double seconds = vxbench::secondsPerIteration(state, [&] {
        ride.tick();
        ride.frame(0);
    });
    vxbench::removePresentHook();
    ride.tearDown();
    state.counters["ms_per_frame"] = seconds * 1000.0;
    state.counters["share_of_48ms_frame"] = seconds / CAMERA_FRAME_SECONDS;
    state.counters["time_vs_clear_present"] =
        cameraBaselineSeconds > 0 ? seconds / cameraBaselineSeconds : 0;
}

// part 0: prepareCamera; 1: updateEffects; 2: prepareBikesForRendering.
void BM_CameraFramePart(benchmark::State& state) {
    auto surface = vxbench::openSurfaceOrSkip(state);
    if (!surface) {
        return;
    }
    CameraRide ride;
    if (!ride.setUp()) {
        state.SkipWithError("no bundle with the camera table");
        return;
    }
    ride.tick();
    ride.frame(1);
    const int64_t part = state.range(0);
    int32_t ticks = 0;
    const double seconds = vxbench::secondsPerIteration(state, [&] {
        if (++ticks % 8 == 0) {  // the ride moves on, as between frames
            ride.tick();
        }
        switch (part) {
            case 0:
                ride.game->prepareCamera(false);
                break;
            case 1:
                ride.game->updateEffects();
                break;
            default:
                ride.game->prepareBikesForRendering();
                break;
        }
    });
    ride.tearDown();
    state.counters["us_per_call"] = seconds * 1e6;
    state.counters["share_of_48ms_frame"] = seconds / CAMERA_FRAME_SECONDS;
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_CameraClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraRideFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CameraFramePart)->Arg(0)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

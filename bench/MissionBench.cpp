// Starting a mission, per level of the built bundle, on a real OpenGL ES 1.1
// context (Mesa llvmpipe, LP_NUM_THREADS=2 unless set) at the landscape
// 480 x 320 view: the game object's initMission (the level's terrain,
// scenes and lights, initBikes with bike and character 0, the camera), then
// the first ride frame (one physics tick, drawGame, end and present through
// the EGL hook).
//
// First the baseline, a plain clear and present (bench/FrameBaseline.h);
// then one run a level (skipped for a level that no mission uses), reported
// as ms_per_start, time_vs_clear_present and share_of_two_48ms_frames
// (goal: under 1). Wall-clock time throughout: Mesa works on threads of its
// own.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FrameBaseline.h"
#include "MathStatics.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game3d/Game3d.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/opengles/RendererGLES.h"
#include "staticproxy/StaticProxy.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game3d::Game3d;
using render3d::opengles::RendererGLES;

constexpr double MISSION_TWO_FRAMES_SECONDS = 2 * 0.048;
const bool missionThreadsSet = setenv("LP_NUM_THREADS", "2", 0) == 0;
double missionBaselineSeconds = 0;

// The first mission of the table that rides level `level`, -1 when none.
int32_t missionOnLevel(int32_t level) {
    for (int32_t m = 0; m < core::tables::Tables::getHeight(Game3d::MISSION_TABLE); ++m) {
        if (core::tables::Tables::getValue(Game3d::MISSION_TABLE, m, Game3d::MISSION_LEVEL) ==
            level) {
            return m;
        }
    }
    return -1;
}

void BM_MissionClearAndPresent(benchmark::State& state) {
    missionBaselineSeconds = vxbench::clearAndPresentSeconds(state);
}

void BM_MissionStart(benchmark::State& state) {
    auto surface = vxbench::openSurfaceOrSkip(state);
    if (!surface) {
        return;
    }
    vx::test::setUpMathStatics();
    StaticProxy::initialiseAllStatics();
    render3d::ParticleSystem3D::setBulletFactor(1024);
    verletphysics3d::VerletSystem3d::setBulletTime(1024);
    if (!vxbench::installBuiltBundle(VX_BUNDLE_DIR)) {
        state.SkipWithError("the built bundle did not load");
        return;
    }
    const int32_t m = missionOnLevel(static_cast<int32_t>(state.range(0)));
    if (m < 0) {
        state.SkipWithError("no mission rides this level");
        return;
    }
    core::math::FM::setRandomSeed(5);
    JavaPtr<Game3d> game = jnew<Game3d>();
    JavaPtr<RendererGLES> renderer = jnew<RendererGLES>();
    renderer->setViewport(0, 0, 480, 320);
    game->renderer = renderer;
    game->setInitialOptions(true);
    game->initRenderer();
    game->state = Game3d::STATE_RIDE;
    auto graphics = jnew<core::graphics::MIDP20Graphics>();
    platform::HeadlessFrameSink sink;
    vxbench::installPresentHook(*surface, sink);
    auto start = [&] {
        game->initMission(m, Game3d::RIDE_INTERACTIVE, 0, 0);
        game->handlePhysicsInput();
        game->tickBikes();
        game->drawGame(graphics);
        renderer->end(0);
        ++game->frameCount;
    };
    start();  // warm: textures uploaded
    const double seconds = vxbench::measureFrames(state, start);
    vxbench::removePresentHook();
    verletphysics3d::VerletSystem3d::setListener(nullptr);
    state.counters["mission"] = m;
    state.counters["ms_per_start"] = seconds * 1000.0;
    state.counters["share_of_two_48ms_frames"] = seconds / MISSION_TWO_FRAMES_SECONDS;
    state.counters["time_vs_clear_present"] =
        missionBaselineSeconds > 0 ? seconds / missionBaselineSeconds : 0;
}

// Registration order is run order: the baseline comes first. Levels 0 to 2,
// the three the missions ride.
BENCHMARK(BM_MissionClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MissionStart)->DenseRange(0, 2)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

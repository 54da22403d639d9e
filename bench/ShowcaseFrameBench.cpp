// The ride-like frame of tests/support/RideFrame on Mesa at the landscape
// 480 x 320 view (llvmpipe with two threads, LP_NUM_THREADS=2 unless set):
// a full frame (one effects tick, the scene walk with its objects, the
// particle scene, the 2D layer with the HUD bar and the overlay trail, end and
// present) beside a plain clear + present measured first in the same run
// (time_vs_clear_present; goal: the frame within 12 ms, a quarter of a 48 ms
// frame). Then the renderer's own CPU time for the same frame with every GL
// call recorded by the tests' fake GL instead of executed, and the pool's
// tick plus one enumeration of 256 live particles (goal: under 0.1 ms).
// Wall-clock time throughout: Mesa works on threads of its own.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "BundleFolder.h"
#include "FrameBaseline.h"
#include "MathStatics.h"
#include "RecordingGL.h"
#include "RideFrame.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "core/math/FM.h"
#include "java/lang/Class.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::ParticleSystem3D;
using render3d::opengles::RendererGLES;

const bool showcaseThreadsSet = setenv("LP_NUM_THREADS", "2", 0) == 0;
double showcaseBaselineSeconds = 0;

bool showcaseBundle() {
    vx::test::setUpMathStatics();
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    RendererGLES::RendererGLES_globalStaticCreate();
    ParticleSystem3D::ParticleSystem3D_globalStaticCreate();
    ParticleSystem3D::setBulletFactor(1024);
    testsupport::loadBundleFolder(VX_BUNDLE_DIR);
    return !core::RM::loadFailed() && core::RM::getInts(357) != nullptr;
}

void BM_ShowcaseClearAndPresent(benchmark::State& state) {
    showcaseBaselineSeconds = vxbench::clearAndPresentSeconds(state);
}

// kind 0: GL executes; 1: the fake GL records (the renderer's own CPU time).
void BM_ShowcaseFrame(benchmark::State& state) {
    auto surface = vxbench::openSurfaceOrSkip(state);
    if (!surface) {
        return;
    }
    if (!showcaseBundle()) {
        state.SkipWithError("no bundle with the particle tables");
        return;
    }
    platform::HeadlessFrameSink sink;
    vxbench::installPresentHook(*surface, sink);
    auto renderer = jnew<RendererGLES>();
    testsupport::RideFrame frame;
    frame.setUp(*renderer);
    auto graphics = jnew<core::graphics::MIDP20Graphics>();
    // Warm: textures uploaded, the pool filled.
    frame.draw(*renderer, graphics, 24, 0);
    const bool recorded = state.range(0) == 1;
    JavaPtr<vx::test::RecordingGL> fake;
    if (recorded) {
        fake = jnew<vx::test::RecordingGL>(nullptr);
        renderer->gl = fake;
    }
    size_t calls = 0;
    const double seconds = vxbench::secondsPerIteration(state, [&] {
        frame.draw(*renderer, graphics, 1, recorded ? 1 : 0);
        if (recorded) {
            calls = fake->calls.size();
            fake->clear();
        }
    });
    vxbench::removePresentHook();
    core::RM::dropAll();
    state.counters["ms_per_frame"] = seconds * 1000.0;
    if (recorded) {
        state.counters["gl_calls_per_frame"] = double(calls);
    } else {
        state.counters["time_vs_clear_present"] =
            showcaseBaselineSeconds > 0 ? seconds / showcaseBaselineSeconds : 0;
    }
}

// A bullet factor of 0 keeps all 256 alive while they keep moving.
void BM_ParticleTickAndEnumerate(benchmark::State& state) {
    if (!showcaseBundle()) {
        state.SkipWithError("no bundle with the particle tables");
        return;
    }
    core::math::FM::setRandomSeed(5);
    auto pool = jnew<ParticleSystem3D>(357, 358);
    for (int32_t i = 0; i < 256; ++i) {
        pool->addParticle(3, i * 16, 2048, 0);
    }
    ParticleSystem3D::setBulletFactor(0);
    int64_t drawn = 0;
    const double seconds = vxbench::secondsPerIteration(state, [&] {
        pool->tick();
        pool->resetEnumeration();
        while (pool->vlptr_enumerate() != nullptr) {
            ++drawn;
        }
    });
    ParticleSystem3D::setBulletFactor(1024);
    core::RM::dropAll();
    state.counters["ms_per_tick"] = seconds * 1000.0;
    state.counters["drawn_per_tick"] =
        state.iterations() > 0 ? double(drawn) / double(state.iterations()) : 0;
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_ShowcaseClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowcaseFrame)->Arg(0)->Arg(1)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ParticleTickAndEnumerate)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

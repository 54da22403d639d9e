// Loading the bundle's 3D assets on a real OpenGL ES 1.1 context (Mesa):
// initObjects over the object table (every mesh read, checked and put into
// its buffers), and the first bind of every texture the materials name (read
// from its file, PVRTC decoded by our binding, uploaded). Beside them,
// measured first in the same run, the baseline: a plain clear and present.
// Counters: each load over one clear + present (ratio), and for the textures
// the slowest single first bind in ms (goal: under 12 ms, a quarter of the
// 48 ms frame). Wall-clock time: Mesa may work on threads of its own.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <algorithm>
#include <chrono>
#include <string>

#include "BundleFolder.h"
#include "FrameBaseline.h"
#include "MathStatics.h"
#include "core/RM.h"
#include "java/lang/Class.h"
#include "platform/GLSurface.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using core::RM;
using render3d::opengles::RendererGLES;

constexpr int32_t OBJECT_TABLE = 330;
double baselineSeconds = 0;

double secondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

bool serveBundle() {
    vx::test::setUpMathStatics();
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    RendererGLES::RendererGLES_globalStaticCreate();
    testsupport::loadBundleFolder(VX_BUNDLE_DIR);
    return !RM::loadFailed() && RM::getInts(OBJECT_TABLE) != nullptr;
}

void BM_ClearAndPresent(benchmark::State& state) {
    baselineSeconds = vxbench::clearAndPresentSeconds(state);
}

void BM_InitObjects(benchmark::State& state) {
    std::string error;
    auto surface = platform::GLSurface::create(error);
    if (!surface || !serveBundle()) {
        state.SkipWithError("no GL surface or no bundle");
        return;
    }
    double seconds = 0;
    for (auto _ : state) {
        auto renderer = jnew<RendererGLES>();
        auto start = std::chrono::steady_clock::now();
        renderer->init(OBJECT_TABLE);
        glFinish();
        seconds += secondsSince(start);
    }
    const double each = seconds / double(std::max<int64_t>(1, state.iterations()));
    state.counters["ms"] = each * 1000.0;
    state.counters["vs_clear_present"] = baselineSeconds > 0 ? each / baselineSeconds : 0;
}

void BM_FirstBindOfEveryTexture(benchmark::State& state) {
    std::string error;
    auto surface = platform::GLSurface::create(error);
    if (!surface || !serveBundle()) {
        state.SkipWithError("no GL surface or no bundle");
        return;
    }
    auto renderer = jnew<RendererGLES>();
    renderer->init(OBJECT_TABLE);
    double total = 0;
    double slowest = 0;
    double slowestCold = 0;  // the first pass: files not yet in the page cache
    bool cold = true;
    for (auto _ : state) {
        for (int32_t m = 0; m < renderer->materialCount; ++m) {
            const int32_t texture = (*renderer->materials)[m * RendererGLES::MATERIAL_INTS + 11];
            if (texture <= 0) {
                continue;
            }
            renderer->discardTexture(texture);
            renderer->boundTextures = {-1, -1};
            auto start = std::chrono::steady_clock::now();
            renderer->vlptr_bindTexture(texture, 0, GL_TEXTURE0);
            glFinish();
            const double s = secondsSince(start);
            total += s;
            (cold ? slowestCold : slowest) = std::max(cold ? slowestCold : slowest, s);
        }
        cold = false;
    }
    const double each = total / double(std::max<int64_t>(1, state.iterations()));
    state.counters["all_textures_ms"] = each * 1000.0;
    state.counters["slowest_texture_ms"] = slowest * 1000.0;
    state.counters["slowest_cold_texture_ms"] = slowestCold * 1000.0;
    state.counters["vs_clear_present"] = baselineSeconds > 0 ? each / baselineSeconds : 0;
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_InitObjects)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FirstBindOfEveryTexture)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

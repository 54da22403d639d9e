// The renderer's empty frame on a real OpenGL ES 1.1 context (Mesa): begin
// with colour and depth clears, an empty scene walk, an empty 2D pass and end,
// which presents into the headless sink through the EGL binding's hook, as in
// the game. Beside it, measured first in the same run, the baseline: a plain
// clear and present into the same kind of sink. The empty frame is also given
// as time_vs_clear_present, its time per frame over the baseline's (goal:
// within 1.2). Wall-clock time throughout: Mesa may work on threads of its own.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FrameBaseline.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

double baselineSecondsPerFrame = 0;

void BM_ClearAndPresent(benchmark::State& state) {
    baselineSecondsPerFrame = vxbench::clearAndPresentSeconds(state);
}

bool serveBundle() {
    return vxbench::installBuiltBundle(VX_BUNDLE_DIR) &&
           core::RM::getInts(render3d::opengles::RendererGLES::GL_STATE_TABLE) != nullptr;
}

void BM_RendererEmptyFrame(benchmark::State& state) {
    using render3d::opengles::RendererGLES;
    auto surface = vxbench::openSurfaceOrSkip(state);
    if (!surface) {
        return;
    }
    vx::test::setUpMathStatics();
    if (!serveBundle()) {
        state.SkipWithError("no renderer tables in the bundle");
        return;
    }
    platform::HeadlessFrameSink sink;
    vxbench::installPresentHook(*surface, sink);
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    auto renderer = jnew<RendererGLES>();
    renderer->setViewport(0, 0, 480, 320);
    auto graphics = jnew<core::graphics::MIDP20Graphics>();
    uint32_t step = 0;
    double seconds = vxbench::measureFrames(state, [&] {
        ++step;
        // The frame's colour, set without a platform target to hand it to.
        graphics->color =
            static_cast<int32_t>(0xFF000080u | (step & 0xff) << 16 | ((step >> 8) & 0xff) << 8);
        renderer->begin(graphics,
                        RendererGLES::BEGIN_CLEAR_COLOR | RendererGLES::BEGIN_CLEAR_DEPTH);
        renderer->renderScenes();
        renderer->begin2D(graphics);
        renderer->end2D();
        renderer->end(0);
    });
    vxbench::removePresentHook();
    testsupport::MemoryBundle::install({});
    if (vxbench::hookedPresentsFailed() ||
        sink.frameCount() != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("a present failed");
        return;
    }
    state.counters["time_vs_clear_present"] =
        baselineSecondsPerFrame > 0 ? seconds / baselineSecondsPerFrame : 0;
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_RendererEmptyFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

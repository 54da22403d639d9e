// The 2D layer over GL on Mesa, with llvmpipe on two threads (the smallest
// machine): per frame, 1,000 glyph images cut from the bundle's font texture,
// 50 filled rectangles in five colours and 20 lines, all through OGLGraphics,
// between the renderer's begin and end (which presents into the headless
// sink). Beside it, measured first in the same run, the baseline: a plain
// clear and present into the same kind of sink. Counters: time_vs_clear_present
// (the frame over the baseline), ms_per_frame (goal: under 6, an eighth of the
// 48 ms frame) and draw_calls per frame, counted in one frame drawn through a
// recording GL before the timing. Wall-clock time throughout.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "FrameBaseline.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "RecordingGL.h"
#include "core/RM.h"
#include "localization/Text.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::opengles::OGLGraphics;
using render3d::opengles::RendererGLES;

// llvmpipe reads its thread count when the first context is made.
const bool overlayThreadsSet = [] { return setenv("LP_NUM_THREADS", "2", 1) == 0; }();

constexpr int OVERLAY_GLYPHS = 1000;
constexpr int OVERLAY_RECTANGLES = 50;
constexpr int OVERLAY_LINES = 20;
// The glyph cell cut from the font texture.
constexpr int OVERLAY_CELL_W = 8, OVERLAY_CELL_H = 12;

double overlayBaselineSeconds = 0;

void BM_ClearAndPresent(benchmark::State& state) {
    overlayBaselineSeconds = vxbench::clearAndPresentSeconds(state);
}

bool overlayServeBundle() {
    return vxbench::installBuiltBundle(VX_BUNDLE_DIR) &&
           core::RM::getInts(RendererGLES::GL_STATE_TABLE) != nullptr &&
           core::RM::getInts(localization::Text::FONT_TABLE) != nullptr;
}

// One frame's 2D drawing: glyph cells walking the font texture in rows of
// 40, then the rectangles, then the lines.
void drawOverlayLoad(OGLGraphics& g, int32_t sheet, int sheetW, int sheetH, uint32_t step) {
    g.setClip(0, 0, 480, 320);
    g.setColor(-1);
    const int columns = sheetW / OVERLAY_CELL_W, rows = sheetH / OVERLAY_CELL_H;
    for (int i = 0; i < OVERLAY_GLYPHS; ++i) {
        const int cell = int((i + step) % uint32_t(columns * rows));
        g.drawImageRegion(sheet, (i % 40) * 12, (i / 40) * 12 + 8,
                          (cell % columns) * OVERLAY_CELL_W, (cell / columns) * OVERLAY_CELL_H,
                          OVERLAY_CELL_W, OVERLAY_CELL_H);
    }
    for (int i = 0; i < OVERLAY_RECTANGLES; ++i) {
        if (i % 10 == 0) {
            g.setColor(int32_t(0xC0000000u | (uint32_t(i) * 0x051525u & 0xFFFFFF)));
        }
        g.fillRect((i % 10) * 48, 250 + (i / 10) * 14, 40, 10);
    }
    g.setColor(int32_t(0xFF40E0E0));
    for (int i = 0; i < OVERLAY_LINES; ++i) {
        g.drawLine(i * 24, 240, i * 24 + 20, 318);
    }
}

void BM_OverlayFrame(benchmark::State& state) {
    auto surface = vxbench::openSurfaceOrSkip(state);
    if (!surface) {
        return;
    }
    vx::test::setUpMathStatics();
    if (!overlayServeBundle()) {
        state.SkipWithError("no renderer tables or font table in the bundle");
        return;
    }
    // The glyph image of font 0, wherever the font table puts it.
    const int32_t sheet = core::RM::getValue(localization::Text::FONT_TABLE, 0, 1);
    platform::HeadlessFrameSink sink;
    vxbench::installPresentHook(*surface, sink);
    render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
    RendererGLES::RendererGLES_globalStaticCreate();
    auto renderer = jnew<RendererGLES>();
    renderer->setViewport(0, 0, 480, 320);
    auto g = jnew<OGLGraphics>(renderer.get(), nullptr);
    auto frame = [&](uint32_t step) {
        renderer->begin(g, 0);
        renderer->clearColorBuffer(int32_t(0xFF102030));
        renderer->begin2D(g);
        drawOverlayLoad(*g, sheet, core::RM::getWidth(sheet), core::RM::getHeight(sheet), step);
        renderer->end2D();
        renderer->end(0);
    };
    // One frame through a recording GL: the draw calls.
    frame(0);
    auto real = renderer->gl;
    auto recording = jnew<vx::test::RecordingGL>(real);
    renderer->gl = recording;
    frame(0);
    renderer->gl = real;
    const double drawCalls =
        double(recording->count("DrawElements") + recording->count("DrawArrays"));
    recording = nullptr;
    const uint64_t before = sink.frameCount();
    uint32_t step = 0;
    const double seconds = vxbench::measureFrames(state, [&] { frame(++step); });
    vxbench::removePresentHook();
    testsupport::MemoryBundle::install({});
    if (vxbench::hookedPresentsFailed() ||
        sink.frameCount() - before != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("a present failed");
        return;
    }
    state.counters["draw_calls"] = drawCalls;
    state.counters["ms_per_frame"] = seconds * 1000.0;
    state.counters["time_vs_clear_present"] =
        overlayBaselineSeconds > 0 ? seconds / overlayBaselineSeconds : 0;
    state.counters["two_llvmpipe_threads"] = overlayThreadsSet ? 1 : 0;
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_OverlayFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

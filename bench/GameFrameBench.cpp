// The game object's main-menu frame on a real OpenGL ES 1.1 context (Mesa):
// tick, then draw (the renderer's clear, the menu's widgets over GL, end),
// which presents into the headless sink through the EGL binding's hook, as in
// the game. Beside it, measured first in the same run, the baseline: a plain
// clear and present into the same kind of sink. The menu frame is also given
// as time_vs_clear_present and as share_of_48ms_frame (goal: at most 0.25).
// Wall-clock time throughout: Mesa may work on threads of its own.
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
#include "game3d/Game3d.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/opengles/RendererGLES.h"
#include "staticproxy/StaticProxy.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

constexpr double LOOP_FRAME_SECONDS = 0.048;

double baselineSecondsPerFrame = 0;

void BM_ClearAndPresent(benchmark::State& state) {
    baselineSecondsPerFrame = vxbench::clearAndPresentSeconds(state);
}

// The whole bundle from memory: the pack and the files beside it.
bool serveGameBundle() {
    return vxbench::installBuiltBundle(VX_BUNDLE_DIR) &&
           core::RM::getInts(game3d::Game3d::MENU_DEFINITIONS) != nullptr;
}

void BM_MainMenuFrame(benchmark::State& state) {
    using game3d::Game3d;
    using render3d::opengles::RendererGLES;
    auto surface = vxbench::openSurfaceOrSkip(state);
    if (!surface) {
        return;
    }
    vx::test::setUpMathStatics();
    StaticProxy::initialiseAllStatics();
    if (!serveGameBundle()) {
        state.SkipWithError("no menu tables in the bundle");
        return;
    }
    platform::HeadlessFrameSink sink;
    vxbench::installPresentHook(*surface, sink);
    JavaPtr<Game3d> game = jnew<Game3d>();
    game->setViewPort(0, 0, 480, 320);
    JavaPtr<RendererGLES> renderer = jnew<RendererGLES>();
    renderer->setViewport(0, 0, 480, 320);
    game->renderer = renderer;
    JavaPtr<core::graphics::MIDP20Graphics> target = jnew<core::graphics::MIDP20Graphics>();
    game->setTargetGraphics(target);
    game->state = Game3d::STATE_MENUS;
    game->changeMenu(Game3d::MENU_MAIN, 0);
    // The first frame binds the renderer's 2D graphics as the canvas's target.
    game->tick();
    game->draw(game->getTargetGraphics());
    const uint64_t before = sink.frameCount();
    double seconds = vxbench::measureFrames(state, [&] {
        game->tick();
        game->draw(game->getTargetGraphics());
    });
    const uint64_t presented = sink.frameCount() - before;
    vxbench::removePresentHook();
    verletphysics3d::VerletSystem3d::setListener(nullptr);
    testsupport::MemoryBundle::install({});
    if (vxbench::hookedPresentsFailed() || presented != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("a frame was not presented");
        return;
    }
    state.counters["time_vs_clear_present"] =
        baselineSecondsPerFrame > 0 ? seconds / baselineSecondsPerFrame : 0;
    state.counters["share_of_48ms_frame"] = seconds / LOOP_FRAME_SECONDS;
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MainMenuFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

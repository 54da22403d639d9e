// The ride HUD over GL on Mesa, with llvmpipe on two threads: per frame,
// Game3d::drawHud of a busy score-mission frame (8 score labels flying, the
// arc of 16 trick icons while trick input is open, the 4 ride buttons of
// table 463, one pressed) between the renderer's begin and end, which
// presents into the headless sink. Beside it, measured first in the same
// run, the baseline: the same frame with one image drawn instead of the HUD
// (a bare 2D flush). Counters: hud_ms_per_frame and bare_ms_per_frame, the
// HUD's own cost (their difference) as a share of the 48 ms frame
// (hud_share_of_frame; goal: under 0.05) and time_vs_bare_flush (the HUD
// frame over the baseline). Wall-clock time throughout.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdlib>
#include <string>

#include "FrameBaseline.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "core/RM.h"
#include "game/HeightMapInts.h"
#include "game/IHeightMap.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "localization/Text.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/RendererGLES.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using render3d::opengles::OGLGraphics;
using render3d::opengles::RendererGLES;

const bool hudThreadsSet = [] { return setenv("LP_NUM_THREADS", "2", 1) == 0; }();

constexpr double HUD_FRAME_MS = 48.0;
constexpr int32_t HUD_BARE_IMAGE = 236;
constexpr int32_t HUD_TEST_TERRAIN = 399;

double hudBareSeconds = 0;
// The game with its options in place (tilt off: the buttons' mode).
class HudBenchGame : public game3d::Game3d {
  public:
    VX_CLASS(HudBenchGame, Game3d, "vaultrix.bench.HudBenchGame")
    HudBenchGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        options = Ints(new JArray<int32_t>(8));
        return this;
    }
};

// The GL surface, the bundle, the renderer and a game whose player rides a
// score mission, ready to draw; a skipped run leaves ok false.
struct HudScene {
    explicit HudScene(benchmark::State& state) {
        surface = vxbench::openSurfaceOrSkip(state);
        if (!surface) {
            return;
        }
        vx::test::setUpMathStatics();
        if (!vxbench::installBuiltBundle(VX_BUNDLE_DIR)) {
            state.SkipWithError("the built bundle did not load");
            return;
        }
        core::RM::preloadPack(0);
        localization::Text::Text_globalStaticCreate();
        JavaPtr<JArray<int32_t>> stringTables(new JArray<int32_t>(1));
        (*stringTables)[0] = localization::Text::STRING_TABLE;
        localization::Text::resetForTests(stringTables);
        localization::Text::setLocale(0);
        localization::Text::setFontDefinition(localization::Text::FONT_TABLE);
        vxbench::installPresentHook(*surface, sink);
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        RendererGLES::RendererGLES_globalStaticCreate();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        game::IHeightMap::IHeightMap_globalStaticCreate();
        game3d::Bike::Bike_globalStaticCreate();
        renderer = jnew<RendererGLES>();
        renderer->setViewport(0, 0, 480, 320);
        g = jnew<OGLGraphics>(renderer.get(), nullptr);
        g->setFont(0);
        game = jnew<HudBenchGame>();
        game->renderer = renderer;
        game->setViewPort(0, 0, 480, 320);
        auto terrain = jnew<game::HeightMapInts>(true);
        terrain->setHeight(HUD_TEST_TERRAIN, 1024, 0, 0);
        auto bike = jnew<game3d::Bike>(0, game3d::Bike::Renderer(), 0, 0, 0);
        bike->respawnAt(16384, terrain);
        bike->score = 123456;
        bike->trickInputWindow = 1000;  // trick input stays open: the arc shows
        game->player = bike;
        game->changeState(game3d::Game3d::STATE_RIDE);
        game->missionGoal = 2;
        game->unlockedTricks = 0xFFFF;  // 16 icons in the arc
        game->resetFloatingScores();
        for (int32_t slot = 0; slot < game3d::Game3d::FLOATERS; ++slot) {
            game->floaterText[slot] = JavaPtr<java::lang::String>(
                new java::lang::String((std::to_string(100 * (slot + 1)) + " X2").c_str()));
            game->floaterEndX[slot] = (400 - slot * 20) << 10;
            game->floaterEndY[slot] = 20 << 10;
            game->floaterStartX[slot] = (100 + slot * 30) << 10;
            game->floaterStartY[slot] = 200 << 10;
        }
        // Lean back held.
        game->checkTouchscreenUIButtons(game3d::Game3d::TOUCH_LAYOUT_RIDE, 1, 40, 280, true);
        ok = true;
    }
    ~HudScene() {
        vxbench::removePresentHook();
        testsupport::MemoryBundle::install({});
    }
    // One frame: the HUD (every label kept flying) or the one bare image.
    void frame(bool hud) {
        renderer->begin(g, 0);
        renderer->clearColorBuffer(int32_t(0xFF102030));
        renderer->begin2D(g);
        g->setColor(-1);
        if (hud) {
            for (int32_t& timer : game->floaterTimer) {
                timer = 8;
            }
            game->drawHud(g);
        } else {
            g->drawImage(HUD_BARE_IMAGE, 8, 248);
        }
        renderer->end2D();
        renderer->end(0);
    }
    // Runs the frames; false when a present failed.
    double measure(benchmark::State& state, bool hud) {
        const uint64_t before = sink.frameCount();
        const double seconds = vxbench::measureFrames(state, [&] { frame(hud); });
        if (vxbench::hookedPresentsFailed() ||
            sink.frameCount() - before != static_cast<uint64_t>(state.iterations())) {
            state.SkipWithError("a present failed");
            return 0;
        }
        return seconds;
    }

    std::unique_ptr<platform::GLSurface> surface;
    platform::HeadlessFrameSink sink;
    JavaPtr<RendererGLES> renderer;
    JavaPtr<OGLGraphics> g;
    JavaPtr<HudBenchGame> game;
    bool ok = false;
};

void BM_BareImageFlush(benchmark::State& state) {
    HudScene scene(state);
    if (!scene.ok) {
        return;
    }
    scene.frame(false);
    hudBareSeconds = scene.measure(state, false);
    state.counters["bare_ms_per_frame"] = hudBareSeconds * 1000.0;
}

void BM_HudFrame(benchmark::State& state) {
    HudScene scene(state);
    if (!scene.ok) {
        return;
    }
    scene.frame(true);
    const double seconds = scene.measure(state, true);
    if (seconds <= 0) {
        return;
    }
    state.counters["hud_ms_per_frame"] = seconds * 1000.0;
    state.counters["bare_ms_per_frame"] = hudBareSeconds * 1000.0;
    state.counters["time_vs_bare_flush"] = hudBareSeconds > 0 ? seconds / hudBareSeconds : 0;
    state.counters["hud_share_of_frame"] = (seconds - hudBareSeconds) * 1000.0 / HUD_FRAME_MS;
    state.counters["two_llvmpipe_threads"] = hudThreadsSet ? 1 : 0;
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_BareImageFlush)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_HudFrame)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

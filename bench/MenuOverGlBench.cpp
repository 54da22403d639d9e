// One menu frame of a screen with a 30-row list, a ticker, a header and two
// softkeys: the menu's own work (conditions, a drag step of the list, the
// draw) through a counting graphics, and the same frame drawn through
// OGLGraphics into Mesa and presented into the headless sink. Beside them,
// measured first in the same run, a clear + present alone (as
// bench_PresentBench does): the GL frame is reported as time_vs_present, its
// time over that baseline's. Goal: the menu's own work under 0.5 ms (1% of
// the 48 ms frame). Wall-clock time: Mesa works on threads of its own.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "FrameBaseline.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "MenuScreen.h"
#include "RecordingGraphics.h"
#include "core/RM.h"
#include "core/graphics/AbstractGraphics.h"
#include "core/graphics/BitmapFont.h"
#include "core/graphics/MIDP20Graphics.h"
#include "debug/Debug.h"
#include "gui/Widget.h"
#include "localization/Text.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/RendererGLES.h"

namespace {

using render3d::opengles::OGLGraphics;
using render3d::opengles::RendererGLES;

constexpr int BENCH_ROWS = 30;

double presentSecondsPerFrame = 0;

std::unique_ptr<platform::GLSurface>& benchSurface() {
    static std::unique_ptr<platform::GLSurface> surface = [] {
        std::string error;
        return platform::GLSurface::create(error);
    }();
    return surface;
}

// The game with menu 0 entered and its fade over, the pack served from memory.
JavaPtr<vxtest::MenuScreenGame> benchGame() {
    static JavaPtr<vxtest::MenuScreenGame> game = [] {
        vx::test::setUpMathStatics();
        debug::Debug::Debug_globalStaticCreate();
        core::graphics::AbstractGraphics::AbstractGraphics_globalStaticCreate();
        core::graphics::BitmapFont::BitmapFont_globalStaticCreate();
        core::graphics::MIDP20Graphics::MIDP20Graphics_globalStaticCreate();
        localization::Text::Text_globalStaticCreate();
        render3d::AbstractRenderer::AbstractRenderer_globalStaticCreate();
        RendererGLES::RendererGLES_globalStaticCreate();
        const std::filesystem::path dir = std::filesystem::temp_directory_path() /
                                          ("vx-menu-bench-" + std::to_string(::getpid()));
        testsupport::MemoryBundle::install(vxtest::buildMenuScreenBundle(dir, BENCH_ROWS));
        std::filesystem::remove_all(dir);
        JavaPtr<vxtest::MenuScreenGame> g = jnew<vxtest::MenuScreenGame>();
        g->initialize();
        g->setViewPort(0, 0, 480, 320);
        while (core::RM::load()) {
        }
        g->detectLanguage();
        g->tick();
        return g;
    }();
    return game;
}

// Moves the finger on the list by a few pixels, up and down over 300.
struct FingerOnList {
    gui::Widget::WidgetRef list;
    int32_t finger = 0;
    int32_t step = -3;
    explicit FingerOnList(const JavaPtr<vxtest::MenuScreenGame>& game)
        : list(game->getGuiRoot()->findFirst(gui::Widget::FLAG_SCROLLABLE)) {
        list->startScrolling(0, 0);
    }
    void move() {
        finger += step;
        if (finger < -300 || finger > 0) {
            step = -step;
        }
        list->setScrollPosition(0, finger);
    }
};

void BM_ClearAndPresent(benchmark::State& state) {
    presentSecondsPerFrame = vxbench::clearAndPresentSeconds(state);
}

void BM_MenuFrameCounted(benchmark::State& state) {
    JavaPtr<vxtest::MenuScreenGame> game = benchGame();
    JavaPtr<vx::test::RecordingGraphics> g = jnew<vx::test::RecordingGraphics>();
    g->countOnly = true;
    FingerOnList finger(game);
    for (auto _ : state) {
        finger.move();
        game->menu::Menu::draw(JavaPtr<core::graphics::IQZGraphics>(g));
    }
    benchmark::DoNotOptimize(g->count);
    state.counters["calls/frame"] =
        benchmark::Counter(static_cast<double>(g->count), benchmark::Counter::kAvgIterations);
}

void BM_MenuFrameOverGl(benchmark::State& state) {
    if (benchSurface() == nullptr) {
        state.SkipWithError("no GL surface");
        return;
    }
    JavaPtr<vxtest::MenuScreenGame> game = benchGame();
    // One renderer for every run, as in the game: it lets a texture's data go
    // once uploaded.
    static JavaPtr<RendererGLES> renderer = [] {
        JavaPtr<RendererGLES> made = jnew<RendererGLES>();
        made->setViewport(0, 0, 480, 320);
        return made;
    }();
    static JavaPtr<OGLGraphics> g = jnew<OGLGraphics>(renderer.get(), nullptr);
    platform::HeadlessFrameSink sink;
    FingerOnList finger(game);
    const double seconds = vxbench::measureFrames(state, [&] {
        finger.move();
        game->drawFrame(*renderer, JavaPtr<core::graphics::IQZGraphics>(g));
        benchSurface()->present(sink);
    });
    state.counters["time_vs_present"] =
        presentSecondsPerFrame > 0 ? seconds / presentSecondsPerFrame : 0;
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrameCounted)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuFrameOverGl)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

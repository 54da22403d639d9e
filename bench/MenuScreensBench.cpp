// A menu frame on every screen of the menu walk, with the game's own bundle on
// a real OpenGL ES 1.1 context (Mesa), the game started as the program starts
// it (bench/ProgramStart.h; the main menu with its demo ride behind it): the frame that builds the
// screen (changeMenu, then tick and draw: layout, the widgets over GL, present into the headless
// sink) and a steady frame of the same screen (tick and draw). Beside them, measured first in the
// same run, the baseline: a plain clear and present (as bench_PresentBench does). Each frame is
// reported as time_vs_clear_present and as share_of_48ms_frame (goal: at most 0.125, 6 ms).
// Wall-clock time throughout: Mesa works on threads of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "BenchLog.h"
#include "FrameBaseline.h"
#include "ProgramStart.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "game3d/Game3d.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/opengles/RendererGLES.h"
#include "staticproxy/StaticProxy.h"

namespace {

using game3d::Game3d;

constexpr double MENU_LOOP_FRAME_SECONDS = 0.048;

double menuBaselineSeconds = 0;

// The game on its GL surface, made once for every screen.
struct MenuBench {
    std::unique_ptr<platform::GLSurface> surface;
    platform::HeadlessFrameSink sink;
    JavaPtr<Game3d> game;
    bool presentsFailed = false;
    std::string error;
};

MenuBench* menuBench = nullptr;

void presentMenuFrame() {
    menuBench->presentsFailed =
        !menuBench->surface->present(menuBench->sink) || menuBench->presentsFailed;
}

MenuBench* menuBenchGame() {
    static MenuBench bench;
    if (menuBench != nullptr) {
        return &bench;
    }
    menuBench = &bench;
    bench.surface = platform::GLSurface::create(bench.error);
    if (!bench.surface) {
        return &bench;
    }
    javax::microedition::khronos::egl::setEGLShellHooks(
        {nullptr, nullptr, &presentMenuFrame, nullptr});
    vxbench::LogWatch watch;
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() / ("vx-menu-screens-" + std::to_string(::getpid()));
    const bool launched = vxbench::launchAsTheProgram(documents);
    bench.game = jnew<Game3d>();
    if (!launched || !vxbench::startGameAsTheProgram(*bench.game)) {
        bench.error = "the game did not start: " + watch.firstLine();
        bench.surface.reset();
        return &bench;
    }
    bench.game->changeState(Game3d::STATE_MENUS);
    bench.game->changeMenu(Game3d::MENU_MAIN, 0);
    // The first frame binds the renderer's 2D graphics as the canvas's target.
    bench.game->tick();
    bench.game->draw(bench.game->getTargetGraphics());
    std::filesystem::remove_all(documents);
    if (watch.lines() > 0) {
        bench.error = "set-up logged: " + watch.firstLine();
        bench.surface.reset();
    }
    return &bench;
}

void BM_ClearAndPresent(benchmark::State& state) {
    menuBaselineSeconds = vxbench::clearAndPresentSeconds(state);
}

void menuFrames(benchmark::State& state, bool build) {
    MenuBench* bench = menuBenchGame();
    if (!bench->surface) {
        state.SkipWithError(bench->error.c_str());
        return;
    }
    Game3d& game = *bench->game;
    const int32_t menu = static_cast<int32_t>(state.range(0));
    vxbench::LogWatch watch;
    game.changeMenu(menu, 0);
    const uint64_t before = bench->sink.frameCount();
    const double seconds = vxbench::measureFrames(state, [&] {
        if (build) {
            game.changeMenu(menu, 0);
        }
        game.tick();
        game.draw(game.getTargetGraphics());
    });
    if (bench->presentsFailed ||
        bench->sink.frameCount() - before != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("a frame was not presented");
        return;
    }
    if (game.getCurrentMenu() != menu) {
        state.SkipWithError("the screen led elsewhere by itself");
        return;
    }
    if (!watch.clean(state, "the screen")) {
        return;
    }
    state.counters["time_vs_clear_present"] =
        menuBaselineSeconds > 0 ? seconds / menuBaselineSeconds : 0;
    state.counters["share_of_48ms_frame"] = seconds / MENU_LOOP_FRAME_SECONDS;
}

void BM_MenuScreenBuildFrame(benchmark::State& state) {
    menuFrames(state, true);
}

void BM_MenuScreenFrame(benchmark::State& state) {
    menuFrames(state, false);
}

// The walk's screens: main menu, stages, trick book, options, statistics,
// achievements, about, help, jukebox, reset confirmation.
void menuScreens(benchmark::internal::Benchmark* b) {
    for (int menu : {3, 15, 25, 2, 4, 6, 5, 20, 29, 7}) {
        b->Arg(menu);
    }
}

// Registration order is run order: the baseline comes first.
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuScreenBuildFrame)
    ->Apply(menuScreens)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_MenuScreenFrame)->Apply(menuScreens)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

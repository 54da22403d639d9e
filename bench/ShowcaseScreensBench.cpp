// The trick book's and the bike and character selection's frames, beside a
// bike-sized physics tick measured first in the same run:
// - the tick of a bike-sized body (6 parts, 15 sticks, 8 rounds, ground
//   contact), as bench_VerletBench measures it: the unit of the others;
// - the simulation side of a trick book frame (tickTrickBookDemo: the rider
//   replaying a trick in slow motion, the camera) and of a selection frame
//   with four bikes and four characters (tickCharacterBikeSelection), each
//   as us_per_frame, bike_ticks (frames in bike-sized ticks) and
//   share_of_48ms_frame (goal: under 0.04, 2 ms);
// - the whole frame of each screen on a real OpenGL ES 1.1 context (Mesa
//   llvmpipe, LP_NUM_THREADS=2 unless set) at 480 x 320: the tick, the
//   showcases drawn by doDrawBikeRiderRelatedMenus (with the selection's
//   arrows), end and present.
// Wall-clock time throughout: Mesa works on threads of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>

#include "BenchLog.h"
#include "BikeFixtures.h"
#include "BundleFolder.h"
#include "FrameBaseline.h"
#include "GroundListener.h"
#include "MathStatics.h"
#include "ProgramStart.h"
#include "RecordingBackEnd.h"
#include "TableStore.h"
#include "ThreadedProcess.h"
#include "VerletFixtures.h"
#include "core/RM.h"
#include "core/graphics/MIDP20Graphics.h"
#include "game/HeightMapInts.h"
#include "game3d/Game3d.h"
#include "java/lang/Class.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/opengles/RendererGLES.h"
#include "staticproxy/StaticProxy.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game3d::Game3d;
using verletphysics3d::VerletSystem3d;

constexpr double SHOWCASE_FRAME_SECONDS = 0.048;
const bool showcaseThreadsSet = setenv("LP_NUM_THREADS", "2", 0) == 0;
double bikeTickSeconds = 0;

void reportFrame(benchmark::State& state, double seconds) {
    state.counters["us_per_frame"] = seconds * 1e6;
    state.counters["bike_ticks"] = bikeTickSeconds > 0 ? seconds / bikeTickSeconds : 0;
    state.counters["share_of_48ms_frame"] = seconds / SHOWCASE_FRAME_SECONDS;
}

// The game with its options, on the screen a benchmark names.
class ShowcaseBenchGame : public Game3d {
  public:
    VX_CLASS(ShowcaseBenchGame, Game3d, "vaultrix.bench.ShowcaseBenchGame")
    ShowcaseBenchGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        options = Ints(new JArray<int32_t>(8));
        return this;
    }
    int32_t getCurrentMenu() override { return menu; }
    void executeAction(int32_t) override {}
    int32_t menu = MENU_CHARACTER_SELECTION;
};

// Enters the screen of `menu`: four bikes and four characters unlocked.
void enterShowcaseScreen(const JavaPtr<ShowcaseBenchGame>& game, int32_t menu) {
    game->menu = menu;
    game->unlockedBikes = 0xF;
    game->unlockedCharacters = 0xF;
    if (menu == Game3d::MENU_CHARACTER_SELECTION) {
        game->enterCharacterSelection();
    } else {
        game->enterTrickBook();
    }
}

std::filesystem::path showcaseDocuments() {
    return std::filesystem::temp_directory_path() /
           ("vx-showcase-screens-" + std::to_string(::getpid()));
}

void tickShowcaseScreen(const JavaPtr<ShowcaseBenchGame>& game) {
    if (game->menu == Game3d::MENU_CHARACTER_SELECTION) {
        game->tickCharacterBikeSelection();
    } else {
        game->tickTrickBookDemo();
    }
}

void BM_ShowcaseBikeSizedTick(benchmark::State& state) {
    vx::test::setUpMathStatics();
    VerletSystem3d::VerletSystem3d_globalStaticCreate();
    game::IHeightMap::IHeightMap_globalStaticCreate();
    vx::test::TableStore store;
    JavaPtr<game::HeightMapInts> ground = jnew<game::HeightMapInts>(true);
    ground->setHeight(vx::test::rampProfile(store), 1024, -4096, 0);
    VerletSystem3d::setListener(jnew<vx::test::GroundListener>(ground));
    const vx::test::Definition d = vx::test::rigidTruss(store);
    JavaPtr<VerletSystem3d> s = jnew<VerletSystem3d>(d.table, d.row, 0);
    s->setRestingEnabled(false);
    s->setActive(true);
    s->move(6000, 0, 0);
    JavaPtr<core::Point3D> start = jnew<core::Point3D>();
    s->getPhysicsPosition(start);
    int64_t ticks = 0;
    bikeTickSeconds = vxbench::secondsPerIteration(state, [&] {
        s->tick();
        if (++ticks % 200 == 0) {
            s->moveTo(start);
        }
    });
    VerletSystem3d::setListener(nullptr);
    state.counters["us_per_tick"] = bikeTickSeconds * 1e6;
}

// The simulation alone: the bundle's tables, a renderer that draws nothing.
void BM_ShowcaseSimulation(benchmark::State& state) {
    vxbench::LogWatch watch;
    vx::test::TableStore store;
    const std::filesystem::path documents = showcaseDocuments();
    if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR) ||
        !vxbench::launchAsTheProgram(documents)) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    VerletSystem3d::setBulletTime(1024);
    JavaPtr<ShowcaseBenchGame> game = jnew<ShowcaseBenchGame>();
    // The game's own start (texts, saves), drawing into the recording back end.
    game->initialize();
    game->onGameloopStart();
    game->renderer = jnew<testsupport::RecordingBackEnd>();
    game->setViewPort(0, 0, 480, 320);
    enterShowcaseScreen(game, static_cast<int32_t>(state.range(0)));
    for (int32_t i = 0; i < 8; ++i) {
        tickShowcaseScreen(game);
    }
    const double seconds = vxbench::secondsPerIteration(state, [&] { tickShowcaseScreen(game); });
    VerletSystem3d::setListener(nullptr);
    std::filesystem::remove_all(documents);
    if (watch.clean(state)) {
        reportFrame(state, seconds);
    }
}

// The whole frame over GL with the bundle loaded through core::RM.
void BM_ShowcaseFrame(benchmark::State& state) {
    auto surface = vxbench::openSurfaceOrSkip(state);
    if (!surface) {
        return;
    }
    vxbench::LogWatch watch;
    const std::filesystem::path documents = showcaseDocuments();
    if (!vxbench::launchAsTheProgram(documents) ||
        core::RM::getInts(Game3d::CAMERA_TABLE) == nullptr) {
        state.SkipWithError("no bundle with the camera table");
        return;
    }
    render3d::ParticleSystem3D::setBulletFactor(1024);
    VerletSystem3d::setBulletTime(1024);
    JavaPtr<ShowcaseBenchGame> game = jnew<ShowcaseBenchGame>();
    if (!vxbench::startGameAsTheProgram(*game)) {
        state.SkipWithError(("the game did not start: " + watch.firstLine()).c_str());
        return;
    }
    JavaPtr<render3d::opengles::RendererGLES> renderer(game->renderer);
    auto graphics = jnew<core::graphics::MIDP20Graphics>();
    Game3d::GraphicsRef g = renderer->getGraphics(graphics);
    platform::HeadlessFrameSink sink;
    vxbench::installPresentHook(*surface, sink);
    const int32_t menu = static_cast<int32_t>(state.range(0));
    enterShowcaseScreen(game, menu);
    auto frame = [&] {
        tickShowcaseScreen(game);
        game->doDrawBikeRiderRelatedMenus(g, menu);
        renderer->end(0);
    };
    for (int32_t i = 0; i < 8; ++i) {  // warm: meshes and textures uploaded
        frame();
    }
    const double seconds = vxbench::secondsPerIteration(state, frame);
    vxbench::removePresentHook();
    VerletSystem3d::setListener(nullptr);
    core::RM::dropAll();
    std::filesystem::remove_all(documents);
    if (watch.clean(state)) {
        reportFrame(state, seconds);
    }
}

// Registration order is run order: the unit comes first. Argument: the
// menu (8 the selection, 25 the trick book).
BENCHMARK(BM_ShowcaseBikeSizedTick)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowcaseSimulation)
    ->Arg(Game3d::MENU_TRICK_BOOK_TILED)
    ->Arg(Game3d::MENU_CHARACTER_SELECTION)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ShowcaseFrame)
    ->Arg(Game3d::MENU_TRICK_BOOK_TILED)
    ->Arg(Game3d::MENU_CHARACTER_SELECTION)
    ->UseRealTime()
    ->Unit(benchmark::kMicrosecond);

}  // namespace

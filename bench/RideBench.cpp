// One physics tick of the whole ride step beside the bikes' own ticks, in the
// same run:
// - ns per game step: handlePhysicsInput and tickBikes of game3d::Game3d
//   riding mission 0 with a ghost (two bikes, the game as the listener of
//   every system: terrain contact, counters, friction; finish checks,
//   statistics, scoring in the bikes), on the test terrain;
// - ns per two bare game3d::Bike::tick calls (two bikes on the same terrain
//   with the tests' contact listener).
// The game's own work is the difference of the two. The game is set up as the
// program sets it up (the bundle's packs, the game's own initialize: texts
// and fonts); only its missions and terrain are the benchmark's. A line
// logged while setting up or riding ends the benchmark with an error naming
// it.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "BenchLog.h"
#include "BikeFixtures.h"
#include "BundleFolder.h"
#include "MathStatics.h"
#include "RecordingBackEnd.h"
#include "StubInfo/ApplicationGlue.h"
#include "TableStore.h"
#include "ThreadedProcess.h"
#include "core/RM.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "staticproxy/StaticProxy.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game::HeightMapInts;
using game3d::Game3d;
using verletphysics3d::VerletSystem3d;
using vx::test::TableStore;

constexpr int32_t BENCH_MISSION_COLUMNS = 18;
// Restart the ride before the bikes run off the test terrain.
constexpr int32_t RIDE_LENGTH = 900;

void setUpRideStatics() {
    vx::test::setUpMathStatics();
    vx::test::setUpBikeStatics();
}

// Mission 0 is a time mission on level 0 (the ghost rides along).
void putBenchMissions(TableStore& store) {
    std::vector<int32_t> cells(Game3d::MISSIONS * BENCH_MISSION_COLUMNS, -1);
    for (int32_t m = 0; m < Game3d::MISSIONS; ++m) {
        int32_t* row = cells.data() + m * BENCH_MISSION_COLUMNS;
        row[Game3d::MISSION_GOAL] = 1;
        row[Game3d::MISSION_LEVEL] = 0;
        row[Game3d::MISSION_STAGE] = 0;
        row[Game3d::MISSION_SHOW_RUN] = 1;
        // No required tricks (a cell of -1 would ask for every one, and a
        // ride missing them is not judged, so it never became the best).
        row[Game3d::MISSION_TRICKS] = 0;
    }
    store.putInts(Game3d::MISSION_TABLE, BENCH_MISSION_COLUMNS, cells);
    std::vector<int32_t> level(22, 0);
    level[7] = vx::test::TEST_TERRAIN;
    store.putInts(Game3d::LEVEL_TABLE, 22, level);
}

class BenchRideGame : public Game3d {
  public:
    VX_CLASS(BenchRideGame, Game3d, "vaultrix.bench.BenchRideGame")
    BenchRideGame* VELMinvokeconstructor(const JavaPtr<game::IHeightMap>& ground) {
        Game3d::VELMinvokeconstructor();
        terrain = ground;
        return this;
    }
    void initMissionUnpatched(int32_t m) override {
        Game3d::initMissionUnpatched(m);
        heightMap = terrain;
    }
    int32_t getOption(int32_t option) override { return option == OPTION_GHOST ? 1 : 0; }
    void playSound(int32_t) override {}
    void startRide() {
        initGame(RIDE_INTERACTIVE, 0);
        changeState(STATE_RIDE);
    }
    void step() {
        handlePhysicsInput();
        tickBikes();
    }

    JavaPtr<game::IHeightMap> terrain;
};

void BM_GameRideStep(benchmark::State& state) {
    vxbench::LogWatch watch;
    setUpRideStatics();
    TableStore store;
    if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR)) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    putBenchMissions(store);
    // The packs beside the tables: the texts the ride's labels are made from.
    testsupport::loadBundleFolder(VX_BUNDLE_DIR);
    if (core::RM::loadFailed()) {
        state.SkipWithError("the bundle's packs could not be loaded");
        return;
    }
    JavaPtr<HeightMapInts> terrain = jnew<HeightMapInts>(true);
    terrain->setHeight(vx::test::TEST_TERRAIN, 1024, 0, 0);
    // The launcher's glue and folders (a fresh documents folder), then the
    // game's own start (the first-screens pack, the fonts; the saves, with
    // the language and its texts); it draws through the tests' recording
    // back end in place of the GL renderer it makes.
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() / ("vx-ride-bench-" + std::to_string(::getpid()));
    std::filesystem::remove_all(documents);
    std::filesystem::create_directories(documents);
    setAppPaths(VX_BUNDLE_DIR, documents.c_str());
    stubinfo::installApplicationGlue();
    StaticProxy::initialiseAllStatics();
    JavaPtr<BenchRideGame> game = jnew<BenchRideGame>(terrain);
    game->initialize();
    game->renderer = jnew<testsupport::RecordingBackEnd>();
    game->onGameloopStart();
    // A first ride becomes the best one, so the ghost rides along.
    game->startRide();
    for (int32_t t = 0; t < RIDE_LENGTH; ++t) {
        game->step();
    }
    game->setGameFinished(-1);
    game->changeState(Game3d::STATE_MENUS);
    game->startRide();
    if (!watch.clean(state)) {
        return;
    }
    if (game->ghost == nullptr) {
        state.SkipWithError("no ghost");
        return;
    }
    int32_t t = 0;
    for (auto _ : state) {
        game->step();
        if (++t == RIDE_LENGTH) {
            state.PauseTiming();
            game->changeState(Game3d::STATE_MENUS);
            game->startRide();
            t = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    VerletSystem3d::setListener(nullptr);
    std::filesystem::remove_all(documents);
    watch.clean(state, "the ride");
}
BENCHMARK(BM_GameRideStep);

void BM_TwoBareBikeTicks(benchmark::State& state) {
    setUpRideStatics();
    TableStore store;
    if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR)) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    JavaPtr<HeightMapInts> terrain = vx::test::testTerrainUnderContact();
    JavaPtr<game3d::Bike> a = jnew<game3d::Bike>(0, game3d::Bike::Renderer(), 0, 0, 0);
    JavaPtr<game3d::Bike> b = jnew<game3d::Bike>(1, game3d::Bike::Renderer(), 0, 0, 0);
    a->respawnAt(0, terrain);
    b->respawnAt(0, terrain);
    int32_t t = 0;
    for (auto _ : state) {
        a->tick(terrain);
        b->tick(terrain);
        if (++t == RIDE_LENGTH) {
            state.PauseTiming();
            a->respawnAt(0, terrain);
            b->respawnAt(0, terrain);
            t = 0;
            state.ResumeTiming();
        }
    }
    state.SetItemsProcessed(state.iterations());
    VerletSystem3d::setListener(nullptr);
}
BENCHMARK(BM_TwoBareBikeTicks);

}  // namespace

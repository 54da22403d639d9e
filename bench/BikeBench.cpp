// The bike's tick beside the physics step it is built on, in the same run:
// - ns per riding game3d::Bike::tick (bike, rider and crash copy, the bundle's
//   own definitions, terrain contact on the test terrain, the fixed input
//   script of the ride tests: respawns, jumps, leans, brakes, a crash);
// - ns per tick of a bike-sized system (6 parts, 15 sticks, 8 rounds, ground
//   contact on a ramp), as bench_VerletBench measures it.
// Re-simulating a 3-minute ride (4,500 ticks) on resume costs 4,500 bike ticks.
#include <benchmark/benchmark.h>

#include <thread>

#include "BikeFixtures.h"
#include "BikeScript.h"
#include "GroundListener.h"
#include "MathStatics.h"
#include "TableStore.h"
#include "VerletFixtures.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game::HeightMapInts;
using verletphysics3d::VerletSystem3d;
using vx::test::TableStore;

const bool multiThreaded = [] {
    std::thread([] {}).join();
    return true;
}();

void setUpStatics() {
    vx::test::setUpMathStatics();
    VerletSystem3d::VerletSystem3d_globalStaticCreate();
    game::IHeightMap::IHeightMap_globalStaticCreate();
    game3d::Bike::Bike_globalStaticCreate();
    VerletSystem3d::setBulletTime(1024);
}

void BM_BikeTick(benchmark::State& state) {
    setUpStatics();
    TableStore store;
    if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR)) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    JavaPtr<HeightMapInts> terrain = jnew<HeightMapInts>(true);
    terrain->setHeight(vx::test::TEST_TERRAIN, 1024, 0, 0);
    VerletSystem3d::setListener(jnew<vx::test::BikeContactListener>(terrain));
    JavaPtr<game3d::Bike> bike = jnew<game3d::Bike>(0, game3d::Bike::Renderer(), 0, 0, 0);
    int32_t t = 0;
    for (auto _ : state) {
        vx::test::bikeScriptTick(*bike, t, terrain);
        t = t + 1 == vx::test::BIKE_SCRIPT_TICKS ? 0 : t + 1;
    }
    benchmark::DoNotOptimize(bike->flags);
    state.SetItemsProcessed(state.iterations());
    VerletSystem3d::setListener(nullptr);
}
BENCHMARK(BM_BikeTick);

// Baseline: one bike-sized system with ground contact.
void BM_BikeSizedSystemTick(benchmark::State& state) {
    setUpStatics();
    TableStore store;
    JavaPtr<HeightMapInts> ground = jnew<HeightMapInts>(true);
    ground->setHeight(vx::test::rampProfile(store), 1024, -4096, 0);
    VerletSystem3d::setListener(jnew<vx::test::GroundListener>(ground));
    vx::test::Definition d = vx::test::rigidTruss(store);
    JavaPtr<VerletSystem3d> s = jnew<VerletSystem3d>(d.table, d.row, 0);
    s->setRestingEnabled(false);
    s->setActive(true);
    s->move(6000, 0, 0);
    JavaPtr<core::Point3D> start = jnew<core::Point3D>();
    s->getPhysicsPosition(start);
    int64_t ticks = 0;
    for (auto _ : state) {
        s->tick();
        if (++ticks % 200 == 0) {
            s->moveTo(start);
        }
    }
    benchmark::DoNotOptimize(s->center->y);
    state.SetItemsProcessed(ticks);
    VerletSystem3d::setListener(nullptr);
}
BENCHMARK(BM_BikeSizedSystemTick);

}  // namespace

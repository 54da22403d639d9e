// The bike's tick beside the physics step it is built on, in the same run:
// - ns per riding game3d::Bike::tick (bike, rider and crash copy, the bundle's
//   own definitions, terrain contact on the test terrain, the fixed input
//   script of the ride tests: respawns, jumps, leans, brakes, a crash);
// - ns per tick of a bike-sized system (6 parts, 15 sticks, 8 rounds, ground
//   contact on a ramp), as bench_VerletBench measures it.
// - ns per tick in a trick animation (the rider keyframed from the bike);
// - ns per crashed tick (the rider a ragdoll with two extra constraint
//   passes, the crash copy tumbling);
// - the 4,500-tick mix of the trick script (riding, gesture and key-sequence
//   tricks, a botched landing, a quarter of the ticks crashed), re-simulated
//   whole: a 3-minute ride resumed or replayed costs one such run.
#include <benchmark/benchmark.h>

#include <thread>

#include "BikeFixtures.h"
#include "BikeScript.h"
#include "GroundListener.h"
#include "MathStatics.h"
#include "TableStore.h"
#include "ThreadedProcess.h"
#include "TrickScript.h"
#include "VerletFixtures.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game::HeightMapInts;
using verletphysics3d::VerletSystem3d;
using vx::test::TableStore;

void setUpStatics() {
    vx::test::setUpMathStatics();
    vx::test::setUpBikeStatics();
}

void BM_BikeTick(benchmark::State& state) {
    setUpStatics();
    TableStore store;
    if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR)) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    JavaPtr<HeightMapInts> terrain = vx::test::testTerrainUnderContact();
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

// The bundle's tables, the test terrain and its contact, and one bike.
struct BikeBenchRide {
    TableStore store;
    JavaPtr<HeightMapInts> terrain;
    JavaPtr<game3d::Bike> bike;

    bool setUp() {
        setUpStatics();
        if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR)) {
            return false;
        }
        terrain = vx::test::testTerrainUnderContact();
        bike = jnew<game3d::Bike>(0, game3d::Bike::Renderer(), 0, 0, 0);
        return true;
    }
    ~BikeBenchRide() { VerletSystem3d::setListener(nullptr); }
};

// Tricks back to back on the run-up (no botched-landing test after the
// finish line): nearly every tick plays a trick animation.
void BM_BikeTrickTick(benchmark::State& state) {
    BikeBenchRide ride;
    if (!ride.setUp()) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    game3d::Bike& b = *ride.bike;
    int64_t ticks = 0, trickTicks = 0;
    for (auto _ : state) {
        if (ticks % 300 == 0) {
            b.respawnAt(0, ride.terrain);
            b.setCrossedFinishLine();
        }
        if (!b.isTrickActive() && !b.animationsQueued()) {
            b.queueAnimation(4 + static_cast<int32_t>(ticks % 20));
        }
        b.handlePhysicsInputDigital(game3d::Bike::KEY_BRAKE);
        b.tick(ride.terrain);
        trickTicks += b.isTrickActive() ? 1 : 0;
        ++ticks;
    }
    state.counters["trick share"] = static_cast<double>(trickTicks) / static_cast<double>(ticks);
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_BikeTrickTick);

// A fresh crash every 50 ticks, so the ragdoll never comes to rest.
void BM_BikeCrashedTick(benchmark::State& state) {
    BikeBenchRide ride;
    if (!ride.setUp()) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    game3d::Bike& b = *ride.bike;
    int64_t ticks = 0;
    for (auto _ : state) {
        if (ticks % 50 == 0) {
            b.respawnAt(20000, ride.terrain);
            b.doCrash();
        }
        b.tick(ride.terrain);
        ++ticks;
    }
    benchmark::DoNotOptimize(b.getCrashPain());
    state.SetItemsProcessed(ticks);
}
BENCHMARK(BM_BikeCrashedTick);

// The trick script three times over: 4,500 ticks, one re-simulated ride.
void BM_BikeTrickMix4500(benchmark::State& state) {
    BikeBenchRide ride;
    if (!ride.setUp()) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    constexpr int32_t TICKS = 4500;
    for (auto _ : state) {
        for (int32_t t = 0; t < TICKS; ++t) {
            vx::test::trickScriptTick(*ride.bike, t, ride.terrain);
        }
    }
    benchmark::DoNotOptimize(ride.bike->getScore());
    state.SetItemsProcessed(state.iterations() * TICKS);
    state.SetLabel("one iteration = a 3-minute ride (4,500 ticks)");
}
BENCHMARK(BM_BikeTrickMix4500)->Unit(benchmark::kMillisecond);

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

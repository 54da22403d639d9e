// The physics step and the terrain queries, each beside a baseline measured
// in the same run:
// - ns per tick of a bike-sized body (6 parts, 15 sticks, 8 rounds, ground
//   contact on a ramp) and a ragdoll-sized one (14 parts, 25 sticks, 8 reach
//   cones, 2 axis constraints), beside the same stick rounds of the bike on
//   plain arrays (no objects, no listener, no orientation);
// - terrain height queries per second against the segment count, beside a
//   linear scan for the segment.
#include <benchmark/benchmark.h>

#include <thread>
#include <vector>

#include "GroundListener.h"
#include "MathStatics.h"
#include "TableStore.h"
#include "VerletFixtures.h"
#include "game/HeightMapInts.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game::HeightMapInts;
using verletphysics3d::VerletSystem3d;
using vx::test::TableStore;

// The game always runs several threads: counts are paid as they are there.
const bool multiThreaded = [] {
    std::thread([] {}).join();
    return true;
}();

struct World {
    World() {
        vx::test::setUpMathStatics();
        VerletSystem3d::VerletSystem3d_globalStaticCreate();
        game::IHeightMap::IHeightMap_globalStaticCreate();
        ground = jnew<HeightMapInts>(true);
        ground->setHeight(vx::test::rampProfile(store), 1024, -4096, 0);
        VerletSystem3d::setListener(jnew<vx::test::GroundListener>(ground));
    }
    ~World() { VerletSystem3d::setListener(nullptr); }

    // A body kept awake and in contact: it is lifted back and dropped again
    // every 200 ticks.
    JavaPtr<VerletSystem3d> body(const vx::test::Definition& d) {
        JavaPtr<VerletSystem3d> s = jnew<VerletSystem3d>(d.table, d.row, 0);
        s->setRestingEnabled(false);
        s->setActive(true);
        s->move(6000, 0, 0);
        return s;
    }

    TableStore store;
    JavaPtr<HeightMapInts> ground;
};

void stepBody(benchmark::State& state, vx::test::Definition (*fixture)(TableStore&)) {
    World world;
    JavaPtr<VerletSystem3d> s = world.body(fixture(world.store));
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
}

void BM_BikeSizedTick(benchmark::State& state) {
    stepBody(state, vx::test::rigidTruss);
}
BENCHMARK(BM_BikeSizedTick);

void BM_RagdollSizedTick(benchmark::State& state) {
    stepBody(state, vx::test::ragdoll);
}
BENCHMARK(BM_RagdollSizedTick);

// Baseline: the bike's 15 sticks, 8 rounds a tick, on a plain array.
void BM_BaselinePlainStickRounds(benchmark::State& state) {
    World world;
    JavaPtr<VerletSystem3d> s = world.body(vx::test::rigidTruss(world.store));
    std::vector<int32_t> p(s->parts->data, s->parts->data + 7 * s->numParts);
    std::vector<int32_t> sticks(s->sticks->data, s->sticks->data + 4 * s->numSticks);
    for (auto _ : state) {
        for (int round = 0; round < 8; ++round) {
            for (size_t n = 0; n < sticks.size(); n += 4) {
                int32_t* a = &p[7 * static_cast<size_t>(sticks[n])];
                int32_t* b = &p[7 * static_cast<size_t>(sticks[n + 1])];
                int64_t d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
                int64_t len = d[0] * d[0] + d[1] * d[1] + d[2] * d[2];
                int64_t rest = sticks[n + 2];
                int64_t k = ((rest << 10) / ((len >> 10) + rest + 1)) - 512;
                for (int c = 0; c < 3; ++c) {
                    int32_t x = static_cast<int32_t>((k * d[c]) >> 10);
                    a[c] -= x;
                    b[c] += x;
                }
            }
        }
        p[1] -= 10;
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselinePlainStickRounds);

// One fragment of `segments` segments of a gentle sine-free zigzag.
JavaPtr<HeightMapInts> zigzag(TableStore& store, int32_t segments) {
    std::vector<int32_t> points;
    for (int32_t i = 0; i <= segments; ++i) {
        points.push_back(i * 1024);
        points.push_back((i % 2) * 512);
    }
    JavaPtr<HeightMapInts> m = jnew<HeightMapInts>(true);
    m->setHeight(store.addInts(2, points), 1024, 0, 0);
    return m;
}

void BM_TerrainHeightQueries(benchmark::State& state) {
    World world;
    int32_t segments = static_cast<int32_t>(state.range(0));
    JavaPtr<HeightMapInts> m = zigzag(world.store, segments);
    uint32_t seed = 1;
    int32_t sum = 0;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        sum += m->getAt(static_cast<int32_t>(seed % static_cast<uint32_t>(segments * 1024)));
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TerrainHeightQueries)->RangeMultiplier(8)->Range(8, 4096);

// Baseline: the same heights, the segment found by a linear scan.
void BM_BaselineLinearScanHeights(benchmark::State& state) {
    World world;
    int32_t segments = static_cast<int32_t>(state.range(0));
    JavaPtr<HeightMapInts> m = zigzag(world.store, segments);
    const int32_t* p = (*m->profiles)[0]->data;
    uint32_t seed = 1;
    int32_t sum = 0;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        int32_t x = static_cast<int32_t>(seed % static_cast<uint32_t>(segments * 1024));
        int32_t s = 0;
        while (s < segments - 1 && p[2 * s + 2] <= x) {
            ++s;
        }
        int64_t u = (static_cast<int64_t>(x - p[2 * s]) << 10) / (p[2 * s + 2] - p[2 * s]);
        sum += p[2 * s + 1] + static_cast<int32_t>((u * (p[2 * s + 3] - p[2 * s + 1])) >> 10);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BaselineLinearScanHeights)->RangeMultiplier(8)->Range(8, 4096);

// Contacts: a particle under the zigzag pushed out, previous x one unit
// behind (a few candidate segments).
void BM_TerrainContacts(benchmark::State& state) {
    World world;
    int32_t segments = static_cast<int32_t>(state.range(0));
    JavaPtr<HeightMapInts> m = zigzag(world.store, segments);
    JavaPtr<core::Point> pos = jnew<core::Point>(), prev = jnew<core::Point>();
    JavaPtr<JArray<int32_t>> mask(new JArray<int32_t>(3));
    uint32_t seed = 1;
    int32_t sum = 0;
    for (auto _ : state) {
        seed = seed * 1103515245u + 12345u;
        int32_t x =
            1024 + static_cast<int32_t>(seed % static_cast<uint32_t>((segments - 2) * 1024));
        pos->set(x, -200);
        prev->set(x - 1024, 0);
        sum += m->project(pos, prev, nullptr, 1024, mask);
    }
    benchmark::DoNotOptimize(sum);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TerrainContacts)->RangeMultiplier(8)->Range(8, 4096);

}  // namespace

// Ride recordings, in one run beside their baseline:
// - ns per tick of the bike script's ride plain, recorded and played back
//   (goal: recording or playback adds under 5% to the plain tick);
// - resumeFromReplay of a 4,500-tick (3-minute) ride: the whole recorded
//   ride re-simulated in one call (goal: under 0.1 s);
// - recording size in bytes per minute of ride (1,500 ticks) for the bike
//   and trick scripts and for a ride whose analog lean changes every tick
//   (goal: at most 1 KB a minute; the noisy tilt shows the format's worst).
#include <benchmark/benchmark.h>

#include "BikeFixtures.h"
#include "BikeScript.h"
#include "MathStatics.h"
#include "TableStore.h"
#include "TrickScript.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game3d::Bike;
using verletphysics3d::VerletSystem3d;
using Bytes = JavaPtr<JArray<signed char>>;

constexpr int32_t TICKS_PER_MINUTE = 1500;
constexpr int32_t RESUMED_RIDE_TICKS = 4500;

struct RecordingBenchRide {
    vx::test::TableStore store;
    JavaPtr<game::HeightMapInts> terrain;

    bool setUp() {
        vx::test::setUpMathStatics();
        vx::test::setUpBikeStatics();
        if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR)) {
            return false;
        }
        terrain = vx::test::testTerrainUnderContact();
        return true;
    }
    ~RecordingBenchRide() { VerletSystem3d::setListener(nullptr); }
    JavaPtr<Bike> newBike() { return jnew<Bike>(0, Bike::Renderer(), 0, 0, 0); }

    // The bike script's whole ride, recorded.
    Bytes recordBikeScript() {
        JavaPtr<Bike> b = newBike();
        b->startRecording(0);
        for (int32_t t = 0; t < vx::test::BIKE_SCRIPT_TICKS; ++t) {
            vx::test::bikeScriptTick(*b, t, terrain);
        }
        b->stopRecording(false);
        return b->getReplay();
    }
};

// mode 0 plain, 1 recorded, 2 played back.
void BM_BikeScriptTick(benchmark::State& state) {
    RecordingBenchRide ride;
    if (!ride.setUp()) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    const int64_t mode = state.range(0);
    JavaPtr<Bike> b = ride.newBike();
    if (mode == 2) {
        Bytes recording = ride.recordBikeScript();
        b = jnew<Bike>();
        b->setReplay(recording, 0, Bike::Renderer(), 0);
    }
    int32_t t = 0;
    for (auto _ : state) {
        if (t == 0) {
            if (mode == 1) {
                b->stopRecording(true);
                b->startRecording(0);
            } else if (mode == 2) {
                b->startPlayBack();
            }
        }
        vx::test::bikeScriptTick(*b, t, ride.terrain, mode != 2);
        t = t + 1 == vx::test::BIKE_SCRIPT_TICKS ? 0 : t + 1;
    }
    benchmark::DoNotOptimize(b->flags);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BikeScriptTick)->ArgName("plain0_recorded1_played2")->DenseRange(0, 2);

// The trick script three times over: 4,500 ticks of riding, tricks and
// crashes, resumed whole.
void BM_ResumeThreeMinuteRide(benchmark::State& state) {
    RecordingBenchRide ride;
    if (!ride.setUp()) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    JavaPtr<Bike> recorder = ride.newBike();
    recorder->startRecording(0);
    for (int32_t t = 0; t < RESUMED_RIDE_TICKS; ++t) {
        vx::test::trickScriptTick(*recorder, t % vx::test::TRICK_SCRIPT_TICKS, ride.terrain);
    }
    recorder->stopRecording(false);
    Bytes recording = recorder->getReplay();
    for (auto _ : state) {
        JavaPtr<Bike> b = ride.newBike();
        b->respawnAt(0, ride.terrain);
        if (b->resumeFromReplay(recording, ride.terrain) != nullptr) {
            state.SkipWithError("the recording was refused");
            return;
        }
        b->stopRecording(true);
    }
    state.counters["ride ticks"] = RESUMED_RIDE_TICKS;
}
BENCHMARK(BM_ResumeThreeMinuteRide)->Unit(benchmark::kMillisecond);

// Bytes per minute of ride for each scripted ride, and for a ride whose
// analog lean changes every tick.
void BM_RecordingSize(benchmark::State& state) {
    RecordingBenchRide ride;
    if (!ride.setUp()) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    auto perMinute = [](const Bytes& r, int32_t ticks) {
        return static_cast<double>(r->length) * TICKS_PER_MINUTE / ticks;
    };
    for (auto _ : state) {
        state.counters["bike script B/min"] =
            perMinute(ride.recordBikeScript(), vx::test::BIKE_SCRIPT_TICKS);
        JavaPtr<Bike> tricks = ride.newBike();
        tricks->startRecording(0);
        for (int32_t t = 0; t < vx::test::TRICK_SCRIPT_TICKS; ++t) {
            vx::test::trickScriptTick(*tricks, t, ride.terrain);
        }
        tricks->stopRecording(false);
        state.counters["trick script B/min"] =
            perMinute(tricks->getReplay(), vx::test::TRICK_SCRIPT_TICKS);
        JavaPtr<Bike> noisy = ride.newBike();
        noisy->respawnAt(0, ride.terrain);
        noisy->startRecording(0);
        for (int32_t t = 0; t < TICKS_PER_MINUTE; ++t) {
            noisy->input |= ((t * 37) & 0xff) << 16;  // a new tilt byte every tick
            noisy->tick(ride.terrain);
        }
        noisy->stopRecording(false);
        state.counters["noisy tilt B/min"] = perMinute(noisy->getReplay(), TICKS_PER_MINUTE);
    }
}
BENCHMARK(BM_RecordingSize)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

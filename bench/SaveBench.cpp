// The mission-over save, beside its baseline in the same run: the game's
// saveProgress and saveHighscore with 7 best rides of 3 minutes (4,500
// ticks of the trick script or of a tilt changing every tick), synced to a documents directory on
// disk, against a bare record-store rewrite of the same bytes in the same
// stores. Each iteration changes one statistic and one mission record so
// both stores are written. Counters: median and worst of each, in ms, and
// the ratio of the medians. Goal: the save within one 48 ms frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "BikeFixtures.h"
#include "MathStatics.h"
#include "MemoryBundle.h"
#include "TrickScript.h"
#include "core/RM.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "javax/microedition/rms/RecordStore.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game3d::Game3d;
using Bytes = JavaPtr<JArray<signed char>>;
using Clock = std::chrono::steady_clock;

constexpr int32_t BEST_RIDE_TICKS = 4500;

bool serveSaveBenchBundle() {
    testsupport::MemoryBundle::Files files;
    for (const auto& entry : std::filesystem::directory_iterator(VX_BUNDLE_DIR)) {
        if (entry.path().extension() != ".bin") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::vector<uint8_t>(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    testsupport::MemoryBundle::install(files);
    for (int calls = 0; calls < 100000 && core::RM::load(); ++calls) {
    }
    return core::RM::isLoaded();
}

// A 3-minute ride of mission m on the bundle's bike and test terrain: the
// trick script, or (noisy) a tilt that changes every tick, the format's
// largest ride.
Bytes threeMinuteRide(int32_t m, const JavaPtr<game::IHeightMap>& terrain, bool noisy) {
    JavaPtr<game3d::Bike> bike = jnew<game3d::Bike>(0, game3d::Bike::Renderer(), 0, 0, 0);
    bike->respawnAt(16384, terrain);
    bike->startRecording(m);
    for (int32_t t = 0; t < BEST_RIDE_TICKS; ++t) {
        if (noisy) {
            bike->input |= (((t * 37) % 255 - 127) & 0xff) << 16;
            bike->tick(terrain);
        } else {
            vx::test::trickScriptTick(*bike, t % vx::test::TRICK_SCRIPT_TICKS, terrain);
        }
    }
    bike->stopRecording(false);
    return bike->getReplay();
}

double saveBenchMs(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

double saveBenchMedian(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

void BM_MissionOverSave(benchmark::State& state) {
    vx::test::setUpMathStatics();
    vx::test::setUpBikeStatics();
    if (!serveSaveBenchBundle()) {
        state.SkipWithError("the bundle could not be loaded");
        return;
    }
    JavaPtr<game::HeightMapInts> terrain = vx::test::testTerrainUnderContact();

    std::string pattern = (std::filesystem::temp_directory_path() / "vx-savebench-XXXXXX");
    if (mkdtemp(pattern.data()) == nullptr) {
        state.SkipWithError("no documents directory");
        return;
    }
    ::setAppPaths(pattern.c_str(), pattern.c_str());
    JavaPtr<core::RM::Names> names(new core::RM::Names(4));
    const char* storeNames[4] = {"BENCH_opt", "BENCH_prg", "BENCH_his", "BENCH_itr"};
    for (int32_t i = 0; i < 4; ++i) {
        (*names)[i] = JavaPtr<java::lang::String>(new java::lang::String(storeNames[i]));
    }
    core::RM::initRMS(names);
    JavaPtr<Game3d> game = jnew<Game3d>();
    game->loadProgress();
    game->loadHighscore();
    int64_t rideBytes = 0;
    for (int32_t m = 0; m < Game3d::SAVED_MISSIONS; ++m) {
        Bytes ride = threeMinuteRide(m, terrain, state.range(0) != 0);
        rideBytes += ride->length;
        game->keepFinishedRide(m, ride, true);
    }
    verletphysics3d::VerletSystem3d::setListener(nullptr);

    const JavaPtr<java::lang::String> bareNames[2] = {
        JavaPtr<java::lang::String>(new java::lang::String("BENCH_bare_prg")),
        JavaPtr<java::lang::String>(new java::lang::String("BENCH_bare_his"))};
    std::vector<double> saves;
    std::vector<double> bare;
    int32_t round = 0;
    for (auto _ : state) {
        ++round;
        (*game->missionBests)[2] = round;
        game->unlockedTricks = round;
        Clock::time_point start = Clock::now();
        game->saveProgress();
        game->saveHighscore();
        saves.push_back(saveBenchMs(start));

        Bytes records[2] = {core::RM::getRMS(Game3d::STORE_PROGRESS, false),
                            core::RM::getRMS(Game3d::STORE_HIGHSCORES, false)};
        start = Clock::now();
        for (int32_t k = 0; k < 2; ++k) {
            core::RM::writeRMSBytes(bareNames[k], records[k]);
        }
        bare.push_back(saveBenchMs(start));
        if (core::RM::isDirty(Game3d::STORE_PROGRESS) ||
            core::RM::isDirty(Game3d::STORE_HIGHSCORES)) {
            state.SkipWithError("a save failed");
            break;
        }
    }
    const double saveMedian = saveBenchMedian(saves);
    const double bareMedian = saveBenchMedian(bare);
    state.counters["save_median_ms"] = saveMedian;
    state.counters["save_worst_ms"] =
        saves.empty() ? 0 : *std::max_element(saves.begin(), saves.end());
    state.counters["bare_median_ms"] = bareMedian;
    state.counters["bare_worst_ms"] =
        bare.empty() ? 0 : *std::max_element(bare.begin(), bare.end());
    state.counters["ratio"] = bareMedian > 0 ? saveMedian / bareMedian : 0;
    state.counters["ride_bytes"] = static_cast<double>(rideBytes);

    core::RM::forgetRMS();
    javax::microedition::rms::RecordStore::forgetAllStores();
    ::setAppPaths(nullptr, nullptr);
    std::error_code ignored;
    std::filesystem::remove_all(pattern, ignored);
    testsupport::MemoryBundle::install({});
}
BENCHMARK(BM_MissionOverSave)
    ->ArgName("tricks0_noisyTilt1")
    ->DenseRange(0, 1)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(60);

}  // namespace

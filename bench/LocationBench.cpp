// The location poll that every pass of the service loop pays while nothing
// is registered and no fix comes (as in the game), beside an uncontended
// std::mutex lock and unlock in the same run. A pass comes about every
// millisecond, 48 to a 48 ms frame: goal under 0.2 us a poll, under 0.02% of
// a frame. Also the poll that publishes a fresh fix (the fix made in the
// loop: subtract BM_LocationFeedback).
// glibc's mutex skips its atomics while a process has one thread, so a
// thread is started (and joined) first, as in the game.
#include <benchmark/benchmark.h>

#include <mutex>
#include <thread>

#include "ThreadedProcess.h"
#include "javax/microedition/location/LocationProvider.h"

namespace {

using javax::microedition::location::LocationProvider;

void BM_MutexLockUnlock(benchmark::State& state) {
    vxbench::lockAndUnlockUncontended(state);
}
BENCHMARK(BM_MutexLockUnlock);

void BM_IdleLocationPoll(benchmark::State& state) {
    LocationProvider::LocationProvider_staticInit();
    LocationProvider::resetForTesting();
    for (auto _ : state) {
        LocationProvider::checkListeners();
    }
}
BENCHMARK(BM_IdleLocationPoll);

void BM_LocationFeedback(benchmark::State& state) {
    LocationProvider::resetForTesting();
    double latitude = 0;
    for (auto _ : state) {
        locationFeedback(latitude, 2.0, 5, 0, 5, 0, nullptr);
        latitude = latitude > 80 ? -80 : latitude + 0.001;
    }
    LocationProvider::resetForTesting();
}
BENCHMARK(BM_LocationFeedback);

void BM_FixAndPublishingPoll(benchmark::State& state) {
    LocationProvider::resetForTesting();
    double latitude = 0;
    for (auto _ : state) {
        locationFeedback(latitude, 2.0, 5, 0, 5, 0, nullptr);
        latitude = latitude > 80 ? -80 : latitude + 0.001;
        LocationProvider::checkListeners();
    }
    LocationProvider::resetForTesting();
}
BENCHMARK(BM_FixAndPublishingPoll);

}  // namespace

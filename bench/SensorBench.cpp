// The tilt road's costs beside an uncontended std::mutex lock and unlock in
// the same run: setTilt (two arc-sines, a clock read and the publication;
// allocations counted, expected none) and one delivery pass that hands a
// fresh sample to the game's tilt reader (buffer of one: the pass allocates
// the buffer of two Data, and the reader stores its three values). A sample
// comes every 20 ms, 2.4 per 48 ms frame. Goals: setTilt under 1 us, a pass
// under 10 us.
// glibc's mutex skips its atomics while a process has one thread, so a
// thread is started (and joined) first, as in the game.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cstdlib>
#include <mutex>
#include <new>
#include <thread>

#include "JavaPtr.h"
#include "ThreadedProcess.h"
#include "javax/microedition/sensor/SensorManager.h"
#include "javax/microedition/sensor/TiltSample.h"
#include "sensor/Accelerometer.h"

namespace {

std::atomic<int64_t> allocations{0};

void BM_MutexLockUnlock(benchmark::State& state) {
    vxbench::lockAndUnlockUncontended(state);
}
BENCHMARK(BM_MutexLockUnlock);

void BM_SetTilt(benchmark::State& state) {
    float x = 0;
    const int64_t before = allocations.load();
    for (auto _ : state) {
        setTilt(x, 0.25f, -0.5f);
        x = x > 0.9f ? -0.9f : x + 0.01f;
    }
    state.counters["allocations_per_call"] =
        benchmark::Counter(double(allocations.load() - before), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_SetTilt);

// The sample is published inside the timed loop (pausing the timer costs
// more than setTilt); subtract BM_SetTilt for the pass alone.
void BM_SampleAndPassToTheReader(benchmark::State& state) {
    using javax::microedition::sensor::SensorManager;
    SensorManager::resetForTesting();
    JavaPtr<sensor::Accelerometer> reader = jnew<sensor::Accelerometer>();
    reader->open();
    float x = 0;
    for (auto _ : state) {
        setTilt(x, 0.25f, -0.5f);
        x = x > 0.9f ? -0.9f : x + 0.01f;
        SensorManager::checkListeners();
    }
    reader->close();
}
BENCHMARK(BM_SampleAndPassToTheReader);

}  // namespace

void* operator new(std::size_t size) {
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}

void operator delete(void* p) noexcept {
    std::free(p);
}

void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

// What the benchmarks of locks, counts and polls share. glibc's mutex (and
// the atomics behind shared counts) take a cheaper path while a process has
// one thread; the game always has several, so including this header starts
// and joins one thread before main. Beside it, the uncontended std::mutex
// lock and unlock that polling benchmarks report themselves against.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <thread>

namespace vxbench {

inline const bool startedOneThread = [] {
    std::thread([] {}).join();
    return true;
}();

// One uncontended lock and unlock of a std::mutex per iteration.
inline void lockAndUnlockUncontended(benchmark::State& state) {
    std::mutex mutex;
    int64_t counter = 0;
    for (auto _ : state) {
        std::lock_guard lock(mutex);
        ++counter;
        benchmark::DoNotOptimize(counter);
    }
}

}  // namespace vxbench

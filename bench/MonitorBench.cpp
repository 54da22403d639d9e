// Synchronized blocks beside std::mutex, in the same run: one thread entering
// and leaving a free monitor, and several threads contending for one. A block
// entry makes its guard (storage recycled per thread, no heap) and counts the
// guard and the guard's reference to the object: two pairs of atomic
// operations beside the monitor's own pair, which a mutex does not pay.
// Re-entry is not measured here.
// glibc's mutex skips its atomic operations while a process has only one
// thread, so a thread is started (and joined) first: both sides then pay
// atomics, as they do in the game.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <mutex>
#include <thread>

#include "JavaPtr.h"
#include "LockObject.h"
#include "ThreadedProcess.h"
#include "java/lang/Object.h"

namespace {

// Shared by the threads of one contended benchmark; never destroyed.
struct Shared {
    JavaPtr<java::lang::Object> object = jnew<java::lang::Object>();
    std::mutex mutex;
    int64_t counter = 0;
};

Shared& shared() {
    static Shared* instance = new Shared();
    return *instance;
}

void BM_SynchronizedUncontended(benchmark::State& state) {
    JavaPtr<java::lang::Object> object = jnew<java::lang::Object>();
    int64_t counter = 0;
    for (auto _ : state) {
        JavaPtr<LockObject> guard(object->startSync());
        ++counter;
        benchmark::DoNotOptimize(counter);
    }
}
BENCHMARK(BM_SynchronizedUncontended);

void BM_MutexUncontended(benchmark::State& state) {
    vxbench::lockAndUnlockUncontended(state);
}
BENCHMARK(BM_MutexUncontended);

void BM_SynchronizedContended(benchmark::State& state) {
    Shared& s = shared();
    for (auto _ : state) {
        JavaPtr<LockObject> guard(s.object->startSync());
        ++s.counter;
        benchmark::DoNotOptimize(s.counter);
    }
}
BENCHMARK(BM_SynchronizedContended)->Threads(2)->Threads(4)->UseRealTime();

void BM_MutexContended(benchmark::State& state) {
    Shared& s = shared();
    for (auto _ : state) {
        std::lock_guard lock(s.mutex);
        ++s.counter;
        benchmark::DoNotOptimize(s.counter);
    }
}
BENCHMARK(BM_MutexContended)->Threads(2)->Threads(4)->UseRealTime();

}  // namespace

// JavaPtr copy and release beside std::shared_ptr, in the same run.
// The game always runs several threads, and libstdc++'s shared_ptr counts
// without atomics while a process has only one, so a thread is started (and
// joined) first: both sides then pay atomic counts, as they do in the game.
#include <benchmark/benchmark.h>

#include <memory>
#include <thread>

#include "JavaPtr.h"
#include "ThreadedProcess.h"
#include "java/lang/Object.h"

namespace {

struct Plain {
    int value = 0;
};

void BM_JavaPtrCopyRelease(benchmark::State& state) {
    JavaPtr<java::lang::Object> source = jnew<java::lang::Object>();
    for (auto _ : state) {
        JavaPtr<java::lang::Object> copy = source;
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_JavaPtrCopyRelease);

void BM_SharedPtrCopyRelease(benchmark::State& state) {
    auto source = std::make_shared<Plain>();
    for (auto _ : state) {
        std::shared_ptr<Plain> copy = source;
        benchmark::DoNotOptimize(copy.get());
    }
}
BENCHMARK(BM_SharedPtrCopyRelease);

}  // namespace

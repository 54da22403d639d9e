// A loop clock for tests: time stands still until someone sleeps or a test
// advances it; sleeps and yields are recorded, and an optional callback runs
// inside each sleep (to stop or resume a loop at a known point). Safe across
// threads; nothing waits.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "core/LoopClock.h"
#include "core/MainThread.h"

namespace vx::test {

class FakeLoopClock final : public core::LoopClock {
  public:
    explicit FakeLoopClock(int64_t startMs = 0) : now(startMs) { core::MainThread::setClock(this); }
    ~FakeLoopClock() { core::MainThread::setClock(nullptr); }

    int64_t nowMillis() override { return now.load(); }
    void sleepMillis(int64_t ms) override {
        std::function<void(int64_t)> hook;
        {
            std::lock_guard<std::mutex> guard(lock);
            sleeps.push_back(ms);
            hook = onSleep;
        }
        now.fetch_add(ms);
        if (hook) {
            hook(ms);
        }
        std::this_thread::yield();
    }
    void yieldNow() override {
        yields.fetch_add(1);
        std::this_thread::yield();
    }

    void advance(int64_t ms) { now.fetch_add(ms); }
    std::vector<int64_t> recordedSleeps() {
        std::lock_guard<std::mutex> guard(lock);
        return sleeps;
    }

    std::atomic<int64_t> now;
    std::atomic<int> yields{0};
    std::mutex lock;
    std::vector<int64_t> sleeps;
    std::function<void(int64_t)> onSleep;
};

}  // namespace vx::test

#include "core/LoopClock.h"

#include <chrono>
#include <thread>

namespace core {

namespace {

class RuntimeClock final : public LoopClock {
  public:
    constexpr RuntimeClock() = default;
    int64_t nowMillis() override {
        using namespace std::chrono;
        return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    }
    void sleepMillis(int64_t ms) override {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
    void yieldNow() override { std::this_thread::yield(); }
};

// Trivially destructible and constant-initialised: no exit-time destructor.
constinit RuntimeClock runtime;

}  // namespace

LoopClock& LoopClock::runtimeClock() {
    return runtime;
}

}  // namespace core

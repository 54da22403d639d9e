// core::PlatformLoopClock: the game loop's clock over the platform's clock, for
// the shell to install with MainThread::setClock. In a headless run the
// platform clock is virtual: the loop's sleep moves it to the end of the
// frame without waiting (after the UI loop has delivered the events due by
// then), so a run is repeatable frame for frame and as fast as the machine
// allows. nowMillis is originMillis plus the platform clock's time, so the
// loop's timers see the same absolute time as the runtime's
// System::currentTimeMillis when the shell gives both one origin.
// The platform clock must outlive this object; any thread may call it.
#pragma once

#include <cstdint>

#include "core/LoopClock.h"

namespace platform {
class Clock;
}

namespace core {

class PlatformLoopClock final : public LoopClock {
  public:
    PlatformLoopClock(platform::Clock& clock, int64_t originMillis)
        : clock_(clock), originMillis_(originMillis) {}
    PlatformLoopClock(const PlatformLoopClock&) = delete;
    PlatformLoopClock& operator=(const PlatformLoopClock&) = delete;
    ~PlatformLoopClock() = default;

    int64_t nowMillis() override;
    void sleepMillis(int64_t ms) override;
    void yieldNow() override;

  private:
    platform::Clock& clock_;
    const int64_t originMillis_;
};

}  // namespace core

// core::LoopClock: the game loop's time, the seam between the loop and the
// clock it paces itself by. nowMillis is absolute (ms since 1970 on the runtime
// clock) because the millisecond timers store absolute end times; sleepMillis
// blocks for ms > 0; yieldNow offers the processor. The runtime clock is the
// default; a headless runner installs its virtual clock (whose sleep moves
// time to the frame boundary without waiting) and tests a fake one.
// Implementations are called on the loop thread and the caller's thread.
#pragma once

#include <cstdint>

namespace core {

class LoopClock {
  public:
    virtual int64_t nowMillis() = 0;
    virtual void sleepMillis(int64_t ms) = 0;
    virtual void yieldNow() = 0;

    // The runtime's clock (System::currentTimeMillis, Thread::sleep and
    // Thread::yield); lives for the whole process.
    static LoopClock& runtimeClock();

  protected:
    LoopClock() = default;
    ~LoopClock() = default;
};

}  // namespace core

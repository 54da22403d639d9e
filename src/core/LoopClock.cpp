/*
 * Maps the loop's clock interface onto the Java runtime's time and thread calls. One stateless
 * object serves every caller, so the reference handed out needs no release.
 */
#include "core/LoopClock.h"

#include "java/lang/System.h"
#include "java/lang/Thread.h"

namespace core {

namespace {

class RuntimeClock final : public LoopClock {
  public:
    constexpr RuntimeClock() = default;
    int64_t nowMillis() override { return java::lang::System::currentTimeMillis(); }
    void sleepMillis(int64_t ms) override { java::lang::Thread::sleep(ms); }
    void yieldNow() override { java::lang::Thread::yield(); }
};

// Trivially destructible and constant-initialised: no exit-time destructor.
constinit RuntimeClock runtime;

}  // namespace

LoopClock& LoopClock::runtimeClock() {
    return runtime;
}

}  // namespace core

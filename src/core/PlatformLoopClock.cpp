#include "core/PlatformLoopClock.h"

#include "java/lang/Thread.h"
#include "java/lang/ThreadImp.h"
#include "platform/Clock.h"

namespace core {

int64_t PlatformLoopClock::nowMillis() {
    return originMillis_ + clock_.nowMillis();
}

void PlatformLoopClock::sleepMillis(int64_t ms) {
    // A loop run as a cooperative thread shares the service thread: it lets
    // one service pass (touches, media, the other threads) run each sleep.
    if (java::lang::ThreadImp::inCooperativeThread()) {
        java::lang::Thread::yield();
    }
    clock_.sleepFor(ms);
}

void PlatformLoopClock::yieldNow() {
    java::lang::Thread::yield();
}

}  // namespace core

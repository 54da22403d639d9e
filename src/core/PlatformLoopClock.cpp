#include "core/PlatformLoopClock.h"

#include "java/lang/Thread.h"
#include "platform/Clock.h"

namespace core {

int64_t PlatformLoopClock::nowMillis() {
    return originMillis_ + clock_.nowMillis();
}

void PlatformLoopClock::sleepMillis(int64_t ms) {
    clock_.sleepFor(ms);
}

void PlatformLoopClock::yieldNow() {
    java::lang::Thread::yield();
}

}  // namespace core

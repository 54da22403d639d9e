#include "nativewrappers/iphone/ShellClock.h"

#include <sched.h>

#include <atomic>

#include "core/MainThread.h"
#include "core/Vantlet.h"
#include "java/lang/System.h"
#include "platform/Clock.h"

namespace {

std::atomic<platform::Clock*> runClock{nullptr};
constinit ShellClock loopClock;
std::atomic<bool> loopSlept{false};

// The game's own loop, started by the first start, that has not ended yet.
bool gameLoopPending() {
    JavaPtr<core::MainThread> game = core::Vantlet::getMainThread();
    return game != nullptr && game->isLoopPending();
}

int64_t headlessMillis() {
    platform::Clock* clock = runClock.load(std::memory_order_acquire);
    return ShellClock::HEADLESS_EPOCH_MS + (clock != nullptr ? clock->nowMillis() : 0);
}

}  // namespace

int64_t ShellClock::nowMillis() {
    return java::lang::System::currentTimeMillis();
}

void ShellClock::sleepMillis(int64_t ms) {
    platform::Clock* clock = runClock.load(std::memory_order_acquire);
    if (clock == nullptr) {
        LoopClock::runtimeClock().sleepMillis(ms);
        return;
    }
    loopSlept.store(true, std::memory_order_release);
    clock->sleepFor(ms);
}

void ShellClock::yieldNow() {
    sched_yield();
}

void ShellClock::install(platform::Clock& clock) {
    loopSlept.store(false, std::memory_order_release);
    if (clock.isVirtual()) {
        clock.setPaced(true);
    }
    runClock.store(&clock, std::memory_order_release);
    java::lang::System::setClockHook(clock.isVirtual() ? &headlessMillis : nullptr);
    core::MainThread::setClock(&loopClock);
}

void ShellClock::uninstall() {
    core::MainThread::setClock(nullptr);
    java::lang::System::setClockHook(nullptr);
    runClock.store(nullptr, std::memory_order_release);
}

void ShellClock::releaseUnlessLoopPaces() {
    platform::Clock* clock = runClock.load(std::memory_order_acquire);
    if (clock != nullptr && !loopHasSlept() && !gameLoopPending()) {
        clock->setPaced(false);
    }
}

bool ShellClock::loopHasSlept() {
    return loopSlept.load(std::memory_order_acquire);
}

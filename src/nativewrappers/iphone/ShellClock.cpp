#include "nativewrappers/iphone/ShellClock.h"

#include <sched.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>

#include "StaticHolder.h"
#include "core/MainThread.h"
#include "core/Vantlet.h"
#include "java/lang/System.h"
#include "java/lang/ThreadImp.h"
#include "platform/Clock.h"

namespace {

// The service loop's pause between two passes: the phone's loop only yields,
// which on a shared machine would take a core from the renderer.
constexpr int64_t SERVICE_PASS_PAUSE_MS = 1;

std::atomic<platform::Clock*> runClock{nullptr};
constinit ShellClock loopClock;
std::atomic<bool> loopPaces{false};

// Whether the first start has ended; the loop's sleeps wait for it, except
// on the thread that runs the first start (the game's set-up may sleep).
struct StartGate {
    std::mutex lock;
    std::condition_variable opened;
    bool open = true;
    std::thread::id starter;
};
StaticHolder<StartGate> startGates;
StartGate& startGate() {
    return startGates.create();
}

void setStartGate(bool open) {
    StartGate& gate = startGate();
    {
        std::lock_guard<std::mutex> guard(gate.lock);
        gate.open = open;
    }
    gate.opened.notify_all();
}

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
    // A loop run as a cooperative thread shares the service thread: it lets
    // one service pass (touches, media, the other threads) run each sleep.
    if (java::lang::ThreadImp::inCooperativeThread()) {
        java::lang::ThreadImp::yield();
    }
    platform::Clock* clock = runClock.load(std::memory_order_acquire);
    if (clock == nullptr) {
        LoopClock::runtimeClock().sleepMillis(ms);
        return;
    }
    loopPaces.store(true, std::memory_order_release);
    {
        StartGate& gate = startGate();
        std::unique_lock<std::mutex> guard(gate.lock);
        const std::thread::id self = std::this_thread::get_id();
        gate.opened.wait(guard, [&] { return gate.open || gate.starter == self; });
    }
    clock->sleepFor(ms);
    if (clock->isVirtual() && clock->followerReleased()) {
        // The application is ending: this sleep was cut short, not slept out.
        // The game loop must not run another frame, or the number of frames
        // a run presents would depend on how soon the UI thread stops it.
        if (JavaPtr<core::MainThread> game = core::Vantlet::getMainThread()) {
            game->stop();
        }
    }
}

void ShellClock::yieldNow() {
    java::lang::ThreadImp::yield();  // sched_yield outside a cooperative thread
}

void ShellClock::install(platform::Clock& clock) {
    loopPaces.store(false, std::memory_order_release);
    setStartGate(!clock.isVirtual());
    if (clock.isVirtual()) {
        clock.setPaced(true);
    }
    runClock.store(&clock, std::memory_order_release);
    java::lang::System::setClockHook(clock.isVirtual() ? &headlessMillis : nullptr);
    core::MainThread::setClock(&loopClock);
}

void ShellClock::uninstall() {
    setStartGate(true);
    core::MainThread::setClock(nullptr);
    java::lang::System::setClockHook(nullptr);
    runClock.store(nullptr, std::memory_order_release);
}

void ShellClock::firstStartBegins() {
    {
        StartGate& gate = startGate();
        std::lock_guard<std::mutex> guard(gate.lock);
        gate.starter = std::this_thread::get_id();
    }
    // Other threads' sleeps wait at the start gate until the loop runs.
    if (platform::Clock* clock = runClock.load(std::memory_order_acquire)) {
        clock->attachPasses();
    }
}

int64_t ShellClock::awaitServicePass() {
    platform::Clock* clock = runClock.load(std::memory_order_acquire);
    if (clock == nullptr) {
        std::this_thread::sleep_for(std::chrono::milliseconds(SERVICE_PASS_PAUSE_MS));
        return 0;
    }
    return clock->awaitPass(SERVICE_PASS_PAUSE_MS);
}

void ShellClock::servicePassEnded(int64_t coveredMs) {
    if (platform::Clock* clock = runClock.load(std::memory_order_acquire)) {
        clock->passDone(coveredMs);
    }
}

void ShellClock::serviceLoopEnded() {
    if (platform::Clock* clock = runClock.load(std::memory_order_acquire)) {
        clock->releasePasses();
    }
}

void ShellClock::firstStartEnded() {
    {
        StartGate& gate = startGate();
        std::lock_guard<std::mutex> guard(gate.lock);
        gate.starter = std::thread::id();
    }
    setStartGate(true);
    platform::Clock* clock = runClock.load(std::memory_order_acquire);
    if (clock != nullptr && !loopPaces.load(std::memory_order_acquire) && !gameLoopPending()) {
        clock->setPaced(false);
    }
}

void ShellClock::gameLoopWillPace() {
    loopPaces.store(true, std::memory_order_release);
}

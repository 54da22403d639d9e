/*
 * Drives the game: start prepares on the calling thread and hands over to run, which alternates
 * between waiting out a suspension and running one paced frame until the running flag falls.
 * Platform threads steer it only through atomic flags that the loop looks at between frames, so a
 * request never cuts a frame short. Two atomics, loopState and exited, tell a waiter how far start
 * and the loop have come. Timers, pacing and sleep share one replaceable clock, while the latest
 * game object is kept behind a mutex for static access.
 */
#include "core/MainThread.h"

#include <cstdio>
#include <exception>
#include <mutex>

#include "LockObject.h"
#include "StaticHolder.h"
#include "core/FailureLog.h"
#include "core/LoopClock.h"
#include "core/Vantlet.h"
#include "core/math/FM.h"
#include "java/lang/Class.h"
#include "java/lang/Exception.h"
#include "java/lang/InterruptedException.h"
#include "java/lang/Runtime.h"
#include "java/lang/String.h"
#include "java/lang/Thread.h"

namespace core {

namespace {

struct Statics {
    std::mutex lock;
    JavaPtr<MainThread> mInstance;
};
StaticHolder<Statics> statics;

// Null stands for the runtime clock, so clock() works before setClock was ever called.
std::atomic<LoopClock*> loopClock{nullptr};

}  // namespace

MainThread::~MainThread() = default;

// Runnable is a virtual base, so its subobject may lie at another address than the object. The
// cast must come before the conversion to void*, or the caller would use a wrong pointer.
void* MainThread::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<MainThread*>(this);
    }
    if (id == java::lang::Runnable::getClassTypeID()) {
        return static_cast<java::lang::Runnable*>(this);
    }
    return Object::castAsTypeID(id);
}

// The timer arrays must exist before the first timerTick, which indexes them without a null check.
// A later construction replaces the instance.
MainThread* MainThread::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    tickTimers = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(TIMER_COUNT));
    timers = JavaPtr<JArray<long long>>(new JArray<long long>(TIMER_COUNT));
    Statics& s = statics.create();
    std::lock_guard<std::mutex> guard(s.lock);
    s.mInstance = JavaPtr<MainThread>(this);
    return this;
}

void MainThread::flashBacklight() {}
void MainThread::internalTick() {}
void MainThread::init() {}
void MainThread::onTickTimer(int32_t, int32_t, int32_t) {}
void MainThread::onTimerElapsed(int32_t) {}
void MainThread::onGameloopEntered() {}
void MainThread::onGameloopStart() {}
void MainThread::onGameloopEnd() {}
void MainThread::onExitGame() {}

void MainThread::start(const JavaPtr<Vantlet>& m) {
    midlet = m;
    // Set here, not in run: a stop that comes before the loop thread runs
    // must not be lost.
    running.store(true, std::memory_order_release);
    loopState.store(INITIALISING, std::memory_order_release);
    try {
        // A stop during init clears running, and nothing sets it again: the loop thread then runs
        // the entered and exit hooks but no frame.
        init();
    } catch (...) {
        loopState.store(NO_LOOP, std::memory_order_release);
        loopState.notify_all();
        throw;
    }
    // Published before the thread starts, so that isLoopPending has no gap between the end of init
    // and the first steps of the loop.
    loopState.store(LOOPING, std::memory_order_release);
    loopState.notify_all();
    JavaPtr<java::lang::Thread> loop =
        jnew<java::lang::Thread>(JavaPtr<java::lang::Runnable>(this));
    loop->start();
    // A thread that could not be made never runs run(), and so never sets the
    // exited flag; a loop that already ended has set it.
    if (!loop->isAlive() && !hasExited()) {
        loopState.store(NO_LOOP, std::memory_order_release);
        loopState.notify_all();
    }
}

JavaPtr<Vantlet> MainThread::getVantlet() {
    return midlet;
}

void MainThread::stop() {
    running.store(false, std::memory_order_release);
}

// Hook order is entered, then start, frame and end for each round, then exit. The end hook runs at
// the top of the next round, before awaitFrame, so the last frame gets its end hook too and a
// suspended loop has already finished its previous frame.
void MainThread::run() {
    loopThread.store(std::this_thread::get_id(), std::memory_order_release);
    try {
        onGameloopEntered();
        for (bool first = true;; first = false) {
            if (!first) {
                onGameloopEnd();
            }
            if (!awaitFrame()) {
                break;
            }
            onGameloopStart();
            runFrame();
        }
        onExitGame();
    } catch (...) {
        // Cleared before the exit is reported, so once hasExited() is true isOnLoopThread no
        // longer ties callers to this thread.
        loopThread.store(std::thread::id(), std::memory_order_release);
        reportExit();
        throw;
    }
    loopThread.store(std::thread::id(), std::memory_order_release);
    reportExit();
}

bool MainThread::isOnLoopThread() const {
    std::thread::id loop = loopThread.load(std::memory_order_acquire);
    return loop == std::thread::id() || loop == std::this_thread::get_id();
}

// The running flag is looked at before the suspended one, so stop also ends a suspended loop,
// after at most about one poll interval.
bool MainThread::awaitFrame() {
    for (;;) {
        if (!running.load(std::memory_order_acquire)) {
            return false;
        }
        if (!suspended.load(std::memory_order_acquire)) {
            return true;
        }
        sleep(SUSPENDED_POLL_MS);
    }
}

// The sleep fills what the work left of FRAME_MS: 30 ms of work sleeps 18, while 60 ms only
// yields. Lost time is not made up in later frames.
void MainThread::runFrame() {
    LoopClock& c = clock();
    int64_t t0 = c.nowMillis();
    // An Exception skips the remaining steps of this frame, yet the frame is still counted and
    // paced. Other throwables leave through run and end the loop.
    try {
        timerTick();
        internalTick();
        flashBacklight();
    } catch (java::lang::Exception& failure) {
        // A failed frame is dropped; the loop goes on.
        FailureLog::caught("frame", failure);
    }
    int64_t t1 = c.nowMillis();
    ticks.fetch_add(1, std::memory_order_relaxed);
    int64_t work = t1 - t0;
    // A clock set back during the frame gives a negative difference; its size is used, so the
    // sleep below never exceeds FRAME_MS.
    netFrameTime = static_cast<int32_t>(work < 0 ? -work : work);
    netTimeSum += netFrameTime;
    sleep(netFrameTime < FRAME_MS ? FRAME_MS - netFrameTime : 0);
    // Unlike netFrameTime, this includes the sleep.
    frameTime = static_cast<int32_t>(c.nowMillis() - t0);
    frameTimeSum += frameTime;
    if (ticks.load(std::memory_order_relaxed) % STATISTICS_WINDOW == 0) {
        refreshStatistics();
    }
}

void MainThread::refreshStatistics() {
    // Each window averages its own frames: the sums start again from zero.
    int32_t frameAverage = frameTimeSum / STATISTICS_WINDOW;
    // Whole division can give 0, as with 7 ms over 8 frames; raising both averages to at least 1
    // keeps the divisions below valid.
    int32_t netAverage = netTimeSum / STATISTICS_WINDOW;
    frameAverage = frameAverage < 1 ? 1 : frameAverage;
    netAverage = netAverage < 1 ? 1 : netAverage;
    fps = math::FM::ONE / frameAverage;
    theoreticalFps = math::FM::ONE / netAverage;
    averageFrameTime = frameAverage;
    averageNetFrameTime = netAverage;
    frameTimeSum = 0;
    netTimeSum = 0;
}

void MainThread::reportExit() {
    // The MIDlet is reported destroyed before the exited flag is published, so
    // a destroyApp that returns on the flag always finds it reported.
    JavaPtr<Vantlet> m = std::move(midlet);
    if (m != nullptr) {
        m->notifyDestroyed();
    }
    exited.store(true, std::memory_order_release);
    exited.notify_all();
}

int64_t MainThread::getUpTimeMillis() {
    return clock().nowMillis() - startTime;
}

void MainThread::suspend() {
    // The game object's monitor also guards what the canvas changes between
    // frames; the flag itself is atomic, so readers take no lock.
    JavaPtr<LockObject> sync(startSync());
    suspended.store(true, std::memory_order_release);
}

void MainThread::externalPause() {
    JavaPtr<LockObject> sync(startSync());
    suspended.store(true, std::memory_order_release);
}

bool MainThread::isSuspended() {
    return suspended.load(std::memory_order_acquire);
}

// A suspended loop notices this at its next poll, not at once.
void MainThread::resume() {
    suspended.store(false, std::memory_order_release);
}

bool MainThread::isRunning() {
    return running.load(std::memory_order_acquire);
}

bool MainThread::hasExited() {
    return exited.load(std::memory_order_acquire);
}

bool MainThread::isLoopPending() const {
    int32_t state = loopState.load(std::memory_order_acquire);
    return state == INITIALISING || (state == LOOPING && !exited.load(std::memory_order_acquire));
}

// Waits in two stages, first for init to finish, then for the exited flag, and rereads the state
// after each wake-up. Calling it from init would block for good, because only that thread can move
// the state on.
void MainThread::awaitLoopEnd() {
    for (;;) {
        int32_t state = loopState.load(std::memory_order_acquire);
        if (state == INITIALISING) {
            loopState.wait(INITIALISING, std::memory_order_acquire);
        } else if (state == LOOPING && !exited.load(std::memory_order_acquire)) {
            exited.wait(false, std::memory_order_acquire);
        } else {
            return;
        }
    }
}

int32_t MainThread::getFrameTime() {
    return frameTime;
}
int32_t MainThread::getAverageFrameTime() {
    return averageFrameTime;
}
int32_t MainThread::getAverageNetFrameTime() {
    return averageNetFrameTime;
}
int32_t MainThread::getFPS() {
    return fps;
}
int32_t MainThread::getTheoreticalFPS() {
    return theoreticalFps;
}
int32_t MainThread::getTicks() {
    return ticks.load(std::memory_order_relaxed);
}
int64_t MainThread::getFreeMemory() {
    return java::lang::Runtime::getRuntime()->freeMemory();
}

// A start with 3 frames reports counts 2, 1 and 0 on the next three ticks and TICK_ELAPSED on the
// fourth.
void MainThread::tickTimerStart(int32_t timer, int32_t frames) {
    if (!isTimerIndex(timer)) {
        return;
    }
    (*tickTimers)[timer] = frames;
    onTickTimer(timer, TICK_STARTED, frames);
}

void MainThread::tickTimerReset(int32_t timer) {
    if (!isTimerIndex(timer)) {
        return;
    }
    (*tickTimers)[timer] = 0;
    onTickTimer(timer, TICK_RESET, 0);
}

int32_t MainThread::tickTimerGetTicks(int32_t timer) {
    return isTimerIndex(timer) ? (*tickTimers)[timer] : -1;
}

// Started at 1000 with 500 ms, the timer holds 1500 and fires in the first frame whose time is
// 1500 or later, so it can be late by up to a frame or more.
void MainThread::timerStart(int32_t timer, int32_t ms) {
    if (!isTimerIndex(timer)) {
        return;
    }
    // 0 means off and negative elapsed: an end time at or before the clock's
    // origin (a clock counting from 0, as the headless one does) would
    // otherwise never fire. Such a timer fires at the next frame.
    int64_t end = getUpTimeMillis() + static_cast<int64_t>(ms);
    (*timers)[timer] = end < 1 ? 1 : end;
}

void MainThread::timerReset(int32_t timer) {
    if (isTimerIndex(timer)) {
        (*timers)[timer] = 0;
    }
}

bool MainThread::isTimerElapsed(int32_t timer) {
    return isTimerIndex(timer) && (*timers)[timer] < 0;
}

// Going from 1 to 0 has an effect: a tick timer 0 started by timer 1's hook is already counted in
// the same pass.
void MainThread::timerTick() {
    for (int32_t i = TIMER_COUNT - 1; i >= 0; --i) {
        int32_t left = (*tickTimers)[i];
        if (left > 0) {
            (*tickTimers)[i] = left - 1;
            onTickTimer(i, TICK_COUNTED, left - 1);
        } else if (left == 0) {
            (*tickTimers)[i] = -1;
            onTickTimer(i, TICK_ELAPSED, 0);
        }
    }
    // Read after the tick hooks and once for both timers, so they are judged against the same
    // moment.
    int64_t now = getUpTimeMillis();
    for (int32_t i = TIMER_COUNT - 1; i >= 0; --i) {
        int64_t end = (*timers)[i];
        // Marked as elapsed before the hook runs, so the hook may start the timer again without
        // its new end time being overwritten.
        if (end > 0 && end <= now) {
            (*timers)[i] = -1;
            onTimerElapsed(i);
        }
    }
}

// Asking before any construction must not touch the holder's content, hence the exists() test. The
// pointer is copied while the lock is held, since a constructor may be replacing it.
JavaPtr<MainThread> MainThread::getInstance() {
    if (!statics.exists()) {
        return nullptr;
    }
    Statics& s = statics.get();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.mInstance;
}

void MainThread::sleep(int64_t ms) {
    LoopClock& c = clock();
    if (ms > 0) {
        // An interruption just shortens the wait; awaitFrame looks at its flags again afterwards.
        try {
            c.sleepMillis(ms);
        } catch (java::lang::InterruptedException&) {
        }
    } else {
        c.yieldNow();
    }
}

// Only an Exception becomes null; other throwables reach the caller.
JavaPtr<java::lang::Object> MainThread::createClass(const JavaPtr<java::lang::String>& name) {
    try {
        JavaPtr<java::lang::Class> c = java::lang::Class::forName(name);
        return c == nullptr ? nullptr : c->newInstance();
    } catch (java::lang::Exception&) {
        return nullptr;
    }
}

void MainThread::setClock(LoopClock* c) {
    loopClock.store(c, std::memory_order_release);
}

LoopClock& MainThread::clock() {
    LoopClock* c = loopClock.load(std::memory_order_acquire);
    return c != nullptr ? *c : LoopClock::runtimeClock();
}

}  // namespace core

// core::MainThread: the root of the game object's class chain and the game
// loop. The MIDlet starts it once: start runs init on the calling thread, then
// a loop thread runs run(), which paces frames to FRAME_MS, keeps frame
// statistics (refreshed every STATISTICS_WINDOW frames), runs two
// frame-counted and two millisecond timers, and reaches everything the game
// does per frame through virtual hooks. Times are in milliseconds.
//
// Threads: run and every hook it reaches run on the loop thread; start and
// init on the caller (the runtime's service thread); stop, suspend, resume
// and externalPause come from platform threads. The running, suspended and
// exited flags are atomic. However the loop ends (stop, or a throwable that
// is not an Exception), it sets the exited flag and reports the MIDlet
// destroyed, so nobody waiting for it hangs.
#pragma once

#include <atomic>
#include <cstdint>
#include <thread>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/Runnable.h"

namespace java::lang {
class String;
}  // namespace java::lang

namespace core {

class LoopClock;
class Vantlet;

class MainThread : public java::lang::Object, public virtual java::lang::Runnable {
  public:
    // The frame target.
    static constexpr int32_t FRAME_MS = 48;
    // Frames per statistics window.
    static constexpr int32_t STATISTICS_WINDOW = 8;
    // The sleep of a suspended loop between two looks at its flags.
    static constexpr int32_t SUSPENDED_POLL_MS = 100;
    // Timers of each kind: indices 0 and 1.
    static constexpr int32_t TIMER_COUNT = 2;
    // onTickTimer events.
    static constexpr int32_t TICK_STARTED = 0;
    static constexpr int32_t TICK_COUNTED = 1;
    static constexpr int32_t TICK_ELAPSED = 2;
    static constexpr int32_t TICK_RESET = 3;

    MainThread() noexcept = default;
    ~MainThread() override;

    VX_CLASS_ID("core.MainThread")
    void* castAsTypeID(int32_t id) override;

    // Hooks, empty here.
    virtual void flashBacklight();
    virtual void internalTick();
    virtual void init();
    virtual void onTickTimer(int32_t timer, int32_t event, int32_t framesLeft);
    virtual void onTimerElapsed(int32_t timer);

    // Stores the MIDlet, sets the running flag, runs init on this thread and
    // starts the loop thread. An exception from init passes on; no loop runs
    // then.
    virtual void start(const JavaPtr<Vantlet>& midlet);
    virtual JavaPtr<Vantlet> getVantlet();
    // Clears the running flag; the loop ends at its next look at it (also
    // when stop comes before the loop thread runs).
    virtual void stop();

    virtual void onGameloopEntered();
    virtual void onGameloopStart();
    virtual void onGameloopEnd();
    virtual void onExitGame();

    // The loop (loop thread).
    void run() override;

    // The clock's now minus the start time (0): absolute ms.
    virtual int64_t getUpTimeMillis();
    virtual void suspend();
    // The MIDlet's pause: suspends the loop (the game overrides it).
    virtual void externalPause();
    virtual bool isSuspended();
    virtual void resume();
    virtual bool isRunning();
    virtual bool hasExited();

    virtual int32_t getFrameTime();
    virtual int32_t getAverageFrameTime();
    virtual int32_t getAverageNetFrameTime();
    // FM::ONE divided by the average (net) frame time.
    virtual int32_t getFPS();
    virtual int32_t getTheoreticalFPS();
    virtual int32_t getTicks();
    virtual int64_t getFreeMemory();

    // Timers; an index other than 0 or 1 is ignored (getters answer -1 and
    // false for it).
    virtual void tickTimerStart(int32_t timer, int32_t frames);
    virtual void timerStart(int32_t timer, int32_t ms);
    // Off: neither elapsed nor pending.
    virtual void timerReset(int32_t timer);
    // True from the frame the timer fired until it is started or reset.
    virtual bool isTimerElapsed(int32_t timer);
    // Elapses at the next frame, then goes idle.
    virtual void tickTimerReset(int32_t timer);
    // Frames left; -1 when idle.
    virtual int32_t tickTimerGetTicks(int32_t timer);
    // Once per frame: tick timers 1 then 0, millisecond timers 1 then 0.
    virtual void timerTick();

    // The constructor body: the timer arrays, and this object becomes the
    // instance.
    MainThread* VELMinvokeconstructor();

    // The game object (the last one constructed); null before.
    static JavaPtr<MainThread> getInstance();
    // Sleeps ms on the loop clock when ms > 0 (an interruption is ignored),
    // else yields.
    static void sleep(int64_t ms);
    // Class::forName(name).newInstance(); null for an unknown name or when
    // creation throws an Exception.
    static JavaPtr<java::lang::Object> createClass(const JavaPtr<java::lang::String>& name);

    // The clock the loop, its timers and sleep use; null restores the runtime
    // clock. Set it before the loop starts (the clock must outlive the loop).
    static void setClock(LoopClock* clock);
    static LoopClock& clock();

    // Whether destroyApp still has an ending loop to wait for: init is running,
    // or the loop thread runs and has not exited yet. False once it exited,
    // and when no loop ever ran (init threw, the thread could not start).
    bool isLoopPending() const;
    // Blocks, without polling, until isLoopPending() is false (any thread but
    // the loop's).
    void awaitLoopEnd();

    // True on the loop thread while run() runs, and on any thread before the
    // loop has started or after it ended (the starting thread sets things up).
    bool isOnLoopThread() const;

  protected:
    // Where start() stands; see isLoopPending.
    enum LoopState : int32_t { NOT_STARTED, INITIALISING, LOOPING, NO_LOOP };

    // Waits while suspended; false when the loop must end.
    bool awaitFrame();
    // One frame's work, pacing and statistics.
    void runFrame();
    void refreshStatistics();
    // Sets the exited flag, reports the MIDlet destroyed, drops it.
    void reportExit();
    static bool isTimerIndex(int32_t timer) { return timer == 0 || timer == 1; }

    std::atomic<bool> running{false};
    std::atomic<bool> exited{false};
    // Written by the loop thread only; getTicks may be asked from any thread.
    std::atomic<int32_t> ticks{0};
    int32_t netFrameTime = 0;
    int32_t frameTime = 0;
    int32_t netTimeSum = 0;
    int32_t frameTimeSum = 0;
    int32_t fps = 0;
    int32_t theoreticalFps = 0;
    int32_t averageFrameTime = 0;
    int32_t averageNetFrameTime = 0;
    int64_t startTime = 0;
    JavaPtr<Vantlet> midlet;
    std::atomic<bool> suspended{false};
    // Frames left per timer; 0 elapses at the next frame, -1 idle.
    JavaPtr<JArray<int32_t>> tickTimers;
    // Absolute end times in ms; 0 off, -1 elapsed.
    JavaPtr<JArray<long long>> timers;
    std::atomic<int32_t> loopState{NOT_STARTED};
    // The thread running run(); none outside it.
    std::atomic<std::thread::id> loopThread{};
};

}  // namespace core

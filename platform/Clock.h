// The UI thread's clock and the frame loop's sleeps, in milliseconds since the
// clock was made. Real mode follows the monotonic clock. Virtual mode (headless
// runs) stands still until a frame loop sleeps out its frame or the UI loop
// advances it when idle; a sleep then returns only after the UI loop has
// delivered every event due by the new time (acknowledge) and, when a pass
// loop follows the clock too, after one of its passes began past that and
// ended (what the UI loop handed over has then gone on to its listeners),
// unless termination released the followers. That makes a headless run
// repeatable frame for frame. All members are thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>

namespace platform {

class Clock {
  public:
    enum class Mode { Real, Virtual };

    explicit Clock(Mode mode);
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    Mode mode() const { return mode_; }
    bool isVirtual() const { return mode_ == Mode::Virtual; }

    // Milliseconds since the clock was made (never decreases).
    int64_t nowMillis() const;

    // Real: sleeps until the time. Virtual: moves the time forward to timeMs
    // (never back) without waiting, then waits for the UI loop to catch up.
    void sleepUntil(int64_t timeMs);
    void sleepFor(int64_t durationMs) { sleepUntil(nowMillis() + durationMs); }

    // Virtual only (ignored in real mode): moves the time forward, no wait.
    void advanceTo(int64_t timeMs);

    // A frame loop paces the virtual clock: the UI loop must not advance it
    // by itself when idle.
    void setPaced(bool paced);
    bool paced() const;

    // The UI loop's side. attachFollower names the function that wakes it
    // when the time moves (called on the moving thread, without locks held);
    // acknowledge says everything due by timeMs was delivered; release ends
    // every wait for the UI loop (termination or the end of the loop).
    void attachFollower(std::function<void()> wake);
    void acknowledge(int64_t timeMs);
    void releaseFollower();
    // Virtual: whether the follower was released since it was attached (the
    // application is ending); a sleep then no longer stands for a frame.
    bool followerReleased() const;

    // The pass loop's side (virtual only; real mode only paces the loop): a
    // loop on another thread that hands on, pass by pass, what the UI loop
    // delivered (the runtime's service loop: sensor and location listeners,
    // queued touches). attachPasses makes the calling thread the pass thread:
    // from then on a sleep to t also waits for a pass that covers t, except
    // on the pass thread itself, which cannot wait for its own pass. Ignored
    // once the UI loop's follower was released. awaitPass waits (at most
    // idleMs) until the UI loop caught up with a time no pass covered yet
    // and answers the time the pass beginning now covers; passDone(that
    // time) once the pass has run. releasePasses ends the waits for passes
    // (the loop ends; releaseFollower ends them too).
    void attachPasses();
    int64_t awaitPass(int64_t idleMs);
    void passDone(int64_t coveredMs);
    void releasePasses();

  private:
    using Steady = std::chrono::steady_clock;

    // What the UI loop has delivered, under mutex_: its acknowledged time,
    // or the clock's own when no UI loop follows it.
    int64_t caughtUpLocked() const { return following_ ? acknowledged_ : virtualNow_; }

    const Mode mode_;
    const Steady::time_point origin_;
    mutable std::mutex mutex_;
    std::condition_variable caughtUp_;
    int64_t virtualNow_ = 0;
    int64_t acknowledged_ = 0;
    bool following_ = false;
    bool released_ = false;
    bool paced_ = false;
    std::function<void()> wake_;
    std::optional<std::thread::id> passThread_;  // while passes follow
    int64_t passCovered_ = 0;                    // the last pass ended covered this
};

}  // namespace platform

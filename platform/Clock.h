// The UI thread's clock and the frame loop's sleeps, in milliseconds since the
// clock was made. Real mode follows the monotonic clock. Virtual mode (headless
// runs) stands still until a frame loop sleeps out its frame or the UI loop
// advances it when idle; a sleep then returns only after the UI loop has
// delivered every event due by the new time (acknowledge), unless no UI loop
// follows the clock or termination released it. That makes a headless run
// repeatable frame for frame. All members are thread-safe.
#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>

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

  private:
    using Steady = std::chrono::steady_clock;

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
};

}  // namespace platform

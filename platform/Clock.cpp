/*
 * Real mode reads the steady clock; virtual mode keeps a number that only advanceTo moves.
 * Sleeper, UI loop and pass loop meet on one condition variable: the sleep moves the time and
 * wakes the UI loop, acknowledge lets a pass begin, and passDone lets the sleep return.
 */
#include "platform/Clock.h"

#include <thread>

namespace platform {

Clock::Clock(Mode mode) : mode_(mode), origin_(Steady::now()) {}

int64_t Clock::nowMillis() const {
    if (mode_ == Mode::Real) {
        return std::chrono::duration_cast<std::chrono::milliseconds>(Steady::now() - origin_)
            .count();
    }
    std::lock_guard<std::mutex> lock(mutex_);
    return virtualNow_;
}

void Clock::sleepUntil(int64_t timeMs) {
    if (mode_ == Mode::Real) {
        std::this_thread::sleep_until(origin_ + std::chrono::milliseconds(timeMs));
        return;
    }
    // Does nothing if another thread already moved the time this far, but the wait below still
    // applies.
    advanceTo(timeMs);
    const std::thread::id self = std::this_thread::get_id();
    std::unique_lock<std::mutex> lock(mutex_);
    // With a follower and a pass thread attached, a sleep to 40 stays blocked at acknowledged 40
    // and covered 20, until passDone(40).
    caughtUp_.wait(lock, [&] {
        const bool delivered = !following_ || acknowledged_ >= timeMs;
        const bool handedOn = !passThread_ || *passThread_ == self || passCovered_ >= timeMs;
        return delivered && handedOn;
    });
}

void Clock::advanceTo(int64_t timeMs) {
    if (mode_ == Mode::Real) {
        return;
    }
    std::function<void()> wake;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (timeMs <= virtualNow_) {
            return;
        }
        virtualNow_ = timeMs;
        // Copied so it runs without the mutex, which a hook that reads the clock needs to take.
        wake = wake_;
    }
    if (wake) {
        wake();
    }
    // A pass loop without a UI loop covers the clock's own time.
    caughtUp_.notify_all();
}

void Clock::setPaced(bool paced) {
    std::lock_guard<std::mutex> lock(mutex_);
    paced_ = paced;
}

bool Clock::paced() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return paced_;
}

void Clock::attachFollower(std::function<void()> wake) {
    std::lock_guard<std::mutex> lock(mutex_);
    wake_ = std::move(wake);
    following_ = true;
    released_ = false;
    // Time that passed before the attach counts as delivered, so no sleep waits for it.
    acknowledged_ = virtualNow_;
}

void Clock::acknowledge(int64_t timeMs) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (timeMs > acknowledged_) {
            acknowledged_ = timeMs;
        }
    }
    caughtUp_.notify_all();
}

void Clock::releaseFollower() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Stays true on a repeated release, but a release with no follower ever attached does not
        // set it.
        released_ = following_ || released_;
        following_ = false;
        wake_ = nullptr;
        passThread_.reset();
    }
    caughtUp_.notify_all();
}

bool Clock::followerReleased() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return released_;
}

void Clock::attachPasses() {
    if (mode_ == Mode::Real) {
        return;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    if (released_) {
        return;  // the application is ending: no sleep stands for a frame now
    }
    passThread_ = std::this_thread::get_id();
    // Time 0 is above -1, so the first awaitPass need not wait for the clock to move.
    passCovered_ = -1;  // not even the launch's time is handed on yet
}

int64_t Clock::awaitPass(int64_t idleMs) {
    if (mode_ == Mode::Real) {
        std::this_thread::sleep_for(std::chrono::milliseconds(idleMs));
        return nowMillis();
    }
    std::unique_lock<std::mutex> lock(mutex_);
    // On a timeout the answer may be a time already covered; passDone then changes nothing, as it
    // only raises the mark.
    caughtUp_.wait_for(lock, std::chrono::milliseconds(idleMs),
                       [&] { return caughtUpLocked() > passCovered_; });
    return caughtUpLocked();
}

void Clock::passDone(int64_t coveredMs) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (coveredMs > passCovered_) {
            passCovered_ = coveredMs;
        }
    }
    caughtUp_.notify_all();
}

void Clock::releasePasses() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        passThread_.reset();
    }
    caughtUp_.notify_all();
}

}  // namespace platform

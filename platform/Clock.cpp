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
    advanceTo(timeMs);
    std::unique_lock<std::mutex> lock(mutex_);
    caughtUp_.wait(lock, [&] { return !following_ || acknowledged_ >= timeMs; });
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
        wake = wake_;
    }
    if (wake) {
        wake();
    }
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
        released_ = following_ || released_;
        following_ = false;
        wake_ = nullptr;
    }
    caughtUp_.notify_all();
}

bool Clock::followerReleased() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return released_;
}

}  // namespace platform

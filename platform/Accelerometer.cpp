/*
 * Delivers the stored reading to the delegate at a steady pace through one-shot timers on the
 * queue. Setting a delegate arms the first timer, and each tick arms the next. The mutex guards
 * the reading alone.
 */
#include "platform/Accelerometer.h"

#include <algorithm>
#include <cmath>

namespace platform {

Accelerometer::Accelerometer(MainQueue& queue) : queue_(queue) {}

Accelerometer::~Accelerometer() {
    // The queued task captures this, so it must not outlive the object.
    queue_.cancel(timer_);
}

void Accelerometer::setUpdateInterval(double seconds) {
    // Rounded to whole milliseconds: 1/60 s becomes 17.
    intervalMs_ = std::max<int64_t>(1, int64_t(std::llround(seconds * 1000.0)));
    if (delegate_ != nullptr) {
        queue_.cancel(timer_);
        schedule(queue_.clock().nowMillis() + intervalMs_);
    }
}

void Accelerometer::setDelegate(AccelerometerDelegate* delegate) {
    bool wasRunning = delegate_ != nullptr;
    delegate_ = delegate;
    if (delegate_ == nullptr) {
        queue_.cancel(timer_);
        timer_ = 0;
    } else if (!wasRunning) {
        // Swapping one delegate for another keeps the pending timer and its spacing.
        schedule(queue_.clock().nowMillis() + intervalMs_);
    }
}

void Accelerometer::setReading(const Acceleration& reading) {
    std::lock_guard<std::mutex> lock(readingMutex_);
    reading_ = reading;
}

Acceleration Accelerometer::reading() const {
    std::lock_guard<std::mutex> lock(readingMutex_);
    return reading_;
}

void Accelerometer::sampleNow() {
    if (delegate_ != nullptr) {
        delegate_->accelerometerDidAccelerate(reading());
    }
}

Acceleration Accelerometer::fromTilt(double x, double y) {
    // The clamp keeps the root real: x = y = 0.8 would leave -0.28, so z becomes 0.
    return {x, y, -std::sqrt(std::max(0.0, 1.0 - x * x - y * y))};
}

void Accelerometer::schedule(int64_t dueMs) {
    int64_t delay = dueMs - queue_.clock().nowMillis();
    timer_ = queue_.postAfter(delay, [this, dueMs] { tick(dueMs); });
}

void Accelerometer::tick(int64_t dueMs) {
    timer_ = 0;
    if (delegate_ == nullptr) {
        return;
    }
    // Samples keep their exact spacing; after a long stall the next one is
    // taken from now rather than replaying every missed sample.
    int64_t next = dueMs + intervalMs_;
    int64_t now = queue_.clock().nowMillis();
    // At 20 ms, a tick due at 100 but run at 221 finds 120 < 121 and moves on to 241.
    if (next < now - 5 * intervalMs_) {
        next = now + intervalMs_;
    }
    // Armed before the call, so a delegate that removes itself or changes the interval cancels
    // this timer.
    schedule(next);
    delegate_->accelerometerDidAccelerate(reading());
}

}  // namespace platform

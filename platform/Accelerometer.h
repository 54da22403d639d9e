// The device's accelerometer: while a delegate is set, the current reading
// goes to it on the UI thread every update interval (of the UI thread's
// clock). Readings are in g on the device axes (portrait: x to the right, y
// to the top, z out of the screen); the back ends set them: the desktop from
// a controller stick, headless runs from scripted tilt.
// UI thread only, except reading(), which any thread may call.
#pragma once

#include <cstdint>
#include <mutex>

#include "platform/MainQueue.h"

namespace platform {

struct Acceleration {
    double x = 0;
    double y = 0;
    double z = -1;  // lying flat, screen up
};

class AccelerometerDelegate {
  public:
    virtual ~AccelerometerDelegate() = default;
    virtual void accelerometerDidAccelerate(const Acceleration& reading) = 0;
};

class Accelerometer {
  public:
    static constexpr int64_t DEFAULT_INTERVAL_MS = 20;

    explicit Accelerometer(MainQueue& queue);
    Accelerometer(const Accelerometer&) = delete;
    Accelerometer& operator=(const Accelerometer&) = delete;
    ~Accelerometer();

    // Seconds; values below 0.001 s are taken as 0.001 s.
    void setUpdateInterval(double seconds);
    int64_t updateIntervalMillis() const { return intervalMs_; }
    // Null stops the samples.
    void setDelegate(AccelerometerDelegate* delegate);
    AccelerometerDelegate* delegate() const { return delegate_; }

    void setReading(const Acceleration& reading);
    Acceleration reading() const;
    // Hands the reading to the delegate now, besides the regular samples
    // (which keep their spacing): a scripted tilt is a sample at its own
    // time, so it reaches the game before the first frame at or after it.
    void sampleNow();
    // A tilt given by its x and y in g: z = -sqrt(max(0, 1 - x^2 - y^2)).
    static Acceleration fromTilt(double x, double y);

  private:
    void schedule(int64_t dueMs);
    void tick(int64_t dueMs);

    MainQueue& queue_;
    int64_t intervalMs_ = DEFAULT_INTERVAL_MS;
    AccelerometerDelegate* delegate_ = nullptr;
    MainQueue::TimerId timer_ = 0;
    mutable std::mutex readingMutex_;
    Acceleration reading_;
};

}  // namespace platform

// The location service: start and stop updates; a fix goes to the delegate on
// the UI thread while updating. Linux has no location source, so no fixes
// arrive by themselves; feed() hands one in (tests). start/stop/setDelegate on
// the UI thread; feed from any thread.
#pragma once

#include <atomic>
#include <optional>
#include <string>

#include "platform/MainQueue.h"

namespace platform {

struct Location {
    double latitude = 0;            // degrees
    double longitude = 0;           // degrees
    double horizontalAccuracy = 0;  // metres
    double altitude = 0;            // metres
    double verticalAccuracy = 0;    // metres
    std::string description;
};

class LocationDelegate {
  public:
    virtual ~LocationDelegate() = default;
    // previous is null for the first fix since start.
    virtual void locationDidUpdate(const Location& fix, const Location* previous) = 0;
};

class LocationManager {
  public:
    explicit LocationManager(MainQueue& queue);
    LocationManager(const LocationManager&) = delete;
    LocationManager& operator=(const LocationManager&) = delete;

    void setDelegate(LocationDelegate* delegate) { delegate_ = delegate; }
    void startUpdating();
    void stopUpdating();
    bool updating() const { return updating_.load(std::memory_order_acquire); }

    // Delivered at once on the UI thread, else posted to it; dropped unless
    // updating when it is delivered.
    void feed(const Location& fix);

  private:
    void deliver(const Location& fix);

    MainQueue& queue_;
    LocationDelegate* delegate_ = nullptr;
    std::atomic<bool> updating_{false};
    std::optional<Location> previous_;
};

}  // namespace platform

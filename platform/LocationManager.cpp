/*
 * Passes location fixes to a delegate on the UI thread, each with the one before it.
 */
#include "platform/LocationManager.h"

namespace platform {

LocationManager::LocationManager(MainQueue& queue) : queue_(queue) {}

void LocationManager::startUpdating() {
    // A repeated start while updating keeps previous_.
    if (!updating_.exchange(true)) {
        previous_.reset();
    }
}

void LocationManager::stopUpdating() {
    updating_.store(false, std::memory_order_release);
}

void LocationManager::feed(const Location& fix) {
    if (queue_.isUiThread()) {
        deliver(fix);
    } else {
        queue_.post([this, fix] { deliver(fix); });
    }
}

void LocationManager::deliver(const Location& fix) {
    // Checked here because updates may stop while a posted fix waits.
    if (!updating() || delegate_ == nullptr) {
        return;
    }
    std::optional<Location> previous = previous_;
    previous_ = fix;
    // The pointer refers to a local copy, valid only during this call.
    delegate_->locationDidUpdate(fix, previous ? &*previous : nullptr);
}

}  // namespace platform

/*
 * Admits a message once per interval for each cause and counts the repeats held back in between.
 */
#include "platform/LogThrottle.h"

namespace platform {

bool LogThrottle::admit(const std::string& cause, int64_t nowMs, int64_t& heldBack) {
    std::lock_guard<std::mutex> guard(lock_);
    auto found = causes_.find(cause);
    if (found != causes_.end()) {
        Cause& seen = found->second;
        int64_t since = nowMs - seen.lastMs;
        // A clock that stepped backwards gives a negative since, which admits the message.
        if (since >= 0 && since < INTERVAL_MS) {
            seen.heldBack += 1;
            return false;
        }
        heldBack = seen.heldBack;
        seen = Cause{nowMs, 0};
        return true;
    }
    // Bounds the map; the pending counts are dropped too.
    if (causes_.size() >= MAX_CAUSES) {
        causes_.clear();
    }
    causes_.emplace(cause, Cause{nowMs, 0});
    heldBack = 0;
    return true;
}

}  // namespace platform

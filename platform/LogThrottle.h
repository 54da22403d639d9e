// platform::LogThrottle: lets a repeated failure reach the log at most once a
// second for the same cause, and counts the lines it held back so the next
// line of that cause can say how many there were. Times are milliseconds of
// whatever monotonic clock the caller reads (the game passes its loop clock,
// so a test decides what a second is). Thread-safe.
#pragma once

#include <cstdint>
#include <mutex>
#include <string>
#include <unordered_map>

namespace platform {

class LogThrottle {
  public:
    static constexpr int64_t INTERVAL_MS = 1000;
    // Causes remembered at once; past that the oldest are forgotten together.
    static constexpr size_t MAX_CAUSES = 64;

    // True when a line for cause may be written at nowMs; then heldBack is
    // the number of lines of that cause held back since its last one.
    bool admit(const std::string& cause, int64_t nowMs, int64_t& heldBack);

  private:
    struct Cause {
        int64_t lastMs = 0;
        int64_t heldBack = 0;
    };
    std::mutex lock_;
    std::unordered_map<std::string, Cause> causes_;
};

}  // namespace platform

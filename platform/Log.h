// Diagnostics of the platform layer: one line per message on standard error,
// prefixed "[platform]". Tests may install a sink to read what was logged.
// Thread-safe; the sink is called with the log lock held, so it must not log.
#pragma once

#include <functional>
#include <string>

namespace platform {

class Log {
  public:
    using Sink = std::function<void(const std::string& line)>;

    // printf-style message; never throws.
    static void write(const char* format, ...) __attribute__((format(printf, 1, 2)));
    // Replaces standard error as the destination; an empty sink restores it.
    static void setSink(Sink sink);
};

}  // namespace platform

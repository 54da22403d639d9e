// The program's one diagnostics channel: every layer (platform, runtime, game,
// shell) reports what went wrong here, one line per message, on standard
// error prefixed "vaultrix: ". Each message names its module first ("RM: ...").
// Tests may install a sink to read what was logged. Lines are cut at 1023
// bytes. Thread-safe; the sink is called with the log lock held, so it must
// not log.
#pragma once

#include <cstdarg>
#include <functional>
#include <string>

namespace platform {

class Log {
  public:
    using Sink = std::function<void(const std::string& line)>;

    // printf-style message; never throws.
    static void write(const char* format, ...) __attribute__((format(printf, 1, 2)));
    static void writeV(const char* format, va_list args) __attribute__((format(printf, 1, 0)));
    // Replaces standard error as the destination; an empty sink restores it.
    static void setSink(Sink sink);
};

}  // namespace platform

// The program's one diagnostics channel: every layer (platform, runtime, game,
// shell) reports what went wrong here, one line per message, on standard
// error prefixed with the program's name ("vaultrix: " unless a tool such as
// respack names itself). Each message names its module first ("RM: ...").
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
    // The name standard error lines start with; a program calls it once at
    // start, before it logs. name must outlive the program (a literal).
    static void setProgram(const char* name);
};

}  // namespace platform

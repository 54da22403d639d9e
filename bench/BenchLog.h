// What the game logs while a benchmark runs. Every benchmark program's main
// (bench/main/BenchMain.cpp) routes the game's log here: a line logged while
// a LogWatch is open is kept by that watch (a benchmark's set-up that logs an
// error, a missing resource or a fallback is a broken set-up, and its figure
// would measure something else); any line is also printed and makes the
// program exit non-zero, so no run passes with a log line in it.
// Thread-safe: the game may log from any of its threads.
#pragma once

#include <benchmark/benchmark.h>

#include <string>

namespace vxbench {

class LogWatch {
  public:
    // Keeps every line logged from now until the watch ends. One at a time.
    LogWatch();
    ~LogWatch();
    LogWatch(const LogWatch&) = delete;
    LogWatch& operator=(const LogWatch&) = delete;

    // True when nothing was logged so far; otherwise ends the benchmark with
    // SkipWithError naming `during` and the first line logged.
    bool clean(benchmark::State& state, const char* during = "set-up");
    // The first line logged while the watch was open (empty: none).
    std::string firstLine() const;
    // How many lines were logged while it was open, and the one at index
    // (empty: none there).
    int lines() const;
    std::string line(int index) const;
};

// Every line logged since the program started, watched or not.
int linesLogged();

}  // namespace vxbench

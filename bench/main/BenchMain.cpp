// The main of every benchmark program. It runs the benchmarks chosen on the
// command line as Google Benchmark's own main does, with two checks that
// make a broken benchmark fail instead of printing a figure: the program
// exits 1 when a benchmark ended with an error (SkipWithError) or when the
// game logged a line during the run (the line is printed as it comes).
// It also owns the log routing LogWatch (BenchLog.h) relies on.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "BenchLog.h"
#include "platform/Log.h"

namespace vxbench {

namespace {

struct LogRoute {
    std::mutex lock;
    bool watching = false;
    std::vector<std::string> watched;
    int total = 0;
};

LogRoute& route() {
    static LogRoute* r = new LogRoute();  // never destroyed: threads may log at exit
    return *r;
}

// Called with the log's own lock held: must not log.
void routeLine(const std::string& line) {
    LogRoute& r = route();
    std::lock_guard<std::mutex> guard(r.lock);
    ++r.total;
    if (r.watching) {
        r.watched.push_back(line);
    }
    std::fprintf(stderr, "vaultrix: %s\n", line.c_str());
}

// The console's report, noting every run that ended with an error.
class ErrorNotingReporter : public benchmark::ConsoleReporter {
  public:
    explicit ErrorNotingReporter(OutputOptions options) : ConsoleReporter(options) {}
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.error_occurred) {
                ++errors;
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }
    int errors = 0;
};

}  // namespace

LogWatch::LogWatch() {
    LogRoute& r = route();
    std::lock_guard<std::mutex> guard(r.lock);
    r.watching = true;
    r.watched.clear();
}

LogWatch::~LogWatch() {
    LogRoute& r = route();
    std::lock_guard<std::mutex> guard(r.lock);
    r.watching = false;
    r.watched.clear();
}

std::string LogWatch::firstLine() const {
    return line(0);
}

std::string LogWatch::line(int index) const {
    LogRoute& r = route();
    std::lock_guard<std::mutex> guard(r.lock);
    return index >= 0 && index < static_cast<int>(r.watched.size()) ? r.watched[index]
                                                                    : std::string();
}

int LogWatch::lines() const {
    LogRoute& r = route();
    std::lock_guard<std::mutex> guard(r.lock);
    return static_cast<int>(r.watched.size());
}

bool LogWatch::clean(benchmark::State& state, const char* during) {
    if (lines() == 0) {
        return true;
    }
    state.SkipWithError((std::string(during) + " logged: " + firstLine()).c_str());
    return false;
}

int linesLogged() {
    LogRoute& r = route();
    std::lock_guard<std::mutex> guard(r.lock);
    return r.total;
}

}  // namespace vxbench

int main(int argc, char** argv) {
    platform::Log::setSink(&vxbench::routeLine);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Colour only on a terminal, as Google Benchmark's own main does.
    vxbench::ErrorNotingReporter reporter(isatty(STDOUT_FILENO) != 0
                                              ? benchmark::ConsoleReporter::OO_Color
                                              : benchmark::ConsoleReporter::OO_None);
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    const int logged = vxbench::linesLogged();
    platform::Log::setSink({});
    if (reporter.errors > 0 || logged > 0) {
        std::fprintf(stderr, "bench: %d benchmark(s) ended with an error, %d line(s) logged\n",
                     reporter.errors, logged);
        return 1;
    }
    return 0;
}

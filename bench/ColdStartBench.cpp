// Cold start to the first menu frame: the whole program as a process,
// `vaultrix --headless --frames 3` (frame 3 is the first presented frame that
// shows a menu, the main splash) on a fresh documents folder, beside
// `vaultrix --version` (the process baseline: start, parse, exit), both run
// several times in the same run. Reported: min and median seconds of each and
// the ratios of the cold start's to the baseline's (one run each in the
// ctest's brief check). Goal: at most 1 s.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "BriefRun.h"

namespace {

constexpr int COLD_START_RUNS = 9;
constexpr int FIRST_MENU_FRAME = 3;

double versionMedian = 0;
double versionMin = 0;

// Runs the command COLD_START_RUNS times (once in a brief run); answers the
// sorted wall-clock seconds, or nothing when a run failed.
std::vector<double> timeRuns(const std::string& command) {
    const int runs = vxbench::briefRun() ? 1 : COLD_START_RUNS;
    std::vector<double> seconds;
    for (int i = 0; i < runs; ++i) {
        const auto start = std::chrono::steady_clock::now();
        if (std::system(command.c_str()) != 0) {
            return {};
        }
        seconds.push_back(
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    return seconds;
}

void report(benchmark::State& state, const std::vector<double>& s) {
    state.counters["min_s"] = s.front();
    state.counters["median_s"] = s[s.size() / 2];
}

void BM_ProcessVersion(benchmark::State& state) {
    std::vector<double> s;
    for (auto _ : state) {
        s = timeRuns(std::string(VX_VAULTRIX) + " --version > /dev/null");
    }
    if (s.empty()) {
        state.SkipWithError("vaultrix --version failed");
        return;
    }
    report(state, s);
    versionMin = s.front();
    versionMedian = s[s.size() / 2];
}

// The first line of a file (empty: none or no file).
std::string firstLineOf(const std::filesystem::path& path) {
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);
    return line;
}

void BM_ColdStartToFirstMenuFrame(benchmark::State& state) {
    const std::filesystem::path documents =
        std::filesystem::temp_directory_path() / ("vx-cold-start-" + std::to_string(::getpid()));
    const std::filesystem::path logged = documents.string() + ".log";
    std::vector<double> s;
    for (auto _ : state) {
        std::filesystem::remove_all(documents);
        s = timeRuns("rm -rf " + documents.string() + " && " + VX_VAULTRIX +
                     " --headless --frames " + std::to_string(FIRST_MENU_FRAME) + " --bundle " +
                     VX_BUNDLE_DIR + " --documents " + documents.string() + " > /dev/null 2> " +
                     logged.string());
    }
    std::filesystem::remove_all(documents);
    // What the program printed on standard error: its log.
    const std::string line = firstLineOf(logged);
    std::filesystem::remove(logged);
    if (s.empty()) {
        state.SkipWithError(("vaultrix --headless failed: " + line).c_str());
        return;
    }
    if (!line.empty()) {
        state.SkipWithError(("the program logged: " + line).c_str());
        return;
    }
    report(state, s);
    state.counters["min_vs_version"] = versionMin > 0 ? s.front() / versionMin : 0;
    state.counters["median_vs_version"] = versionMedian > 0 ? s[s.size() / 2] / versionMedian : 0;
}

// Registration order is run order: the baseline comes first. One iteration
// each: it holds the several runs.
BENCHMARK(BM_ProcessVersion)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ColdStartToFirstMenuFrame)
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

// Whether a benchmark program runs as its ctest's check (VX_BENCH_BRIEF set:
// one short iteration a benchmark, nothing timed). A benchmark that repeats a
// costly run itself within one iteration runs it once then.
#pragma once

#include <cstdlib>

namespace vxbench {

inline bool briefRun() {
    return std::getenv("VX_BENCH_BRIEF") != nullptr;
}

}  // namespace vxbench

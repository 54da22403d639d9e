// Headless frame presentation, for renderer work to compare against: a clear
// and a present through the GL surface (a real OpenGL ES 1.1 context on Mesa)
// into the headless sink, and apart from it the PNG encoding of one frame.
// Both are also given as time_vs_memcpy, their time per frame over that of a
// plain memcpy of one 320 x 480 RGBA frame measured first in the same run, so
// figures from different machines compare. Wall-clock time throughout: Mesa
// may work on threads of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "FrameBaseline.h"
#include "platform/HeadlessFrameSink.h"

namespace {

using platform::FrameSink;

constexpr size_t FRAME_BYTES = FrameSink::PIXELS * sizeof(uint32_t);

double memcpySecondsPerFrame = 0;

void reportAgainstMemcpy(benchmark::State& state, double secondsPerFrame) {
    state.counters["time_vs_memcpy"] =
        memcpySecondsPerFrame > 0 ? secondsPerFrame / memcpySecondsPerFrame : 0;
}

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from(FRAME_BYTES, 0x5a);
    std::vector<uint8_t> to(FRAME_BYTES);
    memcpySecondsPerFrame = vxbench::measureFrames(state, [&] {
        std::memcpy(to.data(), from.data(), FRAME_BYTES);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(static_cast<int64_t>(FRAME_BYTES) * state.iterations());
}

void BM_ClearAndPresent(benchmark::State& state) {
    if (const double seconds = vxbench::clearAndPresentSeconds(state); seconds > 0) {
        reportAgainstMemcpy(state, seconds);
    }
}

// A frame with gradients and fine detail, so the encoder meets what a game
// screen holds rather than one flat colour.
std::vector<uint32_t> detailedFrame() {
    std::vector<uint32_t> pixels(FrameSink::PIXELS);
    uint32_t noise = 2463534242u;
    for (int y = 0; y < FrameSink::HEIGHT; ++y) {
        for (int x = 0; x < FrameSink::WIDTH; ++x) {
            noise ^= noise << 13;
            noise ^= noise >> 17;
            noise ^= noise << 5;
            uint32_t r = static_cast<uint32_t>(x * 255 / FrameSink::WIDTH);
            uint32_t g = static_cast<uint32_t>(y * 255 / FrameSink::HEIGHT);
            uint32_t b = ((x / 16 + y / 16) % 2 ? 0xc0u : 0x40u) ^ (noise & 0x0f);
            pixels[static_cast<size_t>(y) * FrameSink::WIDTH + x] =
                r | g << 8 | b << 16 | 0xffu << 24;
        }
    }
    return pixels;
}

void BM_EncodePng(benchmark::State& state) {
    platform::HeadlessFrameSink sink;
    sink.presentFrame(detailedFrame().data());
    std::string path = (std::filesystem::temp_directory_path() /
                        ("vx-present-bench-" + std::to_string(getpid()) + ".png"))
                           .string();
    bool written = true;
    std::string error;
    double seconds = vxbench::measureFrames(
        state, [&] { written = sink.writeLastFrame(path, error) && written; });
    std::error_code ignored;
    state.counters["png_bytes"] = static_cast<double>(std::filesystem::file_size(path, ignored));
    std::filesystem::remove(path, ignored);
    if (!written) {
        state.SkipWithError(("writing the PNG failed: " + error).c_str());
        return;
    }
    reportAgainstMemcpy(state, seconds);
}

// Registration order is run order: the memcpy baseline comes first.
BENCHMARK(BM_FrameMemcpy)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_ClearAndPresent)->UseRealTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_EncodePng)->UseRealTime()->Unit(benchmark::kMicrosecond);

}  // namespace

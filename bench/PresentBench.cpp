// Headless frame presentation, for renderer work to compare against: a clear
// and a present through the GL surface (a real OpenGL ES 1.1 context on Mesa)
// into the headless sink, and apart from it the PNG encoding of one frame.
// Both are also given as time_vs_memcpy, their time per frame over that of a
// plain memcpy of one 320 x 480 RGBA frame measured first in the same run, so
// figures from different machines compare. Wall-clock time throughout: Mesa
// may work on threads of its own.
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"

namespace {

using platform::FrameSink;

constexpr size_t FRAME_BYTES = FrameSink::PIXELS * sizeof(uint32_t);

double memcpySecondsPerFrame = 0;

// Runs body once per iteration; answers the wall-clock seconds per iteration
// and reports the frames per second.
template <class F>
double measureFrames(benchmark::State& state, F&& body) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
    }
    double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    double frames = static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    return frames > 0 ? seconds / frames : 0;
}

void reportAgainstMemcpy(benchmark::State& state, double secondsPerFrame) {
    state.counters["time_vs_memcpy"] =
        memcpySecondsPerFrame > 0 ? secondsPerFrame / memcpySecondsPerFrame : 0;
}

void BM_FrameMemcpy(benchmark::State& state) {
    std::vector<uint8_t> from(FRAME_BYTES, 0x5a);
    std::vector<uint8_t> to(FRAME_BYTES);
    memcpySecondsPerFrame = measureFrames(state, [&] {
        std::memcpy(to.data(), from.data(), FRAME_BYTES);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    });
    state.SetBytesProcessed(static_cast<int64_t>(FRAME_BYTES) * state.iterations());
}

void BM_ClearAndPresent(benchmark::State& state) {
    std::string error;
    auto surface = platform::GLSurface::create(error);
    if (!surface) {
        state.SkipWithError(("no GL surface: " + error).c_str());
        return;
    }
    platform::HeadlessFrameSink sink;
    uint32_t step = 0;
    bool presented = true;
    double seconds = measureFrames(state, [&] {
        // A new colour every frame, so nothing can pass for the previous one.
        ++step;
        glClearColor(static_cast<float>(step & 0xff) / 255.0f,
                     static_cast<float>((step >> 8) & 0xff) / 255.0f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        presented = surface->present(sink) && presented;
    });
    if (!presented || sink.frameCount() != static_cast<uint64_t>(state.iterations())) {
        state.SkipWithError("a present failed");
        return;
    }
    reportAgainstMemcpy(state, seconds);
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
    double seconds =
        measureFrames(state, [&] { written = sink.writeLastFrame(path, error) && written; });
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

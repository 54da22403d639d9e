// The baseline the GL frame benchmarks measure themselves against: a clear
// and a present into the headless sink, as the shell presents a frame. Each
// benchmark reports its own frame as a ratio of this, measured in the same run.
// Beside it, the timing loop they share and the present hook of the frames
// the renderer ends.
#pragma once

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "MemoryBundle.h"
#include "core/RM.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "platform/GLSurface.h"
#include "platform/HeadlessFrameSink.h"

namespace vxbench {

// Runs body once per iteration; answers the wall-clock seconds per iteration.
template <class F>
double secondsPerIteration(benchmark::State& state, F&& body) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double iterations = static_cast<double>(state.iterations());
    return iterations > 0 ? seconds / iterations : 0;
}

// Runs body once per iteration; answers the wall-clock seconds per iteration
// and reports the frames per second.
template <class F>
double measureFrames(benchmark::State& state, F&& body) {
    const double seconds = secondsPerIteration(state, body);
    const double frames = static_cast<double>(state.iterations());
    state.counters["frames_per_second"] = benchmark::Counter(frames, benchmark::Counter::kIsRate);
    return seconds;
}

// What the shell's EGLWaitGL does: from installPresentHook until
// removePresentHook every frame the EGL binding ends is presented from
// surface into sink. One hook at a time; both must outlive it.
inline platform::GLSurface* hookedSurface = nullptr;
inline platform::HeadlessFrameSink* hookedSink = nullptr;
inline bool hookedPresentFailed = false;

inline void presentHookedFrame() {
    hookedPresentFailed = !hookedSurface->present(*hookedSink) || hookedPresentFailed;
}

inline void installPresentHook(platform::GLSurface& surface, platform::HeadlessFrameSink& sink) {
    hookedSurface = &surface;
    hookedSink = &sink;
    hookedPresentFailed = false;
    javax::microedition::khronos::egl::setEGLShellHooks(
        {nullptr, nullptr, &presentHookedFrame, nullptr});
}

inline void removePresentHook() {
    javax::microedition::khronos::egl::setEGLShellHooks({});
}

// Whether a present through the hook failed since it was installed.
inline bool hookedPresentsFailed() {
    return hookedPresentFailed;
}

// The GL surface the frame benchmarks draw on; null, with the run skipped
// and the reason given, when there is none.
inline std::unique_ptr<platform::GLSurface> openSurfaceOrSkip(benchmark::State& state) {
    std::string error;
    auto surface = platform::GLSurface::create(error);
    if (!surface) {
        state.SkipWithError(("no GL surface: " + error).c_str());
    }
    return surface;
}

// Clears to a colour that changes every frame (so nothing can pass for the
// previous one) and presents it; answers the seconds a frame (0 when there is
// no GL surface or a frame did not reach the sink: the run is skipped).
inline double clearAndPresentSeconds(benchmark::State& state) {
    auto surface = openSurfaceOrSkip(state);
    if (!surface) {
        return 0;
    }
    platform::HeadlessFrameSink sink;
    uint32_t step = 0;
    bool presented = true;
    auto frame = [&] {
        ++step;
        glClearColor(static_cast<float>(step & 0xff) / 255.0f,
                     static_cast<float>((step >> 8) & 0xff) / 255.0f, 0.5f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        presented = surface->present(sink) && presented;
    };
    // The first frames start Mesa's threads and compile its shaders: a cold
    // baseline would make every ratio against it look small.
    constexpr int WARM_FRAMES = 8;
    for (int i = 0; i < WARM_FRAMES; ++i) {
        frame();
    }
    const double seconds = measureFrames(state, frame);
    if (!presented ||
        sink.frameCount() != static_cast<uint64_t>(state.iterations()) + WARM_FRAMES) {
        state.SkipWithError("a present failed");
        return 0;
    }
    return seconds;
}

// Serves every pack and file of the built bundle (dir) from memory and loads
// the main pack; false when it has none or it did not load. Tables in files
// or sub-packs of their own come in when first asked for.
inline bool installBuiltBundle(const std::filesystem::path& dir) {
    testsupport::MemoryBundle::Files files;
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        if (entry.path().extension() != ".bin") {
            continue;
        }
        std::ifstream in(entry.path(), std::ios::binary);
        files[entry.path().filename().string()] = std::vector<uint8_t>(
            (std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    if (files.count("res.bin") == 0) {
        return false;
    }
    testsupport::MemoryBundle::install(files);
    for (int calls = 0; calls < 100000 && core::RM::load(); ++calls) {
    }
    return core::RM::isLoaded();
}

}  // namespace vxbench

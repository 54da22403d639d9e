// The binding's one remaining check on pointer calls: an offset form asks GL
// whether a buffer object is bound (one glGetIntegerv) before it passes the
// offset on. Measured beside the plain GL call with the same arguments and
// beside the client-array form, which passes through unchecked, all in one
// run on Mesa's real context. Each reports ns_per_call and time_vs_plain, its
// time over the plain call's, which runs first.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "JArray.h"
#include "java/nio/FloatBuffer.h"
#include "javax/microedition/khronos/opengles/GLImp.h"
#include "platform/GLSurface.h"

namespace {

double plainNsPerCall = 0;

struct PointerBenchGL {
    std::unique_ptr<platform::GLSurface> surface;
    GLuint buffer = 0;
    JavaPtr<javax::microedition::khronos::opengles::GLImp> gl;

    bool open(benchmark::State& state) {
        std::string error;
        surface = platform::GLSurface::create(error);
        if (!surface) {
            state.SkipWithError(error.c_str());
            return false;
        }
        glGenBuffers(1, &buffer);
        glBindBuffer(GL_ARRAY_BUFFER, buffer);
        glBufferData(GL_ARRAY_BUFFER, 4096, nullptr, GL_STATIC_DRAW);
        gl = jnew<javax::microedition::khronos::opengles::GLImp>();
        return true;
    }
    ~PointerBenchGL() {
        if (surface) {
            glBindBuffer(GL_ARRAY_BUFFER, 0);
            glDeleteBuffers(1, &buffer);
        }
    }
};

void report(benchmark::State& state, double seconds, int64_t calls, bool plain) {
    double ns = seconds * 1e9 / double(calls);
    if (plain) {
        plainNsPerCall = ns;
    }
    state.counters["ns_per_call"] = ns;
    if (plainNsPerCall > 0) {
        state.counters["time_vs_plain"] = ns / plainNsPerCall;
    }
}

template <class Call>
void timeCalls(benchmark::State& state, Call call, bool plain) {
    int64_t calls = 0;
    double seconds = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < 1000; ++i) {
            call(i);
        }
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        calls += 1000;
    }
    report(state, seconds, calls, plain);
}

void BM_PlainVertexPointerOffset(benchmark::State& state) {
    PointerBenchGL g;
    if (!g.open(state)) {
        return;
    }
    timeCalls(
        state,
        [](int i) {
            glVertexPointer(2, GL_FLOAT, 0, reinterpret_cast<const GLvoid*>(intptr_t((i & 7) * 8)));
        },
        true);
}
BENCHMARK(BM_PlainVertexPointerOffset);

void BM_BindingVertexPointerOffsetChecked(benchmark::State& state) {
    PointerBenchGL g;
    if (!g.open(state)) {
        return;
    }
    timeCalls(
        state, [&](int i) { g.gl->jglVertexPointer(2, GL_FLOAT, 0, (i & 7) * 8); }, false);
}
BENCHMARK(BM_BindingVertexPointerOffsetChecked);

void BM_BindingVertexPointerClientArray(benchmark::State& state) {
    PointerBenchGL g;
    if (!g.open(state)) {
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    JavaPtr<JArray<float>> array(new JArray<float>(64));
    auto vertices = java::nio::FloatBuffer::wrap(array);
    timeCalls(
        state, [&](int) { g.gl->jglVertexPointer(2, GL_FLOAT, 0, vertices); }, false);
}
BENCHMARK(BM_BindingVertexPointerClientArray);

}  // namespace

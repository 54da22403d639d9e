// A typical lcdui screen per frame (a clear, 50 blits of 64 x 64, 100 fills
// and one 100 x 100 drawRGB) drawn two ways in the same run: by the software
// Graphics into a frame buffer followed by its present (the copy the shell's
// frame-buffer update makes), and over OpenGL ES on Mesa (llvmpipe) with the
// frame finished by glFinish. Reported: milliseconds per frame, the share of
// the game's 48 ms frame, and gl_vs_software (over-GL time over software
// time). Wall-clock time: Mesa works on threads of its own.
#include <benchmark/benchmark.h>

#include <GLES/gl.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Graphics.h"
#include "javax/microedition/lcdui/Image.h"
#include "javax/microedition/lcdui/Texture2DOver3D.h"
#include "platform/GLSurface.h"

namespace {

using namespace javax::microedition::lcdui;

constexpr int W = 320;
constexpr int H = 480;
constexpr double FRAME_MS = 48.0;

double softwareSecondsPerFrame = 0;

struct Screen {
    std::vector<JavaPtr<Image>> images;
    JavaPtr<JArray<int32_t>> rgb;
};

Screen makeScreen() {
    Screen s;
    for (int i = 0; i < 4; ++i) {
        JavaPtr<Image> img = Image::createImage(64, 64);
        JavaPtr<Graphics> g = img->getGraphics();
        g->setColor(0x304050 * (i + 1));
        g->fillRect(8, 8, 48, 48);
        s.images.push_back(img);
    }
    s.rgb = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(100 * 100));
    for (int i = 0; i < 100 * 100; ++i) {
        (*s.rgb)[i] = static_cast<int32_t>(0xFF000000u | static_cast<uint32_t>(i * 2654435761u));
    }
    return s;
}

void drawScreen(Graphics& g, const Screen& s) {
    g.setColor(0x101820);
    g.fillRect(0, 0, W, H);
    for (int i = 0; i < 50; ++i) {
        g.drawImage(s.images[i % s.images.size()], (i * 37) % (W - 64), (i * 53) % (H - 64),
                    Graphics::TOP | Graphics::LEFT);
    }
    for (int i = 0; i < 100; ++i) {
        g.setColor(0x010203 * i);
        g.fillRect((i * 29) % W, (i * 31) % H, 20, 12);
    }
    g.drawRGB(s.rgb, 0, 100, 110, 190, 100, 100, false);
}

template <class F>
double secondsPerFrame(benchmark::State& state, F&& body) {
    auto start = std::chrono::steady_clock::now();
    for (auto _ : state) {
        body();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    const double frames = static_cast<double>(state.iterations());
    const double perFrame = frames > 0 ? seconds / frames : 0;
    state.counters["ms_per_frame"] = perFrame * 1000.0;
    state.counters["share_of_48ms_frame"] = perFrame * 1000.0 / FRAME_MS;
    return perFrame;
}

void BM_SoftwareScreen(benchmark::State& state) {
    DisplayModes::restoreDefaults();
    Display::getDisplay();
    std::vector<uint32_t> frame(W * H, 0xFF000000u);
    std::vector<uint32_t> presented(W * H);
    JavaPtr<Graphics> g = Display::createMasterGraphics(frame.data());
    Screen s = makeScreen();
    softwareSecondsPerFrame = secondsPerFrame(state, [&] {
        drawScreen(*g, s);
        std::memcpy(presented.data(), frame.data(), frame.size() * 4);
        benchmark::DoNotOptimize(presented.data());
    });
    Display::setMasterGraphics(nullptr);
}
BENCHMARK(BM_SoftwareScreen)->UseRealTime();

void BM_OverGLScreen(benchmark::State& state) {
    namespace egl = javax::microedition::khronos::egl;
    std::string error;
    std::unique_ptr<platform::GLSurface> surface = platform::GLSurface::create(error);
    if (surface == nullptr) {
        state.SkipWithError(error.c_str());
        return;
    }
    egl::EGLShellHooks hooks;
    hooks.EGLWaitGL = [] { glFinish(); };
    egl::setEGLShellHooks(hooks);
    DisplayModes::attempts2DOver3D = true;
    Display::getDisplay();
    JavaPtr<Graphics> g = Display::createMasterGraphics(nullptr);
    {
        Screen s = makeScreen();
        const double perFrame = secondsPerFrame(state, [&] {
            drawScreen(*g, s);
            Texture2DOver3D::closeFrame();
        });
        state.counters["gl_vs_software"] =
            softwareSecondsPerFrame > 0 ? perFrame / softwareSecondsPerFrame : 0;
    }
    Display::setMasterGraphics(nullptr);
    DisplayModes::restoreDefaults();
    egl::setEGLShellHooks({});
}
BENCHMARK(BM_OverGLScreen)->UseRealTime();

}  // namespace

#include "game/StandInGame.h"

#include "JArray.h"
#include "core/ShellBridge.h"
#include "javax/microedition/khronos/egl/jEGL10.h"
#include "javax/microedition/khronos/egl/jEGLConfig.h"
#include "javax/microedition/khronos/egl/jEGLContext.h"
#include "javax/microedition/khronos/egl/jEGLDisplay.h"
#include "javax/microedition/khronos/egl/jEGLSurface.h"
#include "javax/microedition/khronos/opengles/GL10.h"

namespace game {

using javax::microedition::khronos::egl::jEGL10;
using javax::microedition::khronos::egl::jEGLConfig;
using javax::microedition::khronos::egl::jEGLContext;
using javax::microedition::khronos::opengles::GL10;

namespace {

constexpr int32_t GL_DEPTH_BUFFER_BIT = 0x0100;
constexpr int32_t GL_COLOR_BUFFER_BIT = 0x4000;

}  // namespace

StandInGame::~StandInGame() = default;

StandInGame* StandInGame::VELMinvokeconstructor(int32_t orientation) {
    GCanvas::VELMinvokeconstructor();
    startOrientation = orientation;
    return this;
}

// Three channels stepping at different rates through 0..255, so that no two
// frames within a run of 256 share a colour.
uint32_t StandInGame::clearColourOfFrame(int32_t n) {
    uint32_t red = uint32_t(n * 37) & 0xFF;
    uint32_t green = uint32_t(n * 101 + 64) & 0xFF;
    uint32_t blue = uint32_t(n * 211 + 128) & 0xFF;
    return red | green << 8 | blue << 16 | 0xFF000000u;
}

void StandInGame::initialize() {
    setScreenOrientation(startOrientation);
}

// The renderer's order: display, initialise, choose a configuration, make a
// context, the window surface (GL drawing starts on the view), make current,
// the context's GL. On this platform only the window surface and the GL
// matter; the other answers are kept, not relied on.
void StandInGame::setUpGL() {
    egl = JavaPtr<jEGL10>(jEGL10::jEGL_NO_CONTEXT()->getEGL());
    eglDisplay = egl->jeglGetDisplay(jEGL10::jEGL_DEFAULT_DISPLAY());
    JavaPtr<JArray<int32_t>> version(new JArray<int32_t>(2));
    egl->jeglInitialize(eglDisplay, version);
    JavaPtr<JArray<JavaPtr<jEGLConfig>>> configs(new JArray<JavaPtr<jEGLConfig>>(1));
    JavaPtr<JArray<int32_t>> configCount(new JArray<int32_t>(1));
    egl->jeglChooseConfig(eglDisplay, nullptr, configs, 1, configCount);
    JavaPtr<jEGLContext> context =
        egl->jeglCreateContext(eglDisplay, (*configs)[0], jEGL10::jEGL_NO_CONTEXT(), nullptr);
    eglSurface = egl->jeglCreateWindowSurface(eglDisplay, (*configs)[0], nullptr, nullptr);
    egl->jeglMakeCurrent(eglDisplay, eglSurface, eglSurface, context);
    gl = JavaPtr<GL10>(context->getGL());
}

void StandInGame::tick() {
    framesRun.fetch_add(1, std::memory_order_acq_rel);
}

// GL comes up at the first frame, on the loop thread, which then owns the
// context for the rest of the run.
void StandInGame::onFlush() {
    if (gl == nullptr) {
        setUpGL();
    }
    uint32_t colour = clearColourOfFrame(++framesPresented);
    gl->jglClearColor(float(colour & 0xFF) / 255.0f, float(colour >> 8 & 0xFF) / 255.0f,
                      float(colour >> 16 & 0xFF) / 255.0f, 1.0f);
    gl->jglClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    egl->jeglWaitGL();
    if (framesPresented == 1) {
        core::ShellBridge::callStartupFinished();  // the first frame is up
    }
}

bool StandInGame::handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) {
    std::lock_guard<std::mutex> guard(touchesLock);
    touches.push_back({getTicks(), type, x, y});
    return true;
}

std::vector<StandInGame::Touch> StandInGame::getTouches() const {
    std::lock_guard<std::mutex> guard(touchesLock);
    return touches;
}

void StandInGame::externalPause() {
    requestPause();
}

void StandInGame::runPendingPause() {
    pausesRun.fetch_add(1, std::memory_order_acq_rel);
}

void StandInGame::onExitGame() {
    if (egl != nullptr) {
        egl->jeglDestroySurface(eglDisplay, eglSurface);  // GL drawing stops
    }
    GCanvas::onExitGame();
}

}  // namespace game

#include "game/StandInGame.h"

#include <cstdio>

#include "JArray.h"
#include "core/MainThread.h"
#include "core/RM.h"
#include "core/ShellBridge.h"
#include "core/graphics/MIDP20Graphics.h"
#include "java/lang/String.h"
#include "javax/microedition/khronos/egl/jEGL10.h"
#include "javax/microedition/khronos/egl/jEGLConfig.h"
#include "javax/microedition/khronos/egl/jEGLContext.h"
#include "javax/microedition/khronos/egl/jEGLDisplay.h"
#include "javax/microedition/khronos/egl/jEGLSurface.h"
#include "javax/microedition/khronos/opengles/GL10.h"
#include "render3d/IRenderer.h"

namespace game {

using javax::microedition::khronos::egl::jEGL10;
using javax::microedition::khronos::egl::jEGLConfig;
using javax::microedition::khronos::egl::jEGLContext;
using javax::microedition::khronos::opengles::GL10;

namespace {

constexpr int32_t GL_DEPTH_BUFFER_BIT = 0x0100;
constexpr int32_t GL_COLOR_BUFFER_BIT = 0x4000;
constexpr const char* RENDERER_CLASS = "render3d.opengles.RendererGLES";
// The renderer reads its GL states and materials at construction.
constexpr int32_t RENDERER_TABLES[] = {28, 328};
// More steps than any main pack takes to load.
constexpr int32_t MAIN_PACK_STEPS = 100000;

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

// The renderer hands each channel c to GL as c / 256 of full, which an
// 8-bit buffer stores as c rounded from c x 255 / 256: above 128 that is c - 1.
uint32_t StandInGame::shownColourOfFrame(int32_t n, bool throughRenderer) {
    uint32_t colour = clearColourOfFrame(n);
    if (!throughRenderer) {
        return colour;
    }
    uint32_t shown = 0xFF000000u;
    for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t c = colour >> shift & 0xFF;
        shown |= uint32_t(double(c) * 255.0 / 256.0 + 0.5) << shift;
    }
    return shown;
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

// The renderer draws every frame once the bundle has its tables: made by
// class name at the first frame, like the game makes it. Without them the
// frame is cleared through the GL binding directly.
bool StandInGame::createRenderer() {
    // The main pack, loaded the way the game's loading state does, in steps.
    for (int32_t step = 0; step < MAIN_PACK_STEPS && core::RM::load(); ++step) {
    }
    for (int32_t table : RENDERER_TABLES) {
        core::RM::load(table);
        if (core::RM::getInts(table) == nullptr) {
            std::fprintf(stderr,
                         "StandInGame: no table %d (no bundle?): clearing through the GL "
                         "binding, without the renderer\n",
                         table);
            return false;
        }
    }
    renderer = JavaPtr<render3d::IRenderer>(core::MainThread::createClass(
        JavaPtr<java::lang::String>(new java::lang::String(RENDERER_CLASS))));
    if (renderer == nullptr) {
        std::fprintf(stderr, "StandInGame: no class %s\n", RENDERER_CLASS);
        return false;
    }
    renderer->setViewport(0, 0, getScreenWidth(), getScreenHeight());
    frameGraphics = jnew<core::graphics::MIDP20Graphics>();
    return true;
}

// One empty frame: the graphics colour clears (no background), an empty 2D
// pass, and end presents.
void StandInGame::drawThroughRenderer(uint32_t colour) {
    const uint32_t argb =
        0xFF000000u | (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
    // The frame's platform graphics takes the colour too, as the game's does.
    frameGraphics->setGraphics(platformGraphics);
    frameGraphics->setColor(static_cast<int32_t>(argb));
    renderer->begin(frameGraphics, 1);
    renderer->begin2D(frameGraphics);
    renderer->end2D();
    renderer->end(0);
    // The platform graphics leads back to the canvas: not kept past the frame.
    frameGraphics->setGraphics(nullptr);
}

void StandInGame::clearThroughBinding(uint32_t colour) {
    if (gl == nullptr) {
        setUpGL();
    }
    gl->jglClearColor(float(colour & 0xFF) / 255.0f, float(colour >> 8 & 0xFF) / 255.0f,
                      float(colour >> 16 & 0xFF) / 255.0f, 1.0f);
    gl->jglClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    egl->jeglWaitGL();
}

// GL comes up at the first frame, on the loop thread, which then owns the
// context for the rest of the run.
void StandInGame::onFlush() {
    // A frame the loop still runs after exit must not bind the view again.
    if (exited) {
        return;
    }
    if (framesPresented == 0) {
        usesRenderer.store(createRenderer(), std::memory_order_release);
    }
    uint32_t colour = clearColourOfFrame(++framesPresented);
    if (renderer != nullptr) {
        drawThroughRenderer(colour);
    } else {
        clearThroughBinding(colour);
    }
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
    exited = true;
    if (renderer != nullptr) {
        renderer->shutDown();  // GL drawing stops
    } else if (egl != nullptr) {
        egl->jeglDestroySurface(eglDisplay, eglSurface);  // GL drawing stops
    }
    GCanvas::onExitGame();
}

}  // namespace game

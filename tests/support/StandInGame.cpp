#include "StandInGame.h"

#include <cmath>
#include <cstdio>

#include "JArray.h"
#include "core/MainThread.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/ShellBridge.h"
#include "core/graphics/MIDP20Graphics.h"
#include "core/math/FM.h"
#include "java/lang/String.h"
#include "javax/microedition/khronos/egl/jEGL10.h"
#include "javax/microedition/khronos/egl/jEGLConfig.h"
#include "javax/microedition/khronos/egl/jEGLContext.h"
#include "javax/microedition/khronos/egl/jEGLDisplay.h"
#include "javax/microedition/khronos/egl/jEGLSurface.h"
#include "javax/microedition/khronos/opengles/GL10.h"
#include "localization/Text.h"
#include "render3d/IRenderer.h"
#include "render3d/ParticleSystem3D.h"
#include "render3d/SceneDesc.h"

namespace game {

using javax::microedition::khronos::egl::jEGL10;
using javax::microedition::khronos::egl::jEGLConfig;
using javax::microedition::khronos::egl::jEGLContext;
using javax::microedition::khronos::opengles::GL10;

namespace {

constexpr int32_t GL_DEPTH_BUFFER_BIT = 0x0100;
constexpr int32_t GL_COLOR_BUFFER_BIT = 0x4000;
constexpr const char* RENDERER_CLASS = "render3d.opengles.RendererGLES";
// The renderer reads its GL states and materials at construction; the
// showcase its objects, light, background and sky.
constexpr int32_t RENDERER_TABLES[] = {28,
                                       328,
                                       StandInGame::SHOWCASE_OBJECTS,
                                       StandInGame::SHOWCASE_LIGHTS,
                                       StandInGame::SHOWCASE_BACKGROUNDS,
                                       StandInGame::SHOWCASE_SKY};
// More steps than any main pack takes to load.
constexpr int32_t MAIN_PACK_STEPS = 100000;

// Object rows of table 330 and where the ordinary scene places them (world
// units, 1024 to a metre); `turns` objects spin about their vertical axis.
struct ShowcaseObject {
    int32_t row;
    int32_t x, y, z;
    bool turns;
};
constexpr ShowcaseObject SHOWCASE_SCENE[] = {
    {14, 0, 0, 0, false},                               // the terrain plane
    {StandInGame::SHOWCASE_RED_BOX, 0, 1024, 0, true},  // the red box, centre of view
    {15, -2560, 512, 1024, true},                       // the paletted crate
    {16, 2560, 512, 1024, true},                        // the cylinder
    {17, 0, 0, -7168, false},                           // the paletted ramp
    {0, -2048, 0, -1536, true},                         // bike frame
    {1, 2048, 410, -1536, true},                        // bike wheel
};
// The sphere of the depth-only scene, behind the red box.
constexpr ShowcaseObject SHOWCASE_DEPTH_SCENE = {19, 0, 1024, 2560, true};
constexpr uint32_t SHOWCASE_RED = 0xFFFF0000u;
// One orbit every 240 frames; objects turn at three times that.
constexpr double SHOWCASE_ORBIT_FRAMES = 240.0;
constexpr double SHOWCASE_ORBIT_RADIUS = 7168.0;
constexpr int32_t SHOWCASE_CAMERA_HEIGHT = 3072;
constexpr int32_t SHOWCASE_FM_ONE = 1024;
// The overlay particles' random numbers start here every run.
constexpr int64_t SHOWCASE_PARTICLE_SEED = 20261212;
// begin's flags: clear colour (the background) and depth.
constexpr int32_t SHOWCASE_BEGIN_CLEAR = 1 | 2;

JavaPtr<core::Point3D> showcasePoint(int32_t x, int32_t y, int32_t z) {
    return jnew<core::Point3D>(x, y, z);
}

int32_t toFixed(double value) {
    return int32_t(std::lround(value * SHOWCASE_FM_ONE));
}

void placeShowcaseObject(render3d::IRenderer& renderer, int32_t scene, int32_t slot,
                         const ShowcaseObject& object, int32_t n) {
    auto rotation = jnew<core::Matrix33>();
    const double angle = object.turns ? 3.0 * 2.0 * M_PI * n / SHOWCASE_ORBIT_FRAMES : 0.0;
    rotation->setRotationY(toFixed(std::cos(angle)), toFixed(std::sin(angle)));
    renderer.setObjectTransform(scene, slot, rotation, showcasePoint(object.x, object.y, object.z));
}

}  // namespace

StandInGame::~StandInGame() = default;

void StandInGame::setUpShowcase(render3d::IRenderer& renderer, bool withOrdinaryScene) {
    renderer.setBackground(SHOWCASE_BACKGROUNDS, SHOWCASE_BACKGROUND_ROW);
    const int32_t depthScene = renderer.createScene(1, render3d::SceneDesc::TYPE_ROTATIONS,
                                                    render3d::SceneDesc::PARAM_DEPTH_FIRST);
    renderer.setObject(depthScene, 0, SHOWCASE_DEPTH_SCENE.row);
    if (!withOrdinaryScene) {
        return;
    }
    const int32_t count = int32_t(std::size(SHOWCASE_SCENE));
    const int32_t scene = renderer.createScene(count, render3d::SceneDesc::TYPE_ROTATIONS, 0);
    for (int32_t slot = 0; slot < count; ++slot) {
        renderer.setObject(scene, slot, SHOWCASE_SCENE[slot].row);
    }
    renderer.setObjectColor(SHOWCASE_RED_BOX, int32_t(SHOWCASE_RED));
}

void StandInGame::drawShowcaseFrame(render3d::IRenderer& renderer,
                                    const JavaPtr<core::graphics::IQZGraphics>& graphics, int32_t n,
                                    bool withOrdinaryScene, bool withOverlay,
                                    const JavaPtr<render3d::IParticleSystem3D>& particles) {
    placeShowcaseObject(renderer, 0, 0, SHOWCASE_DEPTH_SCENE, n);
    for (int32_t slot = 0; withOrdinaryScene && slot < int32_t(std::size(SHOWCASE_SCENE)); ++slot) {
        placeShowcaseObject(renderer, 1, slot, SHOWCASE_SCENE[slot], n);
    }
    const double orbit = 2.0 * M_PI * n / SHOWCASE_ORBIT_FRAMES;
    renderer.setCamera(
        showcasePoint(int32_t(std::lround(SHOWCASE_ORBIT_RADIUS * std::sin(orbit))),
                      SHOWCASE_CAMERA_HEIGHT,
                      int32_t(std::lround(-SHOWCASE_ORBIT_RADIUS * std::cos(orbit)))),
        showcasePoint(0, 1024, 0));
    renderer.begin(graphics, SHOWCASE_BEGIN_CLEAR);
    // GL fixes a light's direction through the modelview of the moment: set
    // under this frame's camera, it stays put in the world as the camera orbits.
    const int32_t light = renderer.setLight(SHOWCASE_LIGHTS, 0);
    renderer.renderScenes();
    renderer.disableLight(light);
    renderer.begin2D(graphics);
    if (withOverlay) {
        drawShowcaseOverlay(*graphics, n);
    }
    if (particles != nullptr) {
        renderer.drawParticles(particles);
    }
    renderer.end2D();
    renderer.end(0);
}

void StandInGame::setUpOverlay() {
    localization::Text::setLocale(0);
    localization::Text::setFontDefinition(localization::Text::FONT_TABLE);
    core::RM::initSprites(OVERLAY_SPRITES);
}

void StandInGame::drawShowcaseOverlay(core::graphics::IQZGraphics& g, int32_t n) {
    using core::graphics::IQZGraphics;
    constexpr int32_t WHITE = int32_t(0xFFFFFFFF);
    g.setClip(0, 0, 480, 320);
    g.setTranslation(0, 0);
    g.setAlpha(255);
    // The title panel, translucent over the scene, outlined.
    g.setColor(int32_t(0xA0101830));
    g.fillRect(8, 8, 232, 34);
    g.setColor(int32_t(0xFFE0C040));
    g.drawRect(8, 8, 232, 34);
    // Images draw in white: the colour tints them over GL.
    g.setColor(WHITE);
    g.setFont(0);
    g.drawString(OVERLAY_TEXT, 18, 16, IQZGraphics::TOP_LEFT);
    g.drawImage(OVERLAY_BADGE, 446, 10);
    g.drawSprite(OVERLAY_ARROW_SPRITE, 24, 296, n % 3);
    g.drawSprite(OVERLAY_BADGE_SPRITE, 456, 296, 0);
    // Three buttons; the last in a box of its own, translated and clipped
    // so that only its left half shows.
    const int32_t buttons[] = {int32_t(0xFFD03030), int32_t(0xFF30B040), int32_t(0xFF3060E0)};
    for (int32_t i = 0; i < 2; ++i) {
        g.setColor(buttons[i]);
        g.fillRect(48 + 40 * i, 284, 32, 24);
    }
    g.pushTranslation();
    g.translate(128, 284);
    g.pushClip();
    g.clipRect(0, 0, 16, 24);
    g.setColor(buttons[2]);
    g.fillRect(0, 0, 32, 24);
    g.setColor(WHITE);
    g.drawImage(OVERLAY_BADGE, 0, 2);
    g.popClip();
    g.popTranslation();
    // A frame of lines along the bottom.
    g.setColor(int32_t(0xFFFFFFFF));
    g.drawLine(8, 276, 472, 276);
    g.drawLine(8, 314, 472, 314);
    g.setColor(int32_t(0xFF40E0E0));
    g.drawLine(200, 280, 260, 310);
    g.drawLine(260, 280, 200, 310);
}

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
    renderer->init(SHOWCASE_OBJECTS);
    setUpShowcase(*renderer);
    // As the game does: the canvas's target (clipped to the screen) becomes
    // the renderer's GL graphics, whose making sets the viewport and presents
    // one black frame. The canvas sets its clip every frame from now on.
    JavaPtr<core::graphics::IQZGraphics> canvasTarget = getTargetGraphics();
    if (canvasTarget == nullptr) {
        canvasTarget = jnew<core::graphics::MIDP20Graphics>();
        canvasTarget->setClip(0, 0, getScreenWidth(), getScreenHeight());
    }
    frameGraphics = renderer->getGraphics(canvasTarget);
    setTargetGraphics(frameGraphics);
    frameGraphics->setClip(0, 0, getScreenWidth(), getScreenHeight());
    setUpOverlay();
    core::RM::load(PARTICLE_SPRITES);
    core::RM::load(PARTICLE_TYPES);
    if (core::RM::getInts(PARTICLE_TYPES) != nullptr) {
        core::math::FM::setRandomSeed(SHOWCASE_PARTICLE_SEED);
        overlayParticles = jnew<render3d::ParticleSystem3D>(PARTICLE_SPRITES, PARTICLE_TYPES);
    }
    return true;
}

// One showcase frame with its 2D layer; end presents it.
void StandInGame::drawThroughRenderer() {
    frameGraphics->setGraphics(platformGraphics);
    if (overlayParticles != nullptr) {
        overlayParticles->tick();
    }
    drawShowcaseFrame(*renderer, frameGraphics, framesPresented, true, true, overlayParticles);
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
    ++framesPresented;
    if (renderer != nullptr) {
        drawThroughRenderer();
    } else {
        clearThroughBinding(clearColourOfFrame(framesPresented));
    }
    if (framesPresented == 1) {
        core::ShellBridge::callStartupFinished();  // the first frame is up
    }
}

bool StandInGame::handleTouchscreenEvent(int32_t type, int32_t x, int32_t y) {
    if (overlayParticles != nullptr && (type == TOUCH_PRESS || type == TOUCH_DRAG)) {
        overlayParticles->addParticle(type == TOUCH_PRESS ? PARTICLE_TOUCH_BURST : PARTICLE_TRAIL,
                                      x, y, 0);
    }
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
    if (frameGraphics != nullptr) {
        // The platform graphics leads back to the canvas: not kept past the run.
        frameGraphics->setGraphics(nullptr);
    }
    if (renderer != nullptr) {
        renderer->shutDown();  // GL drawing stops
    } else if (egl != nullptr) {
        egl->jeglDestroySurface(eglDisplay, eglSurface);  // GL drawing stops
    }
    GCanvas::onExitGame();
}

}  // namespace game

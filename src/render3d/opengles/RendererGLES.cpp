/*
 * Draws 3D objects and 2D primitives through fixed-function GL ES, which ensureGL brings up at
 * first need. begin sets the 3D defaults, onCameraChanged loads projection and view, and the
 * drawObject calls stack an object's transform on that view and let its mesh render; begin2D and
 * end2D bracket a pixel projection in which images, rectangles and lines are batched. GL state,
 * materials and textures go through caches that skip calls GL has already seen. Code that changes
 * state behind the material must set currentMaterial to -1, or the next bindMaterial returns
 * early.
 */
#include "render3d/opengles/RendererGLES.h"

#include <GLES/gl.h>

#include <cstdio>

#include "StaticHolder.h"
#include "core/GCanvas.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/RM.h"
#include "core/Rect.h"
#include "core/math/FM.h"
#include "core/proxies/midp20/MIDP20Proxy.h"
#include "core/util/HashtableFast.h"
#include "java/nio/ByteBuffer.h"
#include "javax/microedition/khronos/egl/jEGL10.h"
#include "javax/microedition/khronos/egl/jEGLConfig.h"
#include "javax/microedition/khronos/egl/jEGLContext.h"
#include "javax/microedition/khronos/egl/jEGLDisplay.h"
#include "javax/microedition/khronos/egl/jEGLSurface.h"
#include "javax/microedition/khronos/opengles/CompressedTextureUpload.h"
#include "javax/microedition/khronos/opengles/GL11.h"
#include "platform/Log.h"
#include "render3d/opengles/DetailMapper.h"
#include "render3d/opengles/Motif.h"
#include "render3d/opengles/OGLGraphics.h"
#include "render3d/opengles/PVRTextureHeader.h"

namespace render3d::opengles {

using core::Matrix33;
using core::Point3D;
using core::RM;
using core::math::FM;
using javax::microedition::khronos::egl::jEGL10;
using javax::microedition::khronos::egl::jEGLConfig;
using javax::microedition::khronos::opengles::CompressedTextureUpload;
using javax::microedition::khronos::opengles::GL11;

namespace {

// FM numbers to floats.
constexpr float UNFIX = 1.0f / float(FM::ONE);
// 1 / 32767: mesh texture coordinates are signed 16-bit fractions.
constexpr float MESH_UV_SCALE = 1.0f / 32767.0f;
constexpr int32_t EGL_CORE_NATIVE_ENGINE = 0x305B;
constexpr int32_t GL_ARRAY_BUFFER_NAME = 0x8892;
constexpr int32_t GL_ELEMENT_ARRAY_BUFFER_NAME = 0x8893;

// One set for the whole class, not one per renderer, so two renderers would share the mode and the
// scratch matrix.
struct Statics {
    int32_t mode = RendererGLES::MODE_NONE;
    // Scratch space that each matrix load overwrites, so it must be handed to GL before the next
    // one is written.
    JavaPtr<JArray<float>> matrixBuffer;
    JavaPtr<JArray<int32_t>> config;
};
StaticHolder<Statics> statics;

// Creates the statics on first use, so callers need not care about start-up order.
Statics& staticsMade() {
    if (!statics.exists()) {
        RendererGLES::RendererGLES_globalStaticCreate();
    }
    return statics.get();
}

void logRefused(const char* op, const char* what, int32_t value) {
    platform::Log::write("RendererGLES: %s refused: %s %d", op, what, value);
}

// Any unit other than GL_TEXTURE1 lands in slot 0, so the two-entry caches are never indexed out
// of range.
int32_t unitIndex(int32_t unit) {
    return unit == GL_TEXTURE1 ? 1 : 0;
}

}  // namespace

// A second call returns at once, which keeps the current mode and the arrays others already hold.
void RendererGLES::RendererGLES_globalStaticCreate() {
    if (statics.exists()) {
        return;
    }
    Statics& s = statics.create();
    // The matrix writers below fill the 3 x 3 part and the translation but leave elements 3, 7 and
    // 11 alone; the 1 in element 15 completes the matrix for those that do not write it.
    s.matrixBuffer = JavaPtr<JArray<float>>(new JArray<float>(16));
    (*s.matrixBuffer)[15] = 1.0f;
    s.config = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(13));
    // Six pairs of EGL attribute and value, closed by a single end marker: 13 ints. EGL reads
    // until the marker, so it must stay last.
    const int32_t config[13] = {0x3024, 8,      0x3023, 8,      0x3022, 8,     0x3021,
                                0,      0x3025, 16,     0x3033, 4,      0x3038};
    for (int32_t i = 0; i < 13; ++i) {
        (*s.config)[i] = config[i];
    }
}

int32_t RendererGLES::mMode() {
    return staticsMade().mode;
}

const JavaPtr<JArray<int32_t>>& RendererGLES::CONFIG() {
    return staticsMade().config;
}

void* RendererGLES::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    return AbstractRenderer::castAsTypeID(id);
}

RendererGLES::~RendererGLES() {
    // The batches may outlive this renderer through other references.
    if (imageRenderer != nullptr) {
        // The constructor makes the four batches together, so the test on the first one stands for
        // all. freeJ clears their plain pointer to this renderer, which would otherwise dangle.
        imageRenderer->freeJ();
        rectRenderer->freeJ();
        lineRenderer->freeJ();
        particleRenderer->freeJ();
    }
}

RendererGLES* RendererGLES::VELMinvokeconstructor() {
    AbstractRenderer::VELMinvokeconstructor();
    staticsMade();
    fogColor = static_cast<int32_t>(0xFF000000);
    RM::load(GL_STATE_TABLE);
    glStates = RM::getInts(GL_STATE_TABLE);
    // Runs as soon as the table is taken, before setState can meet a row of an unknown kind.
    refuseUnknownStateKinds();
    RM::load(MATERIAL_TABLE);
    materialCount = RM::getHeight(MATERIAL_TABLE);
    materials = RM::getInts(MATERIAL_TABLE);
    deferredScenes.reserve(DEFERRED_SCENES);
    textureCache = jnew<core::util::HashtableFast>(TEXTURE_CACHE);
    colorComponents = FloatArray(new JArray<float>(4));
    // A negative table number marks a light slot as free, so both lists start out empty.
    softLights.fill(-1);
    glLights.fill(-1);
    imageRenderer = jnew<ImageRenderer>(this);
    rectRenderer = jnew<RectRenderer>(this);
    lineRenderer = jnew<LineRenderer>(this);
    particleRenderer = jnew<ParticleRenderer>(this);
    // Opaque white. GL is not up yet, so restoreColor2D returns early and begin2D applies the
    // colour later.
    setColor2D(-1);
    return this;
}

// ---- GL bring-up ----------------------------------------------------------------

void RendererGLES::initializeGL(const Graphics&) {
    // The EGL order is fixed: display, initialise, config, context, surface, make current. GL
    // calls need a current context, so the hints and enables come only after that.
    egl = JavaPtr<jEGL10>(jEGL10::jEGL_NO_CONTEXT()->getEGL());
    eglDisplay = egl->jeglGetDisplay(jEGL10::jEGL_DEFAULT_DISPLAY());
    JavaPtr<JArray<int32_t>> version(new JArray<int32_t>(2));
    egl->jeglInitialize(eglDisplay, version);
    JavaPtr<JArray<JavaPtr<jEGLConfig>>> configs(new JArray<JavaPtr<jEGLConfig>>(1));
    JavaPtr<JArray<int32_t>> count(new JArray<int32_t>(1));
    // There is room for one config, so the first match EGL reports is the one used.
    egl->jeglChooseConfig(eglDisplay, CONFIG(), configs, 1, count);
    eglConfig = (*configs)[0];
    eglContext = egl->jeglCreateContext(eglDisplay, eglConfig, jEGL10::jEGL_NO_CONTEXT(), nullptr);
    eglSurface = egl->jeglCreateWindowSurface(eglDisplay, eglConfig, nullptr, nullptr);
    egl->jeglMakeCurrent(eglDisplay, eglSurface, eglSurface, eglContext);
    gl = GL11Ref(eglContext->getGL());
    gl->jglHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_FASTEST);
    gl->jglHint(GL_FOG_HINT, GL_FASTEST);
    // Texture levels are tightly packed; GL's default row alignment of 4
    // would read rows of 1- to 3-byte-wide levels with the wrong stride.
    gl->jglPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // A mesh scales its stored positions to world units (GL_FIXED, byte or
    // scaled streams), and the modelview scales the normals with them: lit
    // meshes would shade darker or brighter by their encoding alone.
    gl->jglEnable(GL_NORMALIZE);
}

// Set-up (init, setViewport, lights, meshes) may come before the first
// frame; each call that needs GL brings it up.
bool RendererGLES::ensureGL() {
    // egl is set at the very start of initializeGL, so the bring-up is tried once even if it
    // yields no GL object; the result tells the caller whether gl can be used.
    if (egl == nullptr) {
        initializeGL(graphics);
    }
    return gl != nullptr;
}

void RendererGLES::init(int32_t table) {
    ensureGL();
    AbstractRenderer::init(table);
    initObjects(table);
}

// Table columns 4 (material) and 5 (mesh resource). A row without a mesh
// resource (0 or below) keeps an empty mesh that draws nothing, and unloads
// nothing: resource 0 belongs to the pack, not to the row.
void RendererGLES::initObjects(int32_t table) {
    // A negative level makes loadTextures return at once, so this call creates no texture;
    // textures come into being at their first bind.
    loadTextures(-1);
    ensureGL();
    const int32_t rows = RM::getHeight(table);
    // Drops the meshes of an earlier table; a negative row count is taken as 0.
    meshes.assign(std::max(rows, 0), nullptr);
    for (int32_t r = 0; r < rows; ++r) {
        meshes[r] = jnew<Mesh>();
        if (RM::getValue(table, r, 5) > 0) {
            meshes[r]->init(this, RM::getValue(table, r, 4), RM::getValue(table, r, 5));
        }
    }
    // Unloading waits until every mesh is built, so rows that share a resource are not cut off
    // from it halfway.
    for (int32_t r = 0; r < rows; ++r) {
        if (RM::getValue(table, r, 5) > 0) {
            RM::unload(RM::getValue(table, r, 5));
        }
    }
}

// Rebuilds the mesh in place, so whoever already holds it from getMesh sees the new data. A row
// outside the loaded objects is logged and refused; a row without a mesh resource is passed over.
void RendererGLES::reloadObject(int32_t table, int32_t row) {
    if (row < 0 || row >= int32_t(meshes.size())) {
        logRefused("reloadObject", "row", row);
        return;
    }
    ensureGL();
    const int32_t resource = RM::getValue(table, row, 5);
    if (resource <= 0) {
        return;
    }
    RM::reload(resource);
    meshes[row]->init(this, RM::getValue(table, row, 4), resource);
}

// Null means that the id lies outside the table. A row without a mesh resource still answers a
// mesh, an empty one.
JavaPtr<Mesh> RendererGLES::getMesh(int32_t objectId) {
    if (objectId < 0 || objectId >= int32_t(meshes.size())) {
        return nullptr;
    }
    return meshes[objectId];
}

void RendererGLES::setObjectColor(int32_t objectId, int32_t color) {
    if (JavaPtr<Mesh> mesh = meshToDraw(objectId, "setObjectColor")) {
        mesh->setColor(color);
    }
}

// The bound records are left alone: a unit that still records the resource
// answers with the old info until something else is bound there.
void RendererGLES::discardTexture(int32_t resource) {
    JavaPtr<TextureInfo> info = textureCache->remove(resource);
    // A resource that was not in the cache has no GL name, so nothing is deleted for it.
    if (info != nullptr && ensureGL()) {
        JavaPtr<JArray<int32_t>> names(new JArray<int32_t>(1));
        (*names)[0] = info->glName;
        gl->jglDeleteTextures(1, names, 0);
    }
}

// The binding answers null for the display and the window surface, yet
// destroying the surface is what stops GL drawing on the view and lets go of
// the context: so everything is undone whenever GL came up, null handles or
// not. Otherwise the context stays current on the game thread and the view
// can never free it.
void RendererGLES::shutDown() {
    if (egl != nullptr) {
        // The display goes last because both destroy calls still need it.
        egl->jeglDestroyContext(eglDisplay, eglContext);
        egl->jeglDestroySurface(eglDisplay, eglSurface);
        egl->jeglTerminate(eglDisplay);
    }
    AbstractRenderer::shutDown();
}

// The GL 2D graphics for g: g itself when it is one already. A new one takes
// its clip from the viewport as it stands, before the viewport becomes g's
// clip size, and one black frame is drawn and presented.
RendererGLES::Graphics RendererGLES::getGraphics(const Graphics& g) {
    if (g != nullptr && g->castAsTypeID(OGLGraphics::getClassTypeID()) != nullptr) {
        return g;
    }
    JavaPtr<OGLGraphics> made =
        jnew<OGLGraphics>(this, g != nullptr ? g->getGraphics() : OGLGraphics::Target());
    // Without a source graphics there is no clip to take a size from, so the viewport stays as it
    // is.
    if (g != nullptr) {
        JavaPtr<core::Rect> clip = g->getClip();
        setViewport(0, 0, clip->getWidth(), clip->getHeight());
    }
    // The black frame goes through begin and end like any other, so it also brings GL up if
    // nothing has done so before.
    begin(made, 0);
    clearColorBuffer(int32_t(0xFF000000));
    setCamera(core::Point3D::ZERO(), core::Matrix33::IDENTITY());
    end(0);
    core::proxies::midp20::MIDP20Proxy::flushCanvas(core::GCanvas::getCanvas());
    return made;
}

// ---- the frame ----------------------------------------------------------------

void RendererGLES::begin(const Graphics& g, int32_t flags) {
    staticsMade().mode = MODE_3D;
    if (g != nullptr) {
        // Only the packed colour is taken over, not its float parts; drawObject compares the
        // colour of scene objects with it.
        color2D = g->getColor();
    }
    graphics = g;
    ensureGL();
    // Waits for native drawing to finish, so it cannot mix with the GL drawing that follows.
    egl->jeglWaitNative(EGL_CORE_NATIVE_ENGINE, nullptr);
    // Must come before applyFog, which derives the fog's start and end from far.
    far = DEFAULT_FAR;
    // Depth-only scenes are drawn in colour only before an ordinary scene
    // of the same frame.
    deferredScenes.clear();
    applyFog();
    gl->jglDisable(GL_DITHER);
    enableState(STATE_FRAME);
    enableState(STATE_MATERIAL);
    // begin changed state 1 behind the material's back: bind it again.
    currentMaterial = -1;
    applyDefaultUVScale(GL_TEXTURE0);
    applyDefaultUVScale(GL_TEXTURE1);
    AbstractRenderer::begin(g, flags);
}

// Sets linear fog that ends at the far plane; a fogColor of -1 stands for no fog, so opaque white
// cannot be a fog colour.
void RendererGLES::applyFog() {
    if (fogColor == -1) {
        disableState(STATE_FOG);
        return;
    }
    enableState(STATE_FOG);
    gl->jglFogf(GL_FOG_MODE, float(GL_LINEAR));
    // The division is done in float, so the start keeps its fraction: a far of 1001 at 50 percent
    // would start at 500.5.
    gl->jglFogf(GL_FOG_START, float(far * FOG_START_PERCENT) / 100.0f);
    gl->jglFogf(GL_FOG_END, float(far));
    gl->jglFogfv(GL_FOG_COLOR, toColorComponents(fogColor, FM::ONE), 0);
}

void RendererGLES::begin2D(const Graphics&) {
    ensureGL();
    staticsMade().mode = MODE_2D;
    disableState(STATE_FOG);
    // The 2D batches may pass client pointers, and with a buffer bound GL would take such a
    // pointer for an offset into it.
    gl->jglBindBuffer(GL_ARRAY_BUFFER_NAME, 0);
    gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER_NAME, 0);
    const int32_t x = viewportX, y = viewportY, w = viewportWidth, h = viewportHeight;
    const int32_t turn = screenTurn();
    applyTurnedViewport(turn);
    gl->jglMatrixMode(GL_PROJECTION);
    // The 3D projection and, further down, the modelview are kept on GL's stacks; end2D pops both,
    // so each begin2D needs exactly one end2D.
    gl->jglPushMatrix();
    loadTurnedProjection(turn);
    // The x call reads its arguments as 16.16 numbers, so a plain 480 means 480 / 65536. The scale
    // that follows shrinks the vertices by the same factor, and the two together make one unit one
    // pixel.
    gl->jglOrthox(y, y + h, x + w, x, -1, 1);
    gl->jglScalef(1.0f / 65536.0f, 1.0f / 65536.0f, 1.0f / 65536.0f);
    gl->jglMatrixMode(GL_MODELVIEW);
    gl->jglPushMatrix();
    gl->jglLoadIdentity();
    // Moves a pixel by -h and turns it a quarter, so (x, y) becomes (h - y, x): with h = 320 the
    // pixel (10, 20) lands at (300, 10) of the portrait view.
    gl->jglRotatef(90.0f, 0.0f, 0.0f, 1.0f);
    gl->jglTranslatef(0.0f, float(-h), 0.0f);
    applyDefaultUVScale2D();
    // Works only once the mode is MODE_2D, which is why the mode is set near the top.
    restoreColor2D();
    // The state is switched without the material knowing, so currentMaterial is cleared to make
    // the next bind set everything again.
    disableState(STATE_MATERIAL);
    currentMaterial = -1;
}

// Draws what is queued before the matrices are popped, because the batches hold pixels that need
// the 2D projection. The mode stays MODE_2D; fillColorBuffer and begin set it back to 3D
// themselves.
void RendererGLES::end2D() {
    ensureGL();
    lineRenderer->flush();
    imageRenderer->flush();
    rectRenderer->flush();
    gl->jglMatrixMode(GL_PROJECTION);
    gl->jglPopMatrix();
    gl->jglMatrixMode(GL_MODELVIEW);
    gl->jglPopMatrix();
}

void RendererGLES::end(int32_t flags) {
    ensureGL();
    // Bit 0 picks a flush, which starts the queued GL work without waiting; otherwise the call
    // waits until GL has finished.
    if ((flags & 1) != 0) {
        gl->jglFlush();
    } else {
        egl->jeglWaitGL();
    }
    AbstractRenderer::end(flags);
}

// May be called before GL is up and then does nothing. Particles are not included, because
// drawParticles empties their batch itself.
void RendererGLES::flush() {
    if (gl == nullptr) {
        return;
    }
    imageRenderer->flush();
    rectRenderer->flush();
    lineRenderer->flush();
}

void RendererGLES::clearScenes() {
    deferredScenes.clear();
    AbstractRenderer::clearScenes();
}

// ---- clears ---------------------------------------------------------------------

void RendererGLES::clearColorBuffer(int32_t c) {
    ensureGL();
    // Moves each 8-bit part to the top of a 16-bit fraction: 0x80 becomes 0x8000, which is 0.5 in
    // 16.16. The alpha of c is ignored and a nearly full 0xFFFF used instead.
    gl->jglClearColorx((c & 0xFF0000) >> 8, c & 0xFF00, (c & 0xFF) << 8, 0xFFFF);
    gl->jglClear(GL_COLOR_BUFFER_BIT);
}

void RendererGLES::clearDepthBuffer() {
    ensureGL();
    // GL's depth clear obeys the depth mask, so the mask is opened for the clear and then put back
    // to the cached value.
    gl->jglDepthMask(true);
    gl->jglClear(GL_DEPTH_BUFFER_BIT);
    gl->jglDepthMask(depthMask);
}

// The background image drawn in 2D inside begin: afterwards the 3D pass needs
// its mode, fog, state 1 and mesh texture scale back.
void RendererGLES::fillColorBuffer() {
    begin2D(graphics);
    // The source is the whole background image, stretched over the viewport whatever its own size.
    renderImage(backgroundImage, viewportX, viewportY, viewportWidth, viewportHeight, 0, 0,
                RM::getWidth(backgroundImage), RM::getHeight(backgroundImage));
    end2D();
    staticsMade().mode = MODE_3D;
    if (fogColor != -1) {
        enableState(STATE_FOG);
    }
    enableState(STATE_MATERIAL);
    applyDefaultUVScale(GL_TEXTURE0);
}

// ---- projection and view ------------------------------------------------------

void RendererGLES::screenSize(int32_t& width, int32_t& height) {
    JavaPtr<core::GCanvas> canvas = core::GCanvas::getGCanvasInstance();
    width = canvas != nullptr ? canvas->getScreenWidth() : 0;
    height = canvas != nullptr ? canvas->getScreenHeight() : 0;
    // Without a canvas (tools, tests) the screen is as large as the viewport.
    if (width <= 0 || height <= 0) {
        width = viewportX + viewportWidth;
        height = viewportY + viewportHeight;
    }
}

int32_t RendererGLES::screenTurn() {
    // A canvas that has not laid out its screen yet (tools, tests) has no
    // orientation either: the picture keeps the upright landscape turn, as
    // screenSize keeps the viewport's extent.
    JavaPtr<core::GCanvas> canvas = core::GCanvas::getGCanvasInstance();
    if (canvas == nullptr || canvas->getScreenWidth() <= 0 || canvas->getScreenHeight() <= 0) {
        return 1;
    }
    const int32_t turn = canvas->getPhysicalScreenOrientation();
    // An orientation outside 0 to 3 becomes 1, which also keeps the index into EXTRA_TURN in
    // range.
    return turn >= 0 && turn <= 3 ? turn : 1;
}

void RendererGLES::applyTurnedViewport(int32_t turn) {
    const int32_t x = viewportX, y = viewportY, w = viewportWidth, h = viewportHeight;
    int32_t screenWidth = 0, screenHeight = 0;
    screenSize(screenWidth, screenHeight);
    // GL's origin is the portrait view's bottom-left corner. Orientation 1
    // shows the screen's (x, y) at the view's (height - y, x); 3 is 1 turned
    // half a turn, 0 the screen upright and 2 upside down.
    switch (turn) {
        // The screen counts y from the top and GL from the bottom, so the lower edge is what
        // remains below the viewport.
        case 0:
            gl->jglViewport(x, screenHeight - y - h, w, h);
            break;
        case 2:
            gl->jglViewport(screenWidth - x - w, y, w, h);
            break;
        // Width and height change places here, as in orientation 1, because the landscape picture
        // lies on its side in the portrait view.
        case 3:
            gl->jglViewport(y, x, h, w);
            break;
        // On a 480 x 320 screen the viewport x 10, y 20, w 100, h 50 becomes GL's (250, 370, 50,
        // 100): 320 - 20 - 50 and 480 - 10 - 100.
        default:
            gl->jglViewport(screenHeight - y - h, screenWidth - x - w, h, w);
            break;
    }
}

// Replaces the current matrix, which must be the projection, with the turn. The caller multiplies
// its own projection on afterwards, so GL projects first and turns the result. turn must be 0 to
// 3.
void RendererGLES::loadTurnedProjection(int32_t turn) {
    gl->jglLoadIdentity();
    // Degrees the picture of orientation 1 is turned on the view, in GL's
    // counter-clockwise sense.
    static constexpr float EXTRA_TURN[4] = {90.0f, 0.0f, -90.0f, 180.0f};
    if (turn != 1) {
        gl->jglRotatef(EXTRA_TURN[turn], 0.0f, 0.0f, 1.0f);
    }
}

void RendererGLES::onCameraChanged() {
    if (!ensureGL()) {
        return;
    }
    // The position and rotation read next come from the camera's world transform, so it is brought
    // up to date first.
    camera->updateWorld();
    const Vec& position = camera->getPosition();
    const Mat& rotation = camera->getRotation();
    // With FM's 10 fraction bits this comes to 1, so GL's world units are raw FM numbers, and
    // near, far and positions go in without conversion.
    const float k = UNFIX * 1024.0f;
    const int32_t turn = screenTurn();
    // The projection is loaded again only after a change or when the screen has been turned.
    // Whoever changes near, far, the viewport or the field of view has to set projectionChanged.
    if (projectionChanged || turn != projectionTurn) {
        const float n = float(near) * k;
        const float f = float(far) * k;
        const int32_t w = viewportWidth, h = viewportHeight;
        applyTurnedViewport(turn);
        gl->jglMatrixMode(GL_PROJECTION);
        loadTurnedProjection(turn);
        projectionTurn = turn;
        // Half the view's extent at the near plane along the screen's width: a field of view of
        // 1024 (1.0) and n = 100 give t = 50.
        const float t = float(camera->getFOV()) * n / float(2 * FM::ONE);
        // The portrait view's horizontal side is the screen's height, so the ratio is h / w: 320 /
        // 480 narrows a t of 50 to about 33.3. A viewport without width falls back to a square.
        const float aspect = w != 0 ? float(h) / float(w) : 1.0f;
        gl->jglFrustumf(-t * aspect, t * aspect, -t, t, n, f);
        projectionChanged = false;
    }
    gl->jglMatrixMode(GL_MODELVIEW);
    gl->jglLoadIdentity();
    // The landscape view is turned a quarter about the view axis onto the
    // portrait GL view.
    Matrix33::Local turned;
    turned->getAxis(0)->set(rotation->getAxis(1));
    turned->getAxis(0)->scale(-FM::ONE);
    turned->getAxis(1)->set(rotation->getAxis(0));
    turned->getAxis(2)->set(rotation->getAxis(2));
    const FloatArray& m = staticsMade().matrixBuffer;
    setCameraTransform(turned.get(), m, 0);
    gl->jglMultMatrixf(m, 0);
    gl->jglScalef(k, k, k);
    // The last factor acts on vertices first: the world is moved until the camera sits at the
    // origin, then scaled and turned.
    gl->jglTranslatef(float(-position->x), float(-position->y), float(-position->z));
    // The particles get the camera's own rotation, not the turned copy, because their corners are
    // computed in world space and pass through this view later.
    particleRenderer->onCameraChanged(rotation);
}

// Writes each axis as a row of GL's column-major matrix. The object transforms write axes as
// columns; the swap gives the inverse of the camera's rotation, which takes the world into the
// camera's view.
void RendererGLES::setCameraTransform(const Mat& m, const FloatArray& buffer, int32_t offset) {
    for (int32_t r = 0; r < 3; ++r) {
        // Axes 0 and 2 negated: the camera looks down its axis 2, GL down -z.
        const float sign = r == 1 ? 1.0f : -1.0f;
        for (int32_t c = 0; c < 3; ++c) {
            (*buffer)[offset + 4 * c + r] = sign * float(m->getAxisComponent(r, c)) * UNFIX;
        }
    }
    (*buffer)[offset + 12] = 0.0f;
    (*buffer)[offset + 13] = 0.0f;
    (*buffer)[offset + 14] = 0.0f;
    (*buffer)[offset + 15] = 1.0f;
}

// ---- scenes -----------------------------------------------------------------------

JavaPtr<Mesh> RendererGLES::meshToDraw(int32_t objectId, const char* op) {
    JavaPtr<Mesh> mesh = getMesh(objectId);
    // insert reports true only for a key it has not seen, so an object drawn in every frame is
    // logged once for each operation. The key uses the address of op, not its text, so op should
    // be a string literal.
    if (mesh == nullptr &&
        refusedIds.insert((int64_t(intptr_t(op)) << 32) ^ uint32_t(objectId)).second) {
        platform::Log::write("RendererGLES: %s: object %d has no mesh%s", op, objectId,
                             meshes.empty() ? " (objects not loaded)" : "");
    }
    return mesh;
}

// Draws one mesh under position, rotation and scale, each skipped when null. The matrix is pushed
// and popped round the draw, so the camera's view is intact for the next object.
void RendererGLES::drawObject(int32_t objectId, int32_t, const Mat& rotation, const Vec& position,
                              const Vec& scale, int32_t) {
    JavaPtr<Mesh> mesh = meshToDraw(objectId, "drawObject");
    if (mesh == nullptr || !ensureGL()) {
        return;
    }
    gl->jglPushMatrix();
    if (position != nullptr) {
        gl->jglTranslatef(float(position->x), float(position->y), float(position->z));
    }
    // An identity rotation would change nothing, so its matrix product is saved.
    if (rotation != nullptr && !rotation->isIdentity()) {
        const FloatArray& m = staticsMade().matrixBuffer;
        matrixToFloats(rotation, m);
        gl->jglMultMatrixf(m, 0);
    }
    // Scale factors are turned into real numbers (512 becomes 0.5), while the position above stays
    // raw, since the world is measured in FM numbers.
    if (scale != nullptr) {
        gl->jglScalef(float(scale->x) * UNFIX, float(scale->y) * UNFIX, float(scale->z) * UNFIX);
    }
    mesh->render(this);
    gl->jglPopMatrix();
    ++drawnObjects;
}

// Multiplies the object's transform onto the current matrix. With a rotation, turn and position go
// into one matrix, the position in elements 12 to 14, which equals a translate followed by a
// rotate; without one, a plain translate does.
void RendererGLES::applyObjectTransform(const SceneObjectRef& object) {
    const Mat& rotation = object->rotation;
    const Vec& position = object->position;
    if (rotation != nullptr && !rotation->isIdentity()) {
        const FloatArray& m = staticsMade().matrixBuffer;
        for (int32_t axis = 0; axis < 3; ++axis) {
            for (int32_t c = 0; c < 3; ++c) {
                (*m)[4 * axis + c] = float(rotation->getAxisComponent(axis, c)) * UNFIX;
            }
        }
        (*m)[12] = position != nullptr ? float(position->x) : 0.0f;
        (*m)[13] = position != nullptr ? float(position->y) : 0.0f;
        (*m)[14] = position != nullptr ? float(position->z) : 0.0f;
        gl->jglMultMatrixf(m, 0);
    } else if (position != nullptr) {
        gl->jglTranslatef(float(position->x), float(position->y), float(position->z));
    }
    if (object->scale != nullptr) {
        const Vec& s = object->scale;
        gl->jglScalef(float(s->x) * UNFIX, float(s->y) * UNFIX, float(s->z) * UNFIX);
    }
}

void RendererGLES::drawObject(const SceneObjectRef& object, int32_t) {
    JavaPtr<Mesh> mesh = meshToDraw(object->getObject(frame), "drawObject");
    if (mesh == nullptr || !ensureGL()) {
        return;
    }
    // An object whose colour equals color2D is drawn with GL's current colour as it stands. Any
    // other sets its own, from 0xAARRGGBB to four floats.
    if (object->color != color2D) {
        const uint32_t c = static_cast<uint32_t>(object->color);
        constexpr float BYTE = 0.003921569f;
        gl->jglColor4f(float((c >> 16) & 0xFF) * BYTE, float((c >> 8) & 0xFF) * BYTE,
                       float(c & 0xFF) * BYTE, float(c >> 24) * BYTE);
    }
    gl->jglPushMatrix();
    applyObjectTransform(object);
    mesh->render(this);
    // Back to white, so that this object's colour does not tint the next mesh.
    gl->jglColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    gl->jglPopMatrix();
    ++drawnObjects;
}

// Places the object as drawObject does, but has the mesh draw its shadow and sets no colour.
// Shadows count as drawn objects too.
void RendererGLES::drawObjectShadow(const SceneObjectRef& object) {
    JavaPtr<Mesh> mesh = meshToDraw(object->getObject(frame), "drawObjectShadow");
    if (mesh == nullptr || !ensureGL()) {
        return;
    }
    gl->jglPushMatrix();
    applyObjectTransform(object);
    mesh->renderShadow(this);
    gl->jglPopMatrix();
    ++drawnObjects;
}

// Clears the translation because the shared buffer may still hold the position
// applyObjectTransform put there. Elements 3, 7, 11 and 15 are not written, so the buffer must
// already hold a proper last row.
void RendererGLES::matrixToFloats(const Mat& m, const FloatArray& buffer) {
    for (int32_t axis = 0; axis < 3; ++axis) {
        for (int32_t c = 0; c < 3; ++c) {
            (*buffer)[4 * axis + c] = float(m->getAxisComponent(axis, c)) * UNFIX;
        }
    }
    (*buffer)[12] = (*buffer)[13] = (*buffer)[14] = 0.0f;
}

// 16.16 from FM's 10 fraction bits is a shift by 6: shifting by the FM
// fraction bits themselves would make 1.0 read as 16.0.
void RendererGLES::matrixToInts(const Mat& m, const JavaPtr<JArray<int32_t>>& buffer) {
    // 1024, which is 1.0 in FM, shifted by 6 gives 65536, which is 1.0 in 16.16. The shift is done
    // unsigned so that negative components are well defined.
    constexpr int32_t TO_16_16 = 16 - FM::FIX;
    for (int32_t axis = 0; axis < 3; ++axis) {
        for (int32_t c = 0; c < 3; ++c) {
            (*buffer)[4 * axis + c] = int32_t(uint32_t(m->getAxisComponent(axis, c)) << TO_16_16);
        }
    }
    (*buffer)[12] = (*buffer)[13] = (*buffer)[14] = 0;
}

void RendererGLES::prepareRendering() {}

void RendererGLES::postRendering() {}

// Returns false when the scene went only into the depth buffer and was queued for its colour pass,
// and true when the queue has been drained and the scene itself has not been drawn here.
bool RendererGLES::preRenderScene(const Scene& scene) {
    if ((scene->param & SceneDesc::PARAM_DEPTH_FIRST) != 0) {
        ensureGL();
        // With the colour mask closed the scene leaves nothing but its depth.
        gl->jglColorMask(false, false, false, false);
        enableState(STATE_POLYGON_OFFSET);
        // A positive offset pushes the stored depth slightly away from the viewer, so the colour
        // pass of the same geometry does not lose the depth test against itself.
        gl->jglPolygonOffset(0.1f, 10.0f);
        renderScene(scene);
        disableState(STATE_POLYGON_OFFSET);
        // The polygon offset values are no longer the material's.
        currentMaterial = -1;
        gl->jglColorMask(true, true, true, true);
        deferredScenes.push_back(scene);
        return false;
    }
    // Each scene is taken off the queue before it is drawn and so gets one colour pass; the last
    // one queued comes first.
    while (!deferredScenes.empty()) {
        Scene queued = deferredScenes.back();
        deferredScenes.pop_back();
        renderScene(queued);
    }
    return true;
}

// Draws the sky without fog and with a far plane eight times as distant (1000 becomes 8000), then
// puts far, camera position, projection and fog back as they were.
void RendererGLES::renderSkyGeometry(const Scene& sky, int32_t factor) {
    const bool fogWasOn = isStateEnabled(STATE_FOG);
    disableState(STATE_FOG);
    const int32_t keptFar = far;
    far = far << 3;
    // onCameraChanged rebuilds the projection only when this is set, so without it the larger far
    // would have no effect.
    projectionChanged = true;
    const Vec& at = camera->getPosition();
    Point3D::Local kept;
    kept->set(at);
    // at refers to the camera's own vector, so this moves the camera itself, hence the copy in
    // kept. A factor of 512 makes the sky follow at half the camera's distance from the origin.
    at->scale(factor);
    onCameraChanged();
    drawScene(sky);
    // Anything still queued must be drawn before the matrices go back.
    flush();
    far = keptFar;
    at->set(kept.get());
    // The projection must come back to the restored far plane too.
    projectionChanged = true;
    onCameraChanged();
    if (fogWasOn) {
        enableState(STATE_FOG);
    }
}

void RendererGLES::drawParticles(const Particles& system) {
    if (system == nullptr || !ensureGL()) {
        return;
    }
    // Kept for renderPointSprite, which looks up each sprite's row there.
    particleDefinitions = system->getParticleDefinitions();
    const bool in2D = staticsMade().mode == MODE_2D;
    if (in2D) {
        // Primitives queued earlier have to lie under the particles, so they are drawn first.
        imageRenderer->flush();
        lineRenderer->flush();
        rectRenderer->flush();
    }
    gl->jglPushMatrix();
    system->resetEnumeration();
    for (IntArray p = system->vlptr_enumerate(); p != nullptr; p = system->vlptr_enumerate()) {
        // Of the enumerated record, entries 0 to 4 are type, size, x, y and z, entry 5 is the
        // colour and entry 7 the blend value.
        renderPointSprite((*p)[0], (*p)[1], (*p)[2], (*p)[3], (*p)[4], (*p)[7], (*p)[5]);
    }
    // Types are row numbers of this system's own table. Emptying the batch here keeps sprites of
    // another system with the same type, but another texture, from joining it.
    particleRenderer->flush();
    if (in2D) {
        // The particle flush leaves its buffers bound and GL's colour white; the 2D batches need
        // client pointers and the 2D colour again.
        gl->jglBindBuffer(GL_ARRAY_BUFFER_NAME, 0);
        gl->jglBindBuffer(GL_ELEMENT_ARRAY_BUFFER_NAME, 0);
        gl->jglDepthMask(true);
        depthMask = true;
        restoreColor2D();
    }
    gl->jglPopMatrix();
}

// The sprite table comes from whichever system is drawn; a row outside it
// would be read past its end.
void RendererGLES::renderPointSprite(int32_t type, int32_t size, int32_t x, int32_t y, int32_t z,
                                     int32_t blend, int32_t argb) {
    const IntArray& defs = particleDefinitions;
    // The whole row of six ints must fit in the table; the 64-bit product keeps a huge type from
    // wrapping round into range.
    if (defs == nullptr || type < 0 || int64_t(type) * 6 + 5 >= defs->length) {
        if (refusedIds.insert((int64_t(1) << 40) ^ uint32_t(type)).second) {
            platform::Log::write("RendererGLES: renderPointSprite: sprite %d is not in the table",
                                 type);
        }
        return;
    }
    // The row's first int is the texture and its last the material: type 2 reads ints 12 and 17.
    // The blend value goes to a parameter the batch does not use.
    particleRenderer->renderPointSprite(type, (*defs)[6 * type], size, x, y, z,
                                        (*defs)[6 * type + 5], blend, argb);
}

// Lines queue without flushing the other batches; outside 2D mode the line
// arrays are client-side, so no array buffer may stay bound.
void RendererGLES::drawLine(const Vec& from, const Vec& to, int32_t argb) {
    if (!ensureGL()) {
        return;
    }
    if (staticsMade().mode != MODE_2D) {
        gl->jglBindBuffer(GL_ARRAY_BUFFER_NAME, 0);
    }
    lineRenderer->render2D(from->x, from->y, from->z, to->x, to->y, to->z,
                           adjustTransparency(argb));
}

// Neither annotation class has instances; the branches stay for the day one
// is made.
void RendererGLES::annotateObject(int32_t objectId, const JavaPtr<java::lang::Object>& note) {
    JavaPtr<Mesh> mesh = getMesh(objectId);
    if (mesh == nullptr || note == nullptr) {
        return;
    }
    if (note->castAsTypeID(Motif::getClassTypeID()) != nullptr) {
        mesh->addMotif(note);
    } else if (note->castAsTypeID(DetailMapper::getClassTypeID()) != nullptr) {
        mesh->setDetailMapper(this, note);
    }
}

// Key 0 swaps in another material table, and other keys are ignored. The current material is
// forgotten because the same number may mean something else in the new table.
void RendererGLES::setRendererProperty(int32_t key, int32_t value) {
    if (key != 0) {
        return;
    }
    materials = RM::getInts(value);
    materialCount = RM::getHeight(value);
    currentMaterial = -1;
}

// ---- 2D colour and primitives -----------------------------------------------------

void RendererGLES::setColor2D(int32_t argb) {
    color2D = argb;
    // The shift is unsigned, since an alpha of 0x80 or more makes argb negative: 0x80FF0000 gives
    // 128 / 255, about 0.5.
    color2DAlpha = float(uint32_t(argb) >> 24) / 255.0f;
    color2DRed = float((argb >> 16) & 0xFF) / 255.0f;
    color2DGreen = float((argb >> 8) & 0xFF) / 255.0f;
    color2DBlue = float(argb & 0xFF) / 255.0f;
    restoreColor2D();
}

// Sets an overall opacity, 0 to 255, that multiplies the colour's own alpha. It reaches GL's
// current colour here, and rectangles and lines through adjustTransparency.
void RendererGLES::setAlpha2D(int32_t a) {
    alpha2D = float(a) / 255.0f;
    restoreColor2D();
}

void RendererGLES::restoreColor2D() {
    // Outside 2D the values are only kept; begin2D comes back here to apply them.
    if (staticsMade().mode != MODE_2D || gl == nullptr) {
        return;
    }
    // What is queued was issued under the old colour, so it is drawn before the colour changes.
    imageRenderer->flush();
    rectRenderer->flush();
    lineRenderer->flush();
    gl->jglColor4f(color2DRed, color2DGreen, color2DBlue, color2DAlpha * alpha2D);
}

// Folds the overall opacity into a packed colour, for primitives that carry their colour in the
// vertices. The shift divides by 256, so full on full gives 255 * 255 >> 8 = 254.
int32_t RendererGLES::adjustTransparency(int32_t argb) {
    const int32_t alpha = (int32_t(alpha2D * 255.0f) * int32_t(uint32_t(argb) >> 24)) >> 8;
    return (argb & 0x00FFFFFF) | (alpha << 24);
}

void RendererGLES::renderImage(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h,
                               int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH) {
    if (!ensureGL()) {
        return;
    }
    // Lines and rectangles queued earlier must end up under this image; images themselves keep
    // collecting.
    lineRenderer->flush();
    rectRenderer->flush();
    imageRenderer->render2D(image, x, y, w, h, srcX, srcY, srcW, srcH);
}

// Images queued earlier go out first, so that the rectangle covers them.
void RendererGLES::fillRect2D(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb) {
    if (!ensureGL()) {
        return;
    }
    imageRenderer->flush();
    rectRenderer->render2D(x, y, w, h, adjustTransparency(argb));
}

// ---- accessors ----------------------------------------------------------------------

JavaPtr<JArray<int32_t>> RendererGLES::getMaterials() {
    return materials;
}

RendererGLES::GL11Ref RendererGLES::getGL() {
    return gl;
}

int32_t RendererGLES::getMode() {
    return staticsMade().mode;
}

// Answers the resource number recorded for the unit, not a GL texture name.
int32_t RendererGLES::getCurrentTexture(int32_t unit) {
    return boundTextures[unitIndex(unit)];
}

// Names come from a counter instead of glGenBuffers; GL ES 1.1 creates a buffer when an unused
// name is first bound. Whatever needs a buffer must take its name here, or two users could share
// one.
int32_t RendererGLES::getNextBuffer() {
    return ++bufferCounter;
}

void RendererGLES::genBuffers(int32_t n, const JavaPtr<JArray<int32_t>>& array, int32_t offset) {
    for (int32_t i = 0; i < n; ++i) {
        (*array)[offset + i] = getNextBuffer();
    }
}

void RendererGLES::checkGLErrors() {}

void RendererGLES::checkEGLErrors() {}

// Splits a colour into r, g, b, a floats; a scale of FM::ONE maps 255 to 1.0 and half of that maps
// it to 0.5. The returned array is shared with setLight, so its content lasts only until the next
// use of either.
RendererGLES::FloatArray RendererGLES::toColorComponents(int32_t argb, int32_t scale) {
    const float k = float(scale) / float(255 << FM::FIX);
    (*colorComponents)[0] = float((argb >> 16) & 0xFF) * k;
    (*colorComponents)[1] = float((argb >> 8) & 0xFF) * k;
    (*colorComponents)[2] = float(argb & 0xFF) * k;
    (*colorComponents)[3] = float(uint32_t(argb) >> 24) * k;
    return colorComponents;
}

// ---- the state cache -----------------------------------------------------------------

void RendererGLES::enableState(int32_t id) {
    setState(id, true);
}

void RendererGLES::disableState(int32_t id) {
    setState(id, false);
}

// Answers from the cached flag in the row's third int, without asking GL; an id without a row
// counts as off.
bool RendererGLES::isStateEnabled(int32_t id) {
    return hasStateRow(id) && (*glStates)[id * STATE_INTS + 2] != 0;
}

// Without its state table (a bundle without it) the renderer switches no
// GL state rather than read past it.
bool RendererGLES::hasStateRow(int32_t id) {
    return glStates != nullptr && id >= 0 && (id + 1) * STATE_INTS <= glStates->length;
}

// Walks the rows until one no longer fits in the table. Kind 0 is a plain capability and kind 1 a
// client array; setState leaves rows of other kinds alone.
void RendererGLES::refuseUnknownStateKinds() {
    for (int32_t id = 0; hasStateRow(id); ++id) {
        const int32_t kind = (*glStates)[id * STATE_INTS + 1];
        if (kind == 0 || kind == 1) {
            continue;
        }
        platform::Log::write(
            "renderer: GL-state table %d row %d: unknown kind %d (0 or 1 expected); refused",
            static_cast<int>(GL_STATE_TABLE), static_cast<int>(id), static_cast<int>(kind));
        char why[64];
        std::snprintf(why, sizeof why, "GL-state row %d has the unknown kind %d",
                      static_cast<int>(id), static_cast<int>(kind));
        RM::refuseOwnFile(GL_STATE_TABLE, why);
    }
}

void RendererGLES::setState(int32_t id, bool on) {
    if (!hasStateRow(id)) {
        return;
    }
    const int32_t row = id * STATE_INTS;
    // A switch already in the wanted position costs no GL call. The flags the table arrives with
    // must therefore match GL's state at start, or a needed first switch would be skipped.
    if (((*glStates)[row + 2] != 0) == on) {
        return;
    }
    const int32_t kind = (*glStates)[row + 1];
    if (kind != 0 && kind != 1) {
        return;  // refused when the table was taken: GL and the cache stay as they are
    }
    // GL is brought up before the switch, since a state can be asked for before the first frame.
    ensureGL();
    const int32_t cap = (*glStates)[row];
    if (kind == 0) {
        on ? gl->jglEnable(cap) : gl->jglDisable(cap);
    } else {
        on ? gl->jglEnableClientState(cap) : gl->jglDisableClientState(cap);
    }
    (*glStates)[row + 2] = on ? 1 : 0;
}

// Selects the unit for texture calls and for coordinate arrays together, so the two selections
// cannot drift apart.
void RendererGLES::setActiveTexture(int32_t unit) {
    if (unit == activeTexture) {
        return;
    }
    ensureGL();
    gl->jglActiveTexture(unit);
    gl->jglClientActiveTexture(unit);
    activeTexture = unit;
}

// Caches two flags for each unit: kind 0 is texturing and kind 1 the coordinate array, so unit 1
// with kind 1 is entry 3. GL keeps these per unit, so the unit is made active before the switch.
// kind must be 0 or 1.
void RendererGLES::setTextureState(int32_t unit, int32_t kind, bool on) {
    int32_t& entry = textureStates[unitIndex(unit) * 2 + kind];
    if ((entry != 0) == on) {
        return;
    }
    setActiveTexture(unit);
    if (kind == 0) {
        on ? gl->jglEnable(GL_TEXTURE_2D) : gl->jglDisable(GL_TEXTURE_2D);
    } else {
        on ? gl->jglEnableClientState(GL_TEXTURE_COORD_ARRAY)
           : gl->jglDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    entry = on ? 1 : 0;
}

// Turns on the arrays named in the mask and the others off; an array left on would be read through
// a pointer set for an earlier mesh.
void RendererGLES::updateClientStates(int32_t mask) {
    setState(STATE_VERTEX_ARRAY, (mask & STREAM_POSITIONS) != 0);
    setState(STATE_NORMAL_ARRAY, (mask & STREAM_NORMALS) != 0);
    setTextureState(GL_TEXTURE1, 1, (mask & STREAM_UV1) != 0);
    setTextureState(GL_TEXTURE0, 1, (mask & STREAM_UV0) != 0);
    setState(STATE_COLOR_ARRAY, (mask & STREAM_COLORS) != 0);
}

// A texture column > 0 binds that resource; 0 and -2 enable the unit and keep
// what is bound; other negatives turn the unit off. The environment mode is
// set with the unit active, so each unit gets its own.
void RendererGLES::bindUnit(int32_t unit, int32_t texture, int32_t wrap, int32_t envMode,
                            int32_t streamBit) {
    const bool enabled = texture == -2 || texture >= 0;
    // An enabled unit needs texture coordinates, so its stream joins the mask that callers use to
    // set their pointers.
    if (enabled) {
        streamMask |= streamBit;
    }
    setTextureState(unit, 0, enabled);
    if (texture > 0) {
        vlptr_bindTexture(texture, wrap, unit);
    }
    int32_t& mode = texEnvModes[unitIndex(unit)];
    // The mode is cached for each unit and compared even when the unit is off.
    if (mode != envMode) {
        setActiveTexture(unit);
        gl->jglTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, envMode);
        mode = envMode;
    }
}

// Makes material m current and returns the mask of vertex streams it needs, or -1 for a number
// outside the table. Repeating the current material costs nothing, which is right only as long as
// nobody has changed its states in between.
int32_t RendererGLES::bindMaterial(int32_t m) {
    if (m < 0 || m >= materialCount) {
        logRefused("bindMaterial", "material", m);
        return -1;
    }
    if (m == currentMaterial) {
        return streamMask;
    }
    ensureGL();
    // One row of the table; shade model, depth function, blend factors and environment modes are
    // stored as GL's own constants and passed on as they are.
    const int32_t* r = &(*materials)[m * MATERIAL_INTS];
    streamMask = STREAM_POSITIONS;
    gl->jglShadeModel(r[0]);
    setState(STATE_MATERIAL, r[2] != 0);
    gl->jglDepthFunc(r[4]);
    // Compared with the cached mask, which clearDepthBuffer also relies on to restore GL.
    if ((r[3] != 0) != depthMask) {
        depthMask = r[3] != 0;
        gl->jglDepthMask(depthMask);
    }
    setState(STATE_BLEND, r[5] != 0);
    // The blend factors have no effect while blending is off, so they are set only when it is on.
    if (r[5] != 0) {
        gl->jglBlendFunc(r[6], r[7]);
    }
    // Column 9 is both the switch and the offset's factor; column 10 holds the units.
    setState(STATE_POLYGON_OFFSET, r[9] != 0);
    if (r[9] != 0) {
        gl->jglPolygonOffset(float(r[9]), float(r[10]));
    }
    setState(STATE_LIGHTING, r[1] != 0);
    // GL lighting needs a normal at each vertex, so lit materials ask for that stream.
    if (r[1] != 0) {
        streamMask |= STREAM_NORMALS;
    }
    // Unit 1 comes before unit 0, so when both need changes unit 0 is the one left active.
    bindUnit(GL_TEXTURE1, r[12], r[14], r[16], STREAM_UV1);
    bindUnit(GL_TEXTURE0, r[11], r[13], r[15], STREAM_UV0);
    if (r[17] != 0) {
        streamMask |= STREAM_COLORS;
    }
    updateClientStates(streamMask);
    // Recorded only now, when every state of the row has been set.
    currentMaterial = m;
    return streamMask;
}

// Column 11 or 12 above 0 names a texture; 0 only enables the unit.
void RendererGLES::loadTextures(int32_t level) {
    if (level < 0) {
        return;
    }
    for (int32_t m = 0; m < materialCount; ++m) {
        const int32_t* r = &(*materials)[m * MATERIAL_INTS];
        // Column 18 is the material's load level: a call with 2 takes the rows that have 2 or
        // more.
        if (r[18] < level) {
            continue;
        }
        if (r[11] > 0) {
            // Binding serves here to get the texture created and cached. Textures meant for unit 1
            // also go through unit 0, whose record stays correct.
            vlptr_bindTexture(r[11], r[13], GL_TEXTURE0);
        }
        if (r[12] > 0) {
            vlptr_bindTexture(r[12], r[14], GL_TEXTURE0);
        }
    }
}

// ---- the texture cache -----------------------------------------------------------------

RendererGLES::TextureRef RendererGLES::vlptr_getTextureInfo(int32_t resource) {
    return textureCache->get(resource);
}

RendererGLES::TextureRef RendererGLES::vlptr_bindTexture(int32_t resource, int32_t wrap,
                                                         int32_t unit) {
    const int32_t u = unitIndex(unit);
    // The unit already holds this resource, so GL is not called. wrap matters only when the
    // texture is created: a later bind with another value does not change it.
    if (boundTextures[u] == resource) {
        return boundTextureInfos[u];
    }
    if (resource < 0) {
        return nullptr;
    }
    TextureRef info = vlptr_getTextureInfo(resource);
    if (info != nullptr) {
        // glBindTexture acts on the active unit, so the unit is selected first; vlptr_cacheTexture
        // does the same on the other path.
        setActiveTexture(unit);
        gl->jglBindTexture(GL_TEXTURE_2D, info->glName);
    } else {
        info = vlptr_cacheTexture(resource, wrap, unit);
    }
    boundTextures[u] = resource;
    boundTextureInfos[u] = info;
    return info;
}

// Makes sure the texture exists without meaning to draw with it. Creating one binds it on unit 1.
RendererGLES::TextureRef RendererGLES::vlptr_defineTexture(int32_t resource, int32_t wrap) {
    if (resource < 0) {
        return nullptr;
    }
    if (TextureRef info = vlptr_getTextureInfo(resource)) {
        return info;
    }
    TextureRef info = vlptr_cacheTexture(resource, wrap, GL_TEXTURE1);
    // GL now holds the new texture on unit 1, so the record is cleared; otherwise a later bind of
    // the old resource would be skipped as already done.
    boundTextures[1] = -1;
    boundTextureInfos[1] = nullptr;
    return info;
}

RendererGLES::TextureRef RendererGLES::vlptr_cacheTexture(int32_t resource, int32_t wrap,
                                                          int32_t unit) {
    ensureGL();
    JavaPtr<JArray<int32_t>> names(new JArray<int32_t>(1));
    gl->jglGenTextures(1, names, 0);
    RM::load(resource);
    TextureRef info = jnew<TextureInfo>();
    info->glName = (*names)[0];
    // Cached before its pixels are read, so a refused resource keeps its entry and is neither
    // loaded nor logged again at each bind.
    textureCache->put(resource, info);
    setActiveTexture(unit);
    // The uploads and parameters below apply to the bound texture, so the bind has to come first.
    gl->jglBindTexture(GL_TEXTURE_2D, info->glName);
    bool mipmapped = false;
    switch (RM::getType(resource)) {
        case TEXTURE_PLAIN:
        case TEXTURE_565:
            mipmapped = loadOGLTexture(resource, info, false);
            break;
        case TEXTURE_PALETTED:
            mipmapped = loadOGLTexture(resource, info, true);
            break;
        case TEXTURE_PVR:
            mipmapped = loadPVRTexture(resource, info);
            break;
        default:
            break;
    }
    // GL has taken its own copy of the pixels, so the resource can go.
    RM::unload(resource);
    gl->jglTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // GL treats a texture with a mipmap filter but missing levels as incomplete, so that filter is
    // chosen only when the loader reports a chain.
    gl->jglTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                         mipmapped ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
    // GL repeats textures by default, so any other wrap value leaves it repeating.
    if (wrap == WRAP_CLAMP) {
        gl->jglTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        gl->jglTexParameterx(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    }
    return info;
}

namespace {

// Eight 16-bit fields open the resource, read one by one in loadOGLTexture; the pixel data starts
// right after them.
constexpr int32_t TEXTURE_HEADER = 16;
constexpr int32_t PVRTC_RGB_4BPP = 0x8C00;
constexpr int32_t PVRTC_RGB_2BPP = 0x8C01;
constexpr int32_t PVRTC_RGBA_4BPP = 0x8C02;
constexpr int32_t PVRTC_RGBA_2BPP = 0x8C03;
constexpr int32_t S3TC_DXT1_RGB = 0x83F0;
constexpr int32_t S3TC_DXT5_RGBA = 0x83F3;
constexpr int32_t PALETTE4_RGB8 = 0x8B90;
constexpr int32_t PALETTE4_RGB5_A1 = 0x8B94;
constexpr int32_t PALETTE8_RGB5_A1 = 0x8B99;

void refuseTexture(int32_t resource, const char* why) {
    platform::Log::write("RendererGLES: texture %d refused: %s", resource, why);
}

// Keeps the sign, so a size with its top bit set comes out negative and fails the checks for
// positive values.
int32_t signed16(const RM::Bytes& b, int32_t at) {
    return int16_t(RM::getShortFromBytes(b, at));
}

// GL constants can lie above 0x7FFF: 0x8B90 would come out negative if read as signed.
int32_t unsigned16(const RM::Bytes& b, int32_t at) {
    return RM::getShortFromBytes(b, at) & 0xFFFF;
}

// Levels a w x h chain has down to 1 x 1.
int32_t chainLength(int32_t w, int32_t h) {
    int32_t levels = 1;
    // Each side halves but stops at 1, so 8 x 2 goes through 4 x 1 and 2 x 1 to 1 x 1 and counts 4
    // levels.
    while (w > 1 || h > 1) {
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
        ++levels;
    }
    return levels;
}

// Bytes a paletted block of the OES formats needs: the palette, then each
// level's indices (4 or 8 bits a texel, rows packed); -1 for another format.
int64_t palettedBytes(int32_t format, int32_t w, int32_t h, int32_t levels) {
    if (format < PALETTE4_RGB8 || format > PALETTE8_RGB5_A1) {
        return -1;
    }
    static constexpr int32_t ENTRY_BYTES[] = {3, 4, 2, 2, 2};
    const bool four = format <= PALETTE4_RGB5_A1;
    // The five entry sizes repeat in the same order for the 8-bit formats, hence the remainder.
    const int32_t entry = ENTRY_BYTES[(format - PALETTE4_RGB8) % 5];
    int64_t bytes = int64_t(four ? 16 : 256) * entry;
    for (int32_t k = 0; k < levels; ++k) {
        // Rounds up to whole bytes, so a 1 x 1 level of 4 bits takes one. PALETTE4_RGB8 at 4 x 4
        // with 2 levels needs 48 + 8 + 2 = 58 bytes.
        bytes += (int64_t(w) * h * (four ? 4 : 8) + 7) / 8;
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
    }
    return bytes;
}

// The PVRTC format a PVR file goes to GL with, 0 when the file is refused
// (logged). The loader's rule: bit count 4 means 4 bpp, any other count
// 2 bpp; the alpha mask picks RGBA or RGB. A file without the P, V, R, ! tag
// goes to GL under that format unchanged, as the binding passes it on. In a
// tagged file a PVRTC pixel type names its own bit depth: a header whose
// pixel type and bit count disagree would reach GL in the wrong format and
// every level would be refused, so only that header is refused here. An
// uncompressed pixel type is uploaded by the binding from the type itself:
// any PVRTC format routes the file there.
int32_t pvrFormatOf(int32_t resource, const PVRTextureHeader& file, const RM::Bytes& bytes) {
    // A bit count of 16 also ends up as 2 bpp here; for an uncompressed file that does no harm,
    // since its format only routes it to the binding.
    const int32_t bitsPerPixel = file.bitCount == 4 ? 4 : 2;
    const bool alpha = file.alphaMask != 0;
    const int32_t format = bitsPerPixel == 4 ? (alpha ? PVRTC_RGBA_4BPP : PVRTC_RGB_4BPP)
                                             : (alpha ? PVRTC_RGBA_2BPP : PVRTC_RGB_2BPP);
    CompressedTextureUpload::PvrHeader header;
    if (!CompressedTextureUpload::readPvrHeader(reinterpret_cast<const uint8_t*>(&(*bytes)[0]),
                                                bytes->length, header) ||
        header.bitsPerPixel == 0) {
        return format;
    }
    if (header.bitsPerPixel != bitsPerPixel) {
        platform::Log::write(
            "RendererGLES: texture %d refused: PVR pixel type 0x%x is %d bpp, its bit count %d "
            "says %d",
            resource, unsigned(header.pixelType), header.bitsPerPixel, header.bitCount,
            bitsPerPixel);
        return 0;
    }
    return format;
}

}  // namespace

// Checks header and data length completely before it writes info or uploads, so a refused resource
// leaves info as it was made. Returns whether more than one level went up.
bool RendererGLES::loadOGLTexture(int32_t resource, const TextureRef& info, bool paletted) {
    RM::Bytes bytes = RM::getOGLTexture(resource);
    if (bytes == nullptr || bytes->length < TEXTURE_HEADER) {
        refuseTexture(resource, bytes == nullptr ? "missing" : "shorter than its header");
        return false;
    }
    const int32_t imageWidth = signed16(bytes, 0);
    const int32_t imageHeight = signed16(bytes, 2);
    const int32_t textureWidth = signed16(bytes, 4);
    const int32_t textureHeight = signed16(bytes, 6);
    const int32_t levels = signed16(bytes, 8);
    const int32_t format = unsigned16(bytes, 10);
    const int32_t type = unsigned16(bytes, 12);
    const int32_t bytesPerPixel = signed16(bytes, 14);
    if (imageWidth <= 0 || imageHeight <= 0 || textureWidth <= 0 || textureHeight <= 0) {
        refuseTexture(resource, "size");
        return false;
    }
    // More levels than the chain down to 1 x 1 can have would mean a damaged header.
    if (levels < 1 || levels > chainLength(textureWidth, textureHeight)) {
        refuseTexture(resource, "level count");
        return false;
    }
    const int64_t available = bytes->length - TEXTURE_HEADER;
    int64_t needed = 0;
    if (paletted) {
        needed = palettedBytes(format, textureWidth, textureHeight, levels);
    } else if (bytesPerPixel > 0) {
        // Adds up the levels as they will be uploaded: 4 x 2 at 2 bytes a pixel with 2 levels
        // needs 16 + 4 = 20 bytes. The 64-bit sum cannot wrap below the available size.
        for (int32_t k = 0, w = textureWidth, h = textureHeight; k < levels; ++k) {
            needed += int64_t(bytesPerPixel) * w * h;
            w = std::max(1, w >> 1);
            h = std::max(1, h >> 1);
        }
    } else {
        needed = -1;
    }
    if (needed < 0 || needed > available) {
        refuseTexture(resource, "pixel data");
        return false;
    }
    info->width = imageWidth;
    info->height = imageHeight;
    // The image may fill only part of the texture, so the scale uses the texture's size: pixel 48
    // of a texture 64 wide maps to 0.75.
    info->uScale = 1.0f / float(textureWidth);
    info->vScale = 1.0f / float(textureHeight);
    JavaPtr<java::nio::ByteBuffer> buffer = java::nio::ByteBuffer::wrap(bytes);
    if (paletted) {
        buffer->position(TEXTURE_HEADER);
        // The paletted formats take all levels in one call, their count given as a level of zero
        // or below: 3 levels are passed as -2.
        gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 1 - levels, format, textureWidth, textureHeight,
                                    0, buffer->remaining(), buffer);
        return levels > 1;
    }
    int32_t offset = TEXTURE_HEADER;
    for (int32_t k = 0, w = textureWidth, h = textureHeight; k < levels; ++k) {
        buffer->position(offset);
        gl->jglTexImage2D(GL_TEXTURE_2D, k, format, w, h, 0, format, type, buffer);
        // Advances by the level just uploaded, so it must come before w and h are halved.
        offset += bytesPerPixel * h * w;
        w = std::max(1, w >> 1);
        h = std::max(1, h >> 1);
    }
    return levels > 1;
}

bool RendererGLES::loadPVRTexture(int32_t resource, const TextureRef& info) {
    RM::Bytes bytes = RM::getBytes(resource, TEXTURE_PVR);
    if (bytes == nullptr || bytes->length < PVRTextureHeader::SIZE) {
        refuseTexture(resource, bytes == nullptr ? "missing" : "PVR file under 52 bytes");
        return false;
    }
    JavaPtr<PVRTextureHeader> header = jnew<PVRTextureHeader>(bytes);
    // The limit of 0x8000 a side keeps absurd sizes from a damaged header away from GL.
    if (header->width <= 0 || header->height <= 0 || header->width > 0x8000 ||
        header->height > 0x8000) {
        refuseTexture(resource, "PVR size");
        return false;
    }
    const int32_t format = pvrFormatOf(resource, *header, bytes);
    if (format == 0) {
        return false;
    }
    info->uScale = 1.0f / float(header->width);
    info->vScale = 1.0f / float(header->height);
    // The size to draw comes from the resource's own record, while the scales above use the size
    // in the file, so the two may differ.
    info->width = RM::getWidth(resource);
    info->height = RM::getHeight(resource);
    JavaPtr<java::nio::ByteBuffer> buffer = java::nio::ByteBuffer::wrap(bytes);
    buffer->rewind();
    // The file goes in whole, header included, because the binding reads the header itself;
    // loadOGLTexture skips its header instead.
    gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, format, header->width, header->height, 0,
                                buffer->remaining(), buffer);
    // The binding walks the file's levels until its data runs out; only a
    // chain that reached 1 x 1 may take a mipmapped filter (GL draws an
    // incomplete chain untextured), whatever the header's mip count says.
    return CompressedTextureUpload::lastResult().reachedOneByOne();
}

bool RendererGLES::loadDDSTexture(int32_t resource, const TextureRef& info) {
    constexpr int32_t DDS_HEADER = 128;
    RM::Bytes bytes = RM::getBytes(resource, TEXTURE_PVR);
    if (bytes == nullptr || bytes->length < DDS_HEADER) {
        refuseTexture(resource, bytes == nullptr ? "missing" : "DDS file under 128 bytes");
        return false;
    }
    // DDS fields are little-endian and getIntFromBytes reads big-endian, hence the swap, as in
    // PVRTextureHeader::readInt.
    const int32_t height = RM::swapIntEndianess(RM::getIntFromBytes(bytes, 12));
    const int32_t width = RM::swapIntEndianess(RM::getIntFromBytes(bytes, 16));
    // Unsigned: a count beyond the chain is ended at 1 x 1 by the binding.
    const uint32_t levels = uint32_t(RM::swapIntEndianess(RM::getIntFromBytes(bytes, 28)));
    if (width <= 0 || height <= 0) {
        refuseTexture(resource, "DDS size");
        return false;
    }
    info->uScale = 1.0f / float(width);
    info->vScale = 1.0f / float(height);
    info->width = RM::getWidth(resource);
    info->height = RM::getHeight(resource);
    // A count of 0 stands for one level. The byte is the lowest of the little-endian field and is
    // changed in the array itself, so the binding reads 1 there.
    if (levels == 0) {
        (*bytes)[28] = 1;
    }
    // The four-character code is compared without the swap, so its letters stand in reading order;
    // every code other than the one tested is taken for DXT5.
    const int32_t format =
        RM::getIntFromBytes(bytes, 84) == 0x44585431 ? S3TC_DXT1_RGB : S3TC_DXT5_RGBA;
    JavaPtr<java::nio::ByteBuffer> buffer = java::nio::ByteBuffer::wrap(bytes);
    buffer->rewind();
    gl->jglCompressedTexImage2D(GL_TEXTURE_2D, 0, format, width, height, 0, buffer->remaining(),
                                buffer);
    // As for PVR: mipmapped only when the uploaded chain reached 1 x 1.
    return CompressedTextureUpload::lastResult().reachedOneByOne();
}

// ---- texture matrices -----------------------------------------------------------------

void RendererGLES::applyDefaultUVScale(int32_t unit) {
    setActiveTexture(unit);
    // Unit 0 carries the mesh coordinates stored as 16-bit integers, so 32767 becomes 1.0; unit 1
    // keeps its coordinates unscaled.
    const float s = unit == GL_TEXTURE0 ? MESH_UV_SCALE : 1.0f;
    gl->jglMatrixMode(GL_TEXTURE);
    gl->jglLoadIdentity();
    gl->jglScalef(s, s, s);
    // The other matrix calls in this renderer count on the modelview being the current one, so it
    // is selected again at the end.
    gl->jglMatrixMode(GL_MODELVIEW);
}

void RendererGLES::applyDefaultUVScale2D() {
    setActiveTexture(GL_TEXTURE0);
    gl->jglMatrixMode(GL_TEXTURE);
    // 2D coordinates are already fractions of the texture, so the mesh scale has to go.
    gl->jglLoadIdentity();
    gl->jglMatrixMode(GL_MODELVIEW);
}

// Replaces the unit's texture matrix by a division by scale, which must not be 0: with 4, a
// coordinate of 2 becomes 0.5. The old matrix waits on GL's stack until resetUVTransform is called
// for the same unit.
void RendererGLES::applyUVInvScale(int32_t unit, float scale) {
    setActiveTexture(unit);
    gl->jglMatrixMode(GL_TEXTURE);
    gl->jglPushMatrix();
    gl->jglLoadIdentity();
    gl->jglScalef(1.0f / scale, 1.0f / scale, 1.0f / scale);
    gl->jglMatrixMode(GL_MODELVIEW);
}

// Undoes one applyUVInvScale on this unit; a call without a matching one would pop a matrix that
// was not pushed here.
void RendererGLES::resetUVTransform(int32_t unit) {
    setActiveTexture(unit);
    gl->jglMatrixMode(GL_TEXTURE);
    gl->jglPopMatrix();
    gl->jglMatrixMode(GL_MODELVIEW);
}

// ---- lights ---------------------------------------------------------------------------

int32_t RendererGLES::allocate(std::array<int32_t, 2 * LIGHT_SLOTS>& slots, int32_t table,
                               int32_t row) {
    // Takes the lowest free slot, a pair of table and row; a negative table marks it free, and -1
    // is returned when none is left.
    for (int32_t i = 0; i < LIGHT_SLOTS; ++i) {
        if (slots[2 * i] < 0) {
            slots[2 * i] = table;
            slots[2 * i + 1] = row;
            return i;
        }
    }
    return -1;
}

// Clearing the table number is enough to free the slot; the old row stays behind and is
// overwritten at the next use.
void RendererGLES::deallocate(std::array<int32_t, 2 * LIGHT_SLOTS>& slots, int32_t index) {
    slots[2 * index] = -1;
}

// Returns a handle for disableLight: 0 and up for a GL light, -2 and down for a soft light (slot 0
// is -2, slot 3 is -5), and -1 when the type is neither 1 nor 2 or the slots are used up.
int32_t RendererGLES::setLight(int32_t table, int32_t row) {
    const int32_t type = RM::getValue(table, row, 0);
    if (type == 2) {
        const int32_t n = allocate(softLights, table, row);
        return n < 0 ? -1 : -2 - n;
    }
    if (type != 1) {
        return -1;
    }
    const int32_t n = allocate(glLights, table, row);
    if (n < 0) {
        return -1;
    }
    ensureGL();
    const int32_t light = GL_LIGHT0 + n;
    gl->jglEnable(light);
    // Reads three FM numbers from neighbouring columns into the shared array, so each result must
    // reach GL before the next call overwrites it.
    auto components = [&](int32_t first, float w) {
        for (int32_t i = 0; i < 3; ++i) {
            (*colorComponents)[i] = float(RM::getValue(table, row, first + i)) * UNFIX;
        }
        (*colorComponents)[3] = w;
        return colorComponents;
    };
    // A fourth component of 0 makes the light directional. GL transforms it by the modelview
    // matrix current at this call, so the moment of the call matters.
    gl->jglLightfv(light, GL_POSITION, components(10, 0.0f), 0);
    gl->jglLightfv(light, GL_AMBIENT, components(1, 1.0f), 0);
    gl->jglLightfv(light, GL_DIFFUSE, components(4, 1.0f), 0);
    return n;
}

// Handles setLight never gave are ignored.
void RendererGLES::disableLight(int32_t handle) {
    if (handle >= 0 && handle < LIGHT_SLOTS) {
        deallocate(glLights, handle);
        ensureGL();
        gl->jglDisable(GL_LIGHT0 + handle);
    } else if (handle <= -2 && handle > -2 - LIGHT_SLOTS) {
        // Reverses setLight's numbering: handle -5 is slot 3. Soft lights have no GL light to
        // switch off.
        deallocate(softLights, -2 - handle);
    } else if (handle != -1) {
        logRefused("disableLight", "handle", handle);
    }
}

}  // namespace render3d::opengles

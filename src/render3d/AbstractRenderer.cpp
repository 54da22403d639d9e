/*
 * Keeps the part of a 3D renderer that does not depend on the back end: a table of scenes, a
 * camera, a background and the walk over a frame. Drawing itself goes to hooks whose bodies here
 * do nothing or return a default. Scenes built from resource tables or by hand enter the table
 * through appendScene and are known by their index until clearScenes. A frame runs begin,
 * renderScenes, end; begin advances the counter that renderScenes compares with a scene's
 * lastFrame. VELMinvokeconstructor must run first, since it makes the scene table and the camera.
 */
#include "render3d/AbstractRenderer.h"

#include <cstdio>

#include "StaticHolder.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "platform/Log.h"
#include "render3d/collisiondetection/CD3.h"

namespace render3d {

using core::Matrix33;
using core::Point3D;
using core::RM;
using core::math::FM;

namespace {

// Scratch objects shared by the debug shapes, so that drawing a line allocates nothing. Each use
// overwrites the last one: a value put here does not survive a call to another debug shape.
struct Statics {
    JavaPtr<Point3D> line0, line1, objPos;
    JavaPtr<Matrix33> objRot;
};
StaticHolder<Statics> statics;

// Makes the scratch objects on first use, so the accessors below work even when the static set-up
// has not run yet.
Statics& staticsMade() {
    if (!statics.exists()) {
        AbstractRenderer::AbstractRenderer_globalStaticCreate();
    }
    return statics.get();
}

// Reports a call that is dropped because of a bad argument. Callers log and carry on, so a wrong
// id costs one missing effect and does not stop the frame.
void logIgnored(const char* op, const char* what, int32_t value) {
    platform::Log::write("AbstractRenderer: %s ignored: %s %d", op, what, value);
}

}  // namespace

// May be called repeatedly: once the holder is filled, a further call returns at once and the
// existing objects stay in place.
void AbstractRenderer::AbstractRenderer_globalStaticCreate() {
    if (statics.exists()) {
        return;
    }
    Statics& s = statics.create();
    s.line0 = jnew<Point3D>();
    s.line1 = jnew<Point3D>();
    s.objPos = jnew<Point3D>();
    s.objRot = jnew<Matrix33>();
}

const AbstractRenderer::Vec& AbstractRenderer::sLine0() {
    return staticsMade().line0;
}

const AbstractRenderer::Vec& AbstractRenderer::sLine1() {
    return staticsMade().line1;
}

const AbstractRenderer::Vec& AbstractRenderer::sObjPos() {
    return staticsMade().objPos;
}

const AbstractRenderer::Mat& AbstractRenderer::sObjRot() {
    return staticsMade().objRot;
}

// The result is a bare void pointer, so the caller must cast it back to exactly the type it asked
// for.
void* AbstractRenderer::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == IRenderer::getClassTypeID()) {
        // The cast matters: the IRenderer base may lie at another address than the object itself,
        // and a void pointer can no longer be adjusted afterwards.
        return static_cast<IRenderer*>(this);
    }
    return java::lang::Object::castAsTypeID(id);
}

// Second step of construction. Until it has run there is no scene table for appendScene and no
// camera for the set-up calls. It returns the object so that the call can be chained to the
// allocation.
AbstractRenderer* AbstractRenderer::VELMinvokeconstructor() {
    scenes = Scenes(new JArray<Scene>(SCENE_TABLE_SIZE));
    camera = jnew<VCamera>();
    near = DEFAULT_NEAR;
    far = DEFAULT_FAR;
    // The camera starts without a field of view or clip distances; the first
    // setViewport would divide by the field of view and every frustum test
    // would fail, so both get their defaults here.
    fov = DEFAULT_FOV;
    camera->setFOV(fov);
    camera->setNearFar(near, far);
    return this;
}

// ---- primitives of the back end -------------------------------------------

void AbstractRenderer::clearColorBuffer(int32_t) {}

void AbstractRenderer::onCameraChanged() {}

void AbstractRenderer::drawObject(int32_t, int32_t, const Mat&, const Vec&, const Vec&, int32_t) {}

void AbstractRenderer::drawTriangleBuffer(const JavaPtr<AbstractTriangleBuffer>&) {}

void AbstractRenderer::clearDepthBuffer() {}

void AbstractRenderer::fillColorBuffer() {}

void AbstractRenderer::prepareRendering() {}

void AbstractRenderer::postRendering() {}

// Returning false makes renderScenes skip the drawing of this scene, but postRenderScene and the
// scene's flush still run.
bool AbstractRenderer::preRenderScene(const Scene&) {
    return true;
}

void AbstractRenderer::postRenderScene(const Scene&) {}

void AbstractRenderer::drawSceneGraph(const Scene&) {}

void AbstractRenderer::discardTexture(int32_t) {}

void AbstractRenderer::begin2D(const Graphics&) {}

void AbstractRenderer::end2D() {}

void AbstractRenderer::setObjectColor(int32_t, int32_t) {}

// The base has no lights, so it answers -1 in place of a light number.
int32_t AbstractRenderer::setLight(int32_t, int32_t) {
    return -1;
}

void AbstractRenderer::disableLight(int32_t) {}

void AbstractRenderer::annotateObject(int32_t, const JavaPtr<java::lang::Object>&) {}

void AbstractRenderer::setRendererProperty(int32_t, int32_t) {}

AbstractRenderer::Graphics AbstractRenderer::getGraphics(const Graphics& g) {
    return g;
}

// ---- the scene table --------------------------------------------------------

int32_t AbstractRenderer::getNumScenes() {
    return sceneCount;
}

// Both conditions are needed: a null system can be registered, and its scene is then walked as an
// ordinary empty one.
bool AbstractRenderer::isParticleScene(int32_t scene) {
    return scene == particleScene && particleSystem != nullptr;
}

AbstractRenderer::Particles AbstractRenderer::getParticleSystem() {
    return particleSystem;
}

// The returned id is the scene's index, which is also its place in the drawing order. Ids count up
// from 0 and are reused after clearScenes, so one kept across that call may name a different
// scene.
int32_t AbstractRenderer::appendScene(const Scene& scene) {
    // A full table doubles instead of refusing the scene. The message is written at the first
    // growth alone, since a leak would otherwise flood the log; clearScenes resets neither the
    // size nor this flag.
    if (sceneCount == scenes->length) {
        if (!sceneTableGrown) {
            platform::Log::write(
                "AbstractRenderer: more than %d scenes without clearScenes; are scenes "
                "leaking?",
                SCENE_TABLE_SIZE);
            sceneTableGrown = true;
        }
        scenes->resize(scenes->length * 2);
    }
    (*scenes)[sceneCount] = scene;
    return sceneCount++;
}

// Gives null, after logging, for an id outside 0 to sceneCount - 1. The callers need only test for
// null and return.
AbstractRenderer::Scene AbstractRenderer::getSceneDesc(int32_t scene) {
    if (scene < 0 || scene >= sceneCount) {
        logIgnored("scene lookup", "scene id", scene);
        return nullptr;
    }
    return (*scenes)[scene];
}

bool AbstractRenderer::slotInRange(const Scene& s, int32_t slot, const char* op) {
    // objectCount alone is no proof that a slot exists: a triangle buffer scene counts its buffers
    // there and gets no object array from addTriangleBufferScene. The array and its length are
    // therefore checked as well.
    if (slot < 0 || slot >= s->objectCount || s->objects == nullptr || slot >= s->objects->length) {
        logIgnored(op, "object slot", slot);
        return false;
    }
    return true;
}

// Shared lookup for calls that change an existing object. Null covers a bad scene, a bad slot and
// an empty slot, each already logged. setObject does not use it, because filling an empty slot is
// its job.
AbstractRenderer::SceneObjectRef AbstractRenderer::objectAt(int32_t scene, int32_t slot,
                                                            const char* op) {
    Scene s = getSceneDesc(scene);
    if (s == nullptr || !slotInRange(s, slot, op)) {
        return nullptr;
    }
    SceneObjectRef object = (*s->objects)[slot];
    if (object == nullptr) {
        logIgnored(op, "empty slot", slot);
    }
    return object;
}

// Builds a scene without entering it in the table, which lets setBackground own a sky scene that
// has no id. The current lodHint is copied in, so a later change of the hint does not reach it.
AbstractRenderer::Scene AbstractRenderer::createSceneDesc(int32_t table, int32_t type,
                                                          int32_t param) {
    Scene s = jnew<SceneDesc>();
    s->type = type;
    s->param = param;
    s->lod = lodHint;
    // A negative table gives a scene with no object array; drawScene and the slot checks both cope
    // with that.
    if (table < 0) {
        return s;
    }
    int32_t rows = RM::getHeight(table);
    s->objectCount = rows;
    if (rows <= 0) {
        s->objectCount = 0;
        return s;
    }
    // One object is made per table row, so slot i of the scene corresponds to row i of the table.
    s->objects = SceneDesc::Objects(new JArray<SceneObjectRef>(rows));
    for (int32_t i = 0; i < rows; ++i) {
        SceneObjectRef object = jnew<SceneObject>();
        object->init(table, i, type);
        (*s->objects)[i] = object;
    }
    return s;
}

void AbstractRenderer::addStaticScene(int32_t table, int32_t type, int32_t param) {
    appendScene(createSceneDesc(table, type, param));
}

int32_t AbstractRenderer::addDynamicScene(int32_t table, int32_t type, int32_t param) {
    return appendScene(createSceneDesc(table, type, param));
}

// Builds the scene as addDynamicScene does, then attaches animation data to those objects whose id
// is found in the animation table.
int32_t AbstractRenderer::addAnimatedScene(int32_t table, int32_t animationTable, int32_t type,
                                           int32_t param) {
    Scene s = createSceneDesc(table, type, param);
    for (int32_t i = 0; i < s->objectCount; ++i) {
        const SceneObjectRef& object = (*s->objects)[i];
        if (object == nullptr) {
            continue;
        }
        // The link serves as the row of the animation table; a negative one means this object has
        // no animation and stays as it is. For link 4, the object gets columns 1, 2 and 3 of row
        // 4.
        int32_t link = RM::getLink(animationTable, 0, object->objectId);
        if (link < 0) {
            continue;
        }
        object->animation = IntArray(new JArray<int32_t>(3));
        for (int32_t k = 0; k < 3; ++k) {
            (*object->animation)[k] = RM::getValue(animationTable, link, 1 + k);
        }
    }
    return appendScene(s);
}

// The slots start out null and are filled by setObject. Until then drawScene logs and skips each
// visible empty slot.
int32_t AbstractRenderer::createScene(int32_t count, int32_t type, int32_t param) {
    if (count < 0) {
        logIgnored("createScene", "negative object count", count);
        count = 0;
    }
    Scene s = jnew<SceneDesc>();
    s->objectCount = count;
    s->type = type;
    s->param = param;
    s->lod = lodHint;
    s->objects = SceneDesc::Objects(new JArray<SceneObjectRef>(count));
    return appendScene(s);
}

int32_t AbstractRenderer::addTriangleBufferScene(const TriangleBuffers& buffers) {
    Scene s = jnew<SceneDesc>();
    s->triangleBuffers = buffers;
    // The buffer count goes into objectCount, which drawSceneTriangleBuffers uses as its bound. A
    // null array gives 0 and a scene that draws nothing.
    s->objectCount = buffers == nullptr ? 0 : buffers->length;
    s->type = SceneDesc::TYPE_TRIANGLE_BUFFERS;
    s->param = 0;
    s->lod = 0;
    return appendScene(s);
}

// An empty scene holds the particles' place in the drawing order, so they are drawn after the
// scenes added before this call. A second call moves the system to a new place and leaves the
// earlier scene empty in the table.
void AbstractRenderer::addParticleSystem(const Particles& system) {
    particleScene = createScene(0, 0, 0);
    particleSystem = system;
}

// Nulls each used entry so that the table no longer holds on to the scenes, but keeps the table
// itself for the next set.
void AbstractRenderer::clearScenes() {
    while (sceneCount > 0) {
        --sceneCount;
        (*scenes)[sceneCount] = nullptr;
    }
    particleSystem = nullptr;
    particleScene = -1;
    skyScene = nullptr;
    // The counter may restart only because the scenes are dropped with it: one kept with a
    // lastFrame of 500 would not be drawn again until the counter had passed 500.
    frame = 0;
    // Forgetting the background makes the next setBackground read its row again, even if it names
    // the same one, and so rebuild the sky scene dropped above.
    backgroundTable = -1;
    backgroundRow = -1;
}

// ---- objects of scenes ------------------------------------------------------

void AbstractRenderer::setObject(int32_t scene, int32_t slot, int32_t objectId) {
    Scene s = getSceneDesc(scene);
    if (s == nullptr || !slotInRange(s, slot, "setObject")) {
        return;
    }
    SceneObjectRef& object = (*s->objects)[slot];
    // The slot is held by reference, so the new object lands in the array itself. An existing
    // object is reused and changes its id only through its own setObject.
    if (object == nullptr) {
        object = jnew<SceneObject>();
    }
    object->setObject(objectId);
}

void AbstractRenderer::setObjectTransform(int32_t scene, int32_t slot, const Mat& orientation,
                                          const Vec& position) {
    SceneObjectRef object = objectAt(scene, slot, "setObjectTransform");
    if (object != nullptr) {
        object->setTransform(orientation, position);
    }
}

void AbstractRenderer::setObjectScale(int32_t scene, int32_t slot, const Vec& scale) {
    SceneObjectRef object = objectAt(scene, slot, "setObjectScale");
    if (object != nullptr) {
        object->setScale(scale);
    }
}

void AbstractRenderer::setObjectVisibility(int32_t scene, int32_t slot, bool visible) {
    Scene s = getSceneDesc(scene);
    if (s == nullptr || !slotInRange(s, slot, "setObjectVisibility")) {
        return;
    }
    // The bitfield is made at the first change, with all objects visible, so that hiding one
    // leaves the others as they were.
    if (s->visibility == nullptr) {
        s->visibility = RM::createBitfield(s->objectCount, true);
    }
    // Each word holds 32 slots. Slot 37 is in word 1 (37 >> 5) at bit 5 (37 & 31).
    int32_t& word = (*s->visibility)[slot >> 5];
    int32_t bit = 1 << (slot & 31);
    word = visible ? (word | bit) : (word & ~bit);
}

void AbstractRenderer::setObjectColor(int32_t scene, int32_t slot, int32_t color) {
    SceneObjectRef object = objectAt(scene, slot, "setObjectColor");
    if (object != nullptr) {
        object->color = color;
    }
}

void AbstractRenderer::setRenderState(int32_t scene, int32_t slot, int32_t table, int32_t row) {
    Scene s = getSceneDesc(scene);
    if (s == nullptr || !slotInRange(s, slot, "setRenderState")) {
        return;
    }
    // The array appears with the first override. Its other entries must be -1, the value drawScene
    // passes when there is no array; a zero would count as a real state word.
    if (s->renderStates == nullptr) {
        s->renderStates = IntArray(new JArray<int32_t>(s->objectCount));
        for (int32_t i = 0; i < s->objectCount; ++i) {
            (*s->renderStates)[i] = -1;
        }
    }
    (*s->renderStates)[slot] = createRenderStateFlags(table, row);
}

// Records the table and row for the scene as a whole; the words of single objects set by
// setRenderState are not touched.
void AbstractRenderer::setRenderStates(int32_t scene, int32_t table, int32_t row) {
    Scene s = getSceneDesc(scene);
    if (s != nullptr) {
        s->renderStateTable = table;
        s->renderStateRow = row;
    }
}

void AbstractRenderer::setSceneVisibility(int32_t scene, bool visible) {
    Scene s = getSceneDesc(scene);
    if (s != nullptr) {
        s->hidden = !visible;
    }
}

// Writes the colour into the objects present now. An object that setObject creates later does not
// get it.
void AbstractRenderer::setSceneColor(int32_t scene, int32_t color) {
    Scene s = getSceneDesc(scene);
    if (s == nullptr || s->objects == nullptr) {
        return;
    }
    for (int32_t i = 0; i < s->objectCount && i < s->objects->length; ++i) {
        if ((*s->objects)[i] != nullptr) {
            (*s->objects)[i]->color = color;
        }
    }
}

// Sets the value copied into scenes made by createSceneDesc and createScene from now on; the
// overload below changes a scene that already exists.
void AbstractRenderer::setLODHint(int32_t lod) {
    lodHint = lod;
}

void AbstractRenderer::setLODHint(int32_t scene, int32_t lod) {
    Scene s = getSceneDesc(scene);
    if (s != nullptr) {
        s->lod = lod;
    }
}

// ---- render-state words -----------------------------------------------------

int32_t AbstractRenderer::createRenderStateFlags(int32_t table, int32_t row) {
    if (table < 0 || row < 0) {
        return -1;
    }
    return (RM::getValue(table, row, 1) & 0xFF) | ((RM::getValue(table, row, 2) & 0xFF00) << 8);
}

int32_t AbstractRenderer::extractRenderState(int32_t word) {
    return word;
}

// Undoes the shift of createRenderStateFlags: 0x120005 gives 0x1200, the bits as they stood in
// column 2. Test for -1 beforehand, since it would yield 0xFF00 here and not a marker.
int32_t AbstractRenderer::extractLightingState(int32_t word) {
    return (word >> 8) & 0xFF00;
}

int32_t AbstractRenderer::extractBlendState(int32_t word) {
    return word & 0xFF;
}

// ---- set-up and camera ------------------------------------------------------

void AbstractRenderer::init(int32_t table) {
    objectTable = table;
    // This goes to a static of AbstractSceneObject, so the definitions are shared between
    // renderers and the last init decides.
    AbstractSceneObject::setObjectDefinitions(table);
}

void AbstractRenderer::shutDown() {
    graphics = nullptr;
}

// The camera gets the size alone, with its clip starting at 0, 0; the offset x, y is kept here for
// getLeft and getTop and the back end. The camera must have its field of view by now.
void AbstractRenderer::setViewport(int32_t x, int32_t y, int32_t width, int32_t height) {
    viewportX = x;
    viewportY = y;
    viewportWidth = width;
    viewportHeight = height;
    camera->setupView(width, height);
    camera->setClip(0, 0, width, height);
    projectionChanged = true;
    onCameraChanged();
}

void AbstractRenderer::setNearFar(int32_t newNear, int32_t newFar) {
    near = newNear;
    far = newFar;
    camera->setNearFar(newNear, newFar);
    // Marks the projection as out of date; setFOV does the same. Moving the camera leaves this
    // flag alone and calls onCameraChanged instead.
    projectionChanged = true;
}

void AbstractRenderer::setFOV(int32_t newFov) {
    fov = newFov;
    camera->setFOV(newFov);
    projectionChanged = true;
}

void AbstractRenderer::setFog(int32_t color) {
    fogColor = color;
}

void AbstractRenderer::setCamera(const Vec& position, const Vec& target) {
    camera->lookAt(position, target);
    onCameraChanged();
}

void AbstractRenderer::setCamera(const Vec& position, const Mat& orientation) {
    camera->setPosition(position);
    camera->setOrientation(orientation);
    onCameraChanged();
}

void AbstractRenderer::getCameraPosition(const Vec& out) {
    out->set(camera->getPosition());
}

void AbstractRenderer::getCameraTarget(const Vec& out) {
    out->set(camera->getTarget());
}

void AbstractRenderer::getCameraOrientation(const Mat& out) {
    out->set(camera->getRotation());
}

int32_t AbstractRenderer::getLeft() {
    return viewportX;
}

int32_t AbstractRenderer::getTop() {
    return viewportY;
}

int32_t AbstractRenderer::getWidth() {
    return viewportWidth;
}

int32_t AbstractRenderer::getHeight() {
    return viewportHeight;
}

// The centre is in world coordinates, hence the identity rotation and zero position. A negative
// result from the camera means outside, the same sign that testFrustum looks at.
bool AbstractRenderer::isInFrustum(const Vec& center, int32_t radiusSquared) {
    return camera->sphereInFrustum(center, radiusSquared, Matrix33::IDENTITY(), Point3D::ZERO()) >=
           0;
}

void AbstractRenderer::projectVertex(const Vec& in, const Vec& out) {
    // Resets the camera's object transform, which may still be that of another object, so that the
    // input is taken as a world position.
    camera->transformToObjectSpace(Point3D::ZERO(), Matrix33::IDENTITY());
    camera->projectVertex(in, out);
}

// ---- background -------------------------------------------------------------

void AbstractRenderer::setBackground(int32_t table, int32_t row) {
    // Setting the same row again costs nothing and keeps the sky scene, so this can be called each
    // frame. It also means that changed values in the row are not noticed.
    if (table == backgroundTable && row == backgroundRow) {
        return;
    }
    backgroundTable = table;
    backgroundRow = row;
    skyScene = nullptr;
    int32_t flags = RM::getValue(table, row, BG_FLAGS);
    if ((flags & BG_SKY) != 0) {
        skyScene = createSceneDesc(RM::getValue(table, row, BG_SKY_TABLE),
                                   SceneDesc::TYPE_ROTATIONS, SceneDesc::PARAM_FLUSH);
    }
    // Without the flag the previous image number stays behind, which does no harm to clear, as
    // that tests the flag before filling.
    if ((flags & BG_FILL_IMAGE) != 0) {
        backgroundImage = RM::getValue(table, row, BG_IMAGE);
    }
    clearColor = RM::getValue(table, row, BG_CLEAR_COLOR);
}

// Paints from back to front: colour, then image, then sky. A row may ask for several of them.
// begin calls this only when a background is set, as the row is read without a check.
void AbstractRenderer::clear() {
    int32_t flags = RM::getValue(backgroundTable, backgroundRow, BG_FLAGS);
    if ((flags & BG_CLEAR) != 0) {
        clearColorBuffer(clearColor);
    }
    if ((flags & BG_FILL_IMAGE) != 0) {
        fillColorBuffer();
    }
    if ((flags & BG_SKY) != 0) {
        renderBackground();
    }
}

void AbstractRenderer::renderBackground() {
    if (skyScene != nullptr) {
        renderSkyGeometry(skyScene, RM::getValue(backgroundTable, backgroundRow, BG_SKY_FACTOR));
    }
}

// Draws the sky from a scaled camera position, so that it shifts less than the scenes do for a
// small factor. With factor 0 the camera stands at the origin and the sky does not shift at all.
void AbstractRenderer::renderSkyGeometry(const Scene& sky, int32_t factor) {
    // This is the camera's own point, not a copy: scaling it below moves the camera. Hence the
    // saved copy and the two onCameraChanged calls, one after the move and one after the return.
    const Vec& at = camera->getPosition();
    Point3D::Local kept;
    kept->set(at);
    at->scale(factor);
    onCameraChanged();
    drawScene(sky);
    // Objects still waiting in a batch must go out before the position is restored, or they would
    // be drawn from the real camera position.
    flush();
    at->set(kept.get());
    onCameraChanged();
}

// ---- the frame ----------------------------------------------------------------

void AbstractRenderer::begin(const Graphics& g, int32_t flags) {
    camera->beginScene();
    graphics = g;
    // Must come before the clearing, because the sky is drawn there and its objects choose their
    // id by this counter. It also lets each scene be drawn again.
    ++frame;
    drawnObjects = 0;
    if ((flags & BEGIN_CLEAR_COLOR) != 0) {
        if (backgroundTable < 0) {
            clearColorBuffer(g != nullptr ? g->getColor() : 0);
        } else {
            clear();
        }
    }
    // Depth is cleared after the background, so that depth values written by the sky cannot hide
    // the scenes.
    if ((flags & BEGIN_CLEAR_DEPTH) != 0) {
        clearDepthBuffer();
    }
}

// Closes what begin opened. With no graphics there is no target and the flush is left out, but the
// camera's endScene still has to match its beginScene.
void AbstractRenderer::end(int32_t) {
    if (graphics != nullptr) {
        flush();
    }
    camera->endScene();
}

// Walks the table in order of scene id. The particle scene takes a path of its own, which does not
// look at the hidden flag.
void AbstractRenderer::renderScenes() {
    prepareRendering();
    for (int32_t i = 0; i < getNumScenes(); ++i) {
        if (isParticleScene(i)) {
            drawParticles(particleSystem);
            (*scenes)[i]->lastFrame = frame;
            continue;
        }
        Scene s = (*scenes)[i];
        if (!s->hidden) {
            // A scene is drawn at most once per frame however often the walk
            // runs, but its flush is repeated.
            if (s->lastFrame < frame) {
                if (preRenderScene(s)) {
                    renderScene(s);
                }
            }
            postRenderScene(s);
            if ((s->param & SceneDesc::PARAM_FLUSH) != 0) {
                flush();
            }
        }
        // Hidden scenes are stamped too, so one made visible after this walk is first drawn in the
        // next frame.
        s->lastFrame = frame;
    }
    postRendering();
}

void AbstractRenderer::renderScene(const Scene& s) {
    switch (s->type) {
        case SceneDesc::TYPE_POSITIONS:
        case SceneDesc::TYPE_ROTATIONS:
            drawScene(s);
            break;
        case SceneDesc::TYPE_SCENE_GRAPH:
            drawSceneGraph(s);
            break;
        case SceneDesc::TYPE_TRIANGLE_BUFFERS:
            drawSceneTriangleBuffers(s);
            break;
        default:
            break;
    }
}

// Draws the visible objects in slot order. It looks at neither the hidden flag nor lastFrame;
// those belong to renderScenes, which is why the sky can be drawn through here directly.
void AbstractRenderer::drawScene(const Scene& s) {
    if (s->objects == nullptr) {
        return;
    }
    for (int32_t i = 0; i < s->objectCount && i < s->objects->length; ++i) {
        if (!s->isObjectVisible(i)) {
            continue;
        }
        const SceneObjectRef& object = (*s->objects)[i];
        if (object == nullptr) {
            logIgnored("drawScene", "empty slot", i);
            continue;
        }
        drawObject(object, s->renderStates != nullptr ? (*s->renderStates)[i] : -1);
    }
}

// Unpacks the object for the back end's drawObject. The frame number lets the object choose which
// id to show now, and a missing rotation counts as identity.
void AbstractRenderer::drawObject(const SceneObjectRef& object, int32_t renderState) {
    drawObject(object->getObject(frame), object->frustumHint,
               object->rotation != nullptr ? object->rotation : Matrix33::IDENTITY(),
               object->position, object->scale, renderState);
}

// Draws a single object outside any scene: no earlier frustum result is known, so all planes are
// to be tested, and -1 stands for no render state.
void AbstractRenderer::drawObject(int32_t objectId, const Mat& orientation, const Vec& position) {
    drawObject(objectId, HINT_ALL_PLANES, orientation, position, nullptr, -1);
}

void AbstractRenderer::drawObject(int32_t objectId, const Mat& orientation, const Vec& position,
                                  const Vec& scale) {
    drawObject(objectId, HINT_ALL_PLANES, orientation, position, scale, -1);
}

void AbstractRenderer::drawSceneTriangleBuffers(const Scene& s) {
    if (s->triangleBuffers == nullptr) {
        return;
    }
    for (int32_t i = 0; i < s->objectCount && i < s->triangleBuffers->length; ++i) {
        const JavaPtr<AbstractTriangleBuffer>& buffer = (*s->triangleBuffers)[i];
        if (buffer != nullptr && buffer->enabled) {
            drawTriangleBuffer(buffer);
        }
    }
}

// Tells whether an object should be drawn, by its distance for its size and then by the view. An
// object without a bounding centre cannot be judged and passes.
bool AbstractRenderer::testFrustum(const SceneObjectRef& object, int32_t lod) {
    if (object->boundCentre == nullptr) {
        return true;
    }
    if (lod > 0) {
        // Without a radius there is no size to weigh the distance against.
        if (object->boundRadiusSq <= 0) {
            return true;
        }
        // Both values are squares, so this compares the squared ratio of distance to radius. At
        // distance 100 and radius 10 it is 10000 / 100 = 100: a lod of 99 rejects the object, a
        // lod of 100 keeps it.
        int32_t d = camera->getPosition()->distSquared(object->boundCentre) / object->boundRadiusSq;
        if (d > lod) {
            return false;
        }
    }
    signed char h =
        camera->sphereInFrustum(object->boundCentre, object->boundRadiusSq, object->frustumHint);
    // The result is stored as the hint for the next test of this object. A rejection by distance
    // returns earlier and leaves the old hint.
    object->frustumHint = h;
    // Bit 7 is the sign of the signed char, so this is true for a result of 0 or more.
    return (h & 0x80) == 0;
}

// Finds the object whose bounding sphere the ray meets and whose centre is nearest to the origin.
// The answer is as coarse as the spheres: hit receives the centre, not the point of contact, and
// is left unchanged when -1 is returned. Visibility plays no part.
int32_t AbstractRenderer::pick(int32_t scene, const Vec& origin, const Vec& direction,
                               const Vec& hit) {
    Scene s = getSceneDesc(scene);
    if (s == nullptr || s->objects == nullptr) {
        return -1;
    }
    int32_t best = -1;
    int32_t bestDistance = 0x7FFFFFFF;
    for (int32_t i = 0; i < s->objectCount && i < s->objects->length; ++i) {
        const SceneObjectRef& object = (*s->objects)[i];
        if (object == nullptr) {
            logIgnored("pick", "empty slot", i);
            continue;
        }
        const Vec& c = object->boundCentre;
        // Without bounds an object cannot be picked, although testFrustum lets it through.
        if (c == nullptr) {
            continue;
        }
        if (collisiondetection::CD3::testRaySphere(origin, direction, c, object->boundRadiusSq)) {
            int32_t d = origin->distSquared(c);
            // The strict comparison keeps the lower slot on a tie. With hits at squared distances
            // 900, 400 and 400, the second is returned.
            if (d < bestDistance) {
                best = i;
                bestDistance = d;
                if (hit != nullptr) {
                    hit->set(c);
                }
            }
        }
    }
    return best;
}

// ---- debug shapes -------------------------------------------------------------

void AbstractRenderer::drawTripod(const Mat& rotation, const Vec& position, int32_t length) {
    camera->transformToObjectSpace(Point3D::ZERO(), Matrix33::IDENTITY());
    const Vec* axes[3] = {&Point3D::X(), &Point3D::Y(), &Point3D::Z()};
    const int32_t colours[3] = {RED, GREEN, BLUE};
    for (int32_t k = 0; k < 3; ++k) {
        sLine0()->set(position);
        sLine1()->set(*axes[k]);
        sLine1()->scale(length);
        // The axis is turned while it still starts at the origin; adding the position first would
        // swing the whole line around the world origin.
        rotation->transform(sLine1());
        sLine1()->add(position);
        drawLine(sLine0(), sLine1(), colours[k]);
    }
}

// Approximates a circle by chords, turning the end point by one step each time. The caller must
// set from and to to the same start point, relative to the centre; both are overwritten. They must
// not be the shared line points, which are refilled for each chord.
void AbstractRenderer::drawCircle(const Vec& centre, int32_t segments, int32_t color,
                                  const Mat& step, const Vec& from, const Vec& to) {
    for (int32_t i = 0; i < segments; ++i) {
        step->transform(to);
        sLine0()->set(centre);
        sLine0()->add(from);
        sLine1()->set(centre);
        sLine1()->add(to);
        drawLine(sLine0(), sLine1(), color);
        from->set(to);
    }
}

void AbstractRenderer::drawSphere(const Vec& center, int32_t radius, int32_t segments,
                                  int32_t color) {
    // Guards the division below; a negative count would draw nothing anyway.
    if (segments <= 0) {
        logIgnored("drawSphere", "segments", segments);
        return;
    }
    // The division drops its remainder, so the last chord can end slightly short of the start.
    int32_t angle = 2 * FM::PI / segments;
    const Mat& rot = sObjRot();
    Point3D::Local from;
    Point3D::Local to;
    // One circle about each axis, starting on the next axis round.
    const Vec* starts[3] = {&Point3D::Z(), &Point3D::X(), &Point3D::Y()};
    const int32_t colours[3] = {RED, GREEN, BLUE};
    for (int32_t k = 0; k < 3; ++k) {
        if (k == 0) {
            rot->setRotationX(angle);
        } else if (k == 1) {
            rot->setRotationY(angle);
        } else {
            rot->setRotationZ(angle);
        }
        // The start lies at right angles to the rotation axis. A point on the axis itself would
        // not move, and the circle would shrink to a dot.
        from->set(*starts[k]);
        from->scale(radius);
        to->set(from.get());
        // Colour 0 selects red, green and blue by axis, so 0 cannot be used as a colour of its
        // own.
        drawCircle(center, segments, color != 0 ? color : colours[k], rot, from, to);
    }
}

void AbstractRenderer::drawAABB(const Vec& centre, const Vec& halfSize, int32_t color) {
    camera->transformToObjectSpace(Point3D::ZERO(), Matrix33::IDENTITY());
    // Corner k has bit 0 for +x, bit 1 for +y, bit 2 for +z; an edge joins
    // two corners that differ in one bit.
    for (int32_t k = 0; k < 8; ++k) {
        for (int32_t axis = 0; axis < 3; ++axis) {
            int32_t other = k | (1 << axis);
            // Corner k already lies on the positive side of this axis, so the edge is drawn from
            // its partner. That leaves 12 of the 24 pairs, each edge once: k = 1 skips axis 0 and
            // joins corner 3 on axis 1.
            if (other == k) {
                continue;
            }
            int32_t ends[2] = {k, other};
            const Vec* points[2] = {&sLine0(), &sLine1()};
            for (int32_t e = 0; e < 2; ++e) {
                // Turns the corner number into a position. Corner 5 has bits 0 and 2 set, which
                // gives +x, -y, +z from the centre.
                int32_t c = ends[e];
                (*points[e])
                    ->set(centre->x + ((c & 1) != 0 ? halfSize->x : -halfSize->x),
                          centre->y + ((c & 2) != 0 ? halfSize->y : -halfSize->y),
                          centre->z + ((c & 4) != 0 ? halfSize->z : -halfSize->z));
            }
            drawLine(sLine0(), sLine1(), color);
        }
    }
}

}  // namespace render3d

// render3d::AbstractRenderer: everything of the renderer that does not touch
// the graphics library: viewport, near / far, field of view, fog colour, the
// camera, the scene table with its scene objects, the background, the particle
// scene, the frame counter, the scene walk, picking, projection and the debug
// shapes. A back end (the OpenGL ES renderer) supplies the drawing primitives
// left empty here: clears, object and triangle-buffer drawing, lines,
// particles, flush and 2D mode. Distances are FM render units (1024 = 1.0),
// the viewport pixels, colours ARGB. Scene ids are dense from 0; the table
// starts at SCENE_TABLE_SIZE entries and grows (with a log line) beyond it.
// Calls with scene ids or object slots outside the table, or on empty slots,
// are logged and ignored. Game loop thread only; nothing locks.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "java/lang/Object.h"
#include "render3d/AbstractTriangleBuffer.h"
#include "render3d/IParticleSystem3D.h"
#include "render3d/IRenderer.h"
#include "render3d/SceneDesc.h"
#include "render3d/SceneObject.h"
#include "render3d/VCamera.h"

namespace render3d {

class AbstractRenderer : public java::lang::Object, public virtual IRenderer {
  public:
    using IRenderer::Graphics;
    using IRenderer::Mat;
    using IRenderer::Particles;
    using IRenderer::TriangleBuffers;
    using IRenderer::Vec;
    using Scene = JavaPtr<SceneDesc>;
    using SceneObjectRef = JavaPtr<SceneObject>;
    using Scenes = JavaPtr<JArray<Scene>>;
    using IntArray = JavaPtr<JArray<int32_t>>;

    // Scenes the table holds before it has to grow; more than this between
    // two clearScenes calls means scenes are leaking.
    static constexpr int32_t SCENE_TABLE_SIZE = 64;
    static constexpr int32_t DEFAULT_NEAR = 64;    // 0.0625
    static constexpr int32_t DEFAULT_FAR = 65536;  // 64.0
    // About 60 degrees across the landscape width: until setFOV is called the
    // camera needs a field of view, or setting up the view would divide by 0.
    static constexpr int32_t DEFAULT_FOV = 1182;
    // Background table columns and flags.
    static constexpr int32_t BG_FLAGS = 0;
    static constexpr int32_t BG_CLEAR_COLOR = 1;
    static constexpr int32_t BG_IMAGE = 2;
    static constexpr int32_t BG_SKY_TABLE = 3;
    static constexpr int32_t BG_SKY_FACTOR = 4;
    static constexpr int32_t BG_CLEAR = 1;
    static constexpr int32_t BG_FILL_IMAGE = 2;
    static constexpr int32_t BG_SKY = 4;
    // begin flags.
    static constexpr int32_t BEGIN_CLEAR_COLOR = 1;
    static constexpr int32_t BEGIN_CLEAR_DEPTH = 2;
    // The frustum hint of objects drawn directly: all planes straddled.
    static constexpr int32_t HINT_ALL_PLANES = 0x3F;
    // Debug shape colours.
    static constexpr int32_t RED = static_cast<int32_t>(0xFFFF0000);
    static constexpr int32_t GREEN = static_cast<int32_t>(0xFF00FF00);
    static constexpr int32_t BLUE = static_cast<int32_t>(0xFF0000FF);

    VX_CLASS_ID("render3d.AbstractRenderer")
    void* castAsTypeID(int32_t id) override;

    AbstractRenderer() noexcept = default;
    // Makes the scene table and the camera; sets near, far and the default
    // field of view on the camera.
    AbstractRenderer* VELMinvokeconstructor();

    // Primitives of the back end; empty here.
    virtual void clearColorBuffer(int32_t color);
    virtual void onCameraChanged();
    // objectId's mesh with frustum hint, rotation (never null), position,
    // scale (null: none) and render-state word (-1: none).
    virtual void drawObject(int32_t objectId, int32_t frustumHint, const Mat& rotation,
                            const Vec& position, const Vec& scale, int32_t renderState);
    virtual void drawTriangleBuffer(const JavaPtr<AbstractTriangleBuffer>& buffer);
    virtual int32_t getNumScenes();
    virtual bool isParticleScene(int32_t scene);
    virtual Particles getParticleSystem();
    virtual void clearDepthBuffer();
    virtual void fillColorBuffer();
    Graphics getGraphics(const Graphics& g) override;
    int32_t addAnimatedScene(int32_t objectTable, int32_t animationTable, int32_t type,
                             int32_t param) override;
    // Whether a scene object must be drawn: no sphere, or near enough for
    // lod and not outside the frustum (its hint is updated).
    virtual bool testFrustum(const SceneObjectRef& object, int32_t lod);
    int32_t addDynamicScene(int32_t objectTable, int32_t type, int32_t param) override;
    void addStaticScene(int32_t objectTable, int32_t type, int32_t param) override;
    int32_t addTriangleBufferScene(const TriangleBuffers& buffers) override;
    void addParticleSystem(const Particles& system) override;
    void clearScenes() override;
    void getCameraPosition(const Vec& out) override;
    virtual void getCameraTarget(const Vec& out);
    void getCameraOrientation(const Mat& out) override;
    virtual void renderBackground();
    // Draws the sky with the camera position scaled by factor (FM).
    virtual void renderSkyGeometry(const Scene& sky, int32_t factor);
    void setBackground(int32_t table, int32_t row) override;
    void setObjectTransform(int32_t scene, int32_t slot, const Mat& orientation,
                            const Vec& position) override;
    void setObjectScale(int32_t scene, int32_t slot, const Vec& scale) override;
    void setSceneVisibility(int32_t scene, bool visible) override;
    void setLODHint(int32_t lod) override;
    void setLODHint(int32_t scene, int32_t lod) override;
    void setObjectVisibility(int32_t scene, int32_t slot, bool visible) override;
    void setRenderState(int32_t scene, int32_t object, int32_t table, int32_t row) override;
    void setRenderStates(int32_t scene, int32_t table, int32_t row) override;
    void setObject(int32_t scene, int32_t slot, int32_t objectId) override;
    // The scene, or null (logged) for an id outside the table.
    virtual Scene getSceneDesc(int32_t scene);
    int32_t createScene(int32_t count, int32_t type, int32_t param) override;
    void begin(const Graphics& g, int32_t flags) override;
    void end(int32_t flags) override;
    void shutDown() override;
    int32_t getHeight() override;
    int32_t getLeft() override;
    int32_t getTop() override;
    int32_t getWidth() override;
    void setCamera(const Vec& position, const Vec& target) override;
    void setCamera(const Vec& position, const Mat& orientation) override;
    void setFOV(int32_t newFov) override;
    void setNearFar(int32_t newNear, int32_t newFar) override;
    void setFog(int32_t color) override;
    void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) override;
    virtual void prepareRendering();
    virtual void postRendering();
    // False skips renderScene.
    virtual bool preRenderScene(const Scene& scene);
    virtual void postRenderScene(const Scene& scene);
    void renderScenes() override;
    virtual void renderScene(const Scene& scene);
    virtual void drawScene(const Scene& scene);
    virtual void drawObject(const SceneObjectRef& object, int32_t renderState);
    void drawObject(int32_t objectId, const Mat& orientation, const Vec& position) override;
    void drawObject(int32_t objectId, const Mat& orientation, const Vec& position,
                    const Vec& scale) override;
    void drawTripod(const Mat& rotation, const Vec& position, int32_t length) override;
    void init(int32_t table) override;
    void discardTexture(int32_t resource) override;
    void drawSphere(const Vec& center, int32_t radius, int32_t segments, int32_t color) override;
    virtual void drawAABB(const Vec& centre, const Vec& halfSize, int32_t color);
    // Column 1's low byte in bits 0-7, column 2's second byte in bits 16-23;
    // -1 for a negative table or row.
    virtual int32_t createRenderStateFlags(int32_t table, int32_t row);
    // The word as it is (nothing reads a part of it).
    virtual int32_t extractRenderState(int32_t word);
    virtual int32_t extractLightingState(int32_t word);
    virtual int32_t extractBlendState(int32_t word);
    void projectVertex(const Vec& in, const Vec& out) override;
    bool isInFrustum(const Vec& center, int32_t radiusSquared) override;
    int32_t pick(int32_t scene, const Vec& origin, const Vec& direction, const Vec& hit) override;
    void begin2D(const Graphics& g) override;
    void end2D() override;
    void setObjectColor(int32_t objectId, int32_t color) override;
    void setObjectColor(int32_t scene, int32_t slot, int32_t color) override;
    void setSceneColor(int32_t scene, int32_t color) override;
    int32_t setLight(int32_t table, int32_t row) override;
    void disableLight(int32_t light) override;
    void annotateObject(int32_t objectId, const JavaPtr<java::lang::Object>& note) override;
    void setRendererProperty(int32_t key, int32_t value) override;
    // The background row's clears, image and sky.
    virtual void clear();
    // A scene from a placement table (none for a negative table); not added.
    virtual Scene createSceneDesc(int32_t objectTable, int32_t type, int32_t param);
    virtual void drawSceneTriangleBuffers(const Scene& scene);
    virtual void drawSceneGraph(const Scene& scene);
    // segments lines around centre: to = step x to, line centre + from to
    // centre + to, from = to.
    virtual void drawCircle(const Vec& centre, int32_t segments, int32_t color, const Mat& step,
                            const Vec& from, const Vec& to);

    static void AbstractRenderer_globalStaticCreate();
    // Scratch objects of the debug shapes.
    static const Vec& sLine0();
    static const Vec& sLine1();
    static const Vec& sObjPos();
    static const Mat& sObjRot();

    // Objects drawn this frame (the back end counts).
    int32_t drawnObjects = 0;
    int32_t viewportX = 0;
    int32_t viewportY = 0;
    int32_t viewportWidth = 0;
    int32_t viewportHeight = 0;
    int32_t near = DEFAULT_NEAR;
    int32_t far = DEFAULT_FAR;
    int32_t fov = 0;
    int32_t frame = 0;
    Scenes scenes;
    int32_t sceneCount = 0;
    Scene skyScene;
    int32_t backgroundTable = -1;
    int32_t clearColor = 0;
    int32_t backgroundImage = -1;
    int32_t backgroundRow = 0;
    Graphics graphics;
    JavaPtr<VCamera> camera;
    int32_t objectTable = 0;
    // Sprite table of the particle system being drawn (the back end's).
    IntArray particleDefinitions;
    // -1: no fog.
    int32_t fogColor = 0;
    // Viewport, near / far or field of view changed since the back end last
    // built its projection.
    bool projectionChanged = false;
    int32_t particleScene = -1;
    Particles particleSystem;
    int32_t lodHint = 0;

  protected:
    // Appends a scene at id sceneCount, growing the table past its size.
    int32_t appendScene(const Scene& scene);
    // The object in slot of scene, or null (logged with op) when the id or
    // slot is out of range or the slot is empty.
    SceneObjectRef objectAt(int32_t scene, int32_t slot, const char* op);
    // Whether slot is a slot index of s (logged with op when not).
    static bool slotInRange(const Scene& s, int32_t slot, const char* op);

  private:
    bool sceneTableGrown = false;
};

}  // namespace render3d

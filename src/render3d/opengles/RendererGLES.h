// render3d::opengles::RendererGLES: the OpenGL ES 1.1 back end of the
// renderer, reached only through the GL11 and EGL binding. It owns GL
// bring-up (lazily, on the first call that needs GL), the frame (begin / end,
// with fog, the projection and the view), 2D mode (begin2D / end2D, pixel
// coordinates turned a quarter against the portrait GL view), the clears,
// depth-only scenes, the sky pass, and the state cache: GL capabilities
// (table 28, rows by id), texture units, depth mask, environment modes,
// materials (table 328, 19 ints a row) and five GL plus five slot-only lights.
// Every GL capability change goes through the cache, so GL is always as the
// cache believes it. World units stay FM units all the way into GL. One Mesh
// per object-table row (initObjects) draws the objects; the texture cache
// uploads a texture resource on its first bind and keeps one TextureInfo per
// resource id, with the resource bound on each unit recorded so that binding
// it again costs nothing. 2D images, rectangles and lines queue in their
// batch renderers (renderImage, fillRect2D, drawLine), flushed in a fixed
// order on a colour change and at end2D. Objects are drawn with their
// transform pushed on the modelview (scene objects also with their colour);
// an id without a mesh draws nothing and is logged once. Particles go through
// the particle batch, camera-facing in 3D, screen squares in 2D.
// Game loop thread only; nothing locks.
#pragma once

#include <array>
#include <cstdint>
#include <unordered_set>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "render3d/AbstractRenderer.h"
#include "render3d/opengles/ImageRenderer.h"
#include "render3d/opengles/LineRenderer.h"
#include "render3d/opengles/Mesh.h"
#include "render3d/opengles/ParticleRenderer.h"
#include "render3d/opengles/RectRenderer.h"
#include "render3d/opengles/TextureInfo.h"

namespace javax::microedition::khronos::egl {
class jEGL10;
class jEGLConfig;
class jEGLContext;
class jEGLDisplay;
class jEGLSurface;
}  // namespace javax::microedition::khronos::egl

namespace core::util {
class HashtableFast;
}  // namespace core::util

namespace javax::microedition::khronos::opengles {
class GL11;
}  // namespace javax::microedition::khronos::opengles

namespace render3d::opengles {

class RendererGLES : public AbstractRenderer {
  public:
    using GL11Ref = JavaPtr<javax::microedition::khronos::opengles::GL11>;
    using FloatArray = JavaPtr<JArray<float>>;

    // Resources read at construction.
    static constexpr int32_t GL_STATE_TABLE = 28;
    static constexpr int32_t MATERIAL_TABLE = 328;
    // Ints a row of each table.
    static constexpr int32_t STATE_INTS = 3;
    static constexpr int32_t MATERIAL_INTS = 19;
    // GL-state rows the renderer relies on.
    static constexpr int32_t STATE_LIGHTING = 0;
    static constexpr int32_t STATE_MATERIAL = 1;  // material column 2, on at begin
    static constexpr int32_t STATE_FOG = 2;
    static constexpr int32_t STATE_BLEND = 3;
    static constexpr int32_t STATE_FRAME = 4;  // on at every begin
    static constexpr int32_t STATE_POLYGON_OFFSET = 5;
    static constexpr int32_t STATE_VERTEX_ARRAY = 6;
    static constexpr int32_t STATE_NORMAL_ARRAY = 7;
    static constexpr int32_t STATE_COLOR_ARRAY = 8;
    // Stream mask bits.
    static constexpr int32_t STREAM_POSITIONS = 2;
    static constexpr int32_t STREAM_NORMALS = 4;
    static constexpr int32_t STREAM_UV0 = 8;
    static constexpr int32_t STREAM_UV1 = 16;
    static constexpr int32_t STREAM_COLORS = 32;
    // Modes (getMode).
    static constexpr int32_t MODE_NONE = 0;
    static constexpr int32_t MODE_2D = 1;
    static constexpr int32_t MODE_3D = 2;
    // Light slots of each kind.
    static constexpr int32_t LIGHT_SLOTS = 5;
    // begin's fog starts at this percentage of far.
    static constexpr int32_t FOG_START_PERCENT = 90;
    // The depth-only queue's first size; it grows beyond.
    static constexpr int32_t DEFERRED_SCENES = 32;
    // Texture cache capacity at start; it grows beyond.
    static constexpr int32_t TEXTURE_CACHE = 58;
    // Texture resource types.
    static constexpr int32_t TEXTURE_PLAIN = 18;
    static constexpr int32_t TEXTURE_565 = 19;
    static constexpr int32_t TEXTURE_PALETTED = 20;
    static constexpr int32_t TEXTURE_PVR = 21;
    // Wrap value that clamps both axes; others repeat.
    static constexpr int32_t WRAP_CLAMP = 3;
    using TextureRef = JavaPtr<TextureInfo>;

    VX_CLASS_ID("render3d.opengles.RendererGLES")
    void* castAsTypeID(int32_t id) override;

    RendererGLES() noexcept = default;
    ~RendererGLES() override;
    // Near 64, far 65536, black fog, tables 28 and 328, white 2D colour.
    RendererGLES* VELMinvokeconstructor();

    static void RendererGLES_globalStaticCreate();
    // The current mode of the renderer last begun (MODE_*).
    static int32_t mMode();
    // The EGL configuration list asked for.
    static const JavaPtr<JArray<int32_t>>& CONFIG();

    using AbstractRenderer::drawObject;

    // ---- IRenderer and AbstractRenderer ------------------------------------
    void init(int32_t objectTable) override;
    void reloadObject(int32_t table, int32_t row) override;
    void discardTexture(int32_t resource) override;
    void shutDown() override;
    Graphics getGraphics(const Graphics& g) override;
    void begin(const Graphics& g, int32_t flags) override;
    void begin2D(const Graphics& g) override;
    void end2D() override;
    void end(int32_t flags) override;
    void flush() override;
    void clearScenes() override;
    void clearColorBuffer(int32_t color) override;
    void clearDepthBuffer() override;
    void fillColorBuffer() override;
    void onCameraChanged() override;
    // Pushes the modelview, moves to position, turns by rotation (when not
    // the identity), scales by scale (FM factors, may be null) and draws the
    // row's mesh; an id without a mesh draws nothing.
    void drawObject(int32_t objectId, int32_t frustumHint, const Mat& rotation, const Vec& position,
                    const Vec& scale, int32_t renderState) override;
    // A scene object: its colour (unless it equals color2D, then GL keeps the
    // colour it holds), its rotation with the position in one matrix (or a
    // translation alone), its scale, its mesh; GL's colour is white after.
    void drawObject(const SceneObjectRef& object, int32_t renderState) override;
    void renderSkyGeometry(const Scene& sky, int32_t factor) override;
    void prepareRendering() override;
    void postRendering() override;
    bool preRenderScene(const Scene& scene) override;
    int32_t setLight(int32_t table, int32_t row) override;
    void disableLight(int32_t light) override;
    void annotateObject(int32_t objectId, const JavaPtr<java::lang::Object>& note) override;
    using AbstractRenderer::setObjectColor;
    // color: 0xAARRGGBB for the row's mesh, -1 for none; before initObjects
    // nothing happens.
    void setObjectColor(int32_t objectId, int32_t color) override;
    // 0 replaces the materials with table value; others are ignored.
    void setRendererProperty(int32_t key, int32_t value) override;
    // Every live particle of system through the particle batch, flushed at
    // the end. In 2D mode the 2D batches are flushed first, and depth writes
    // and the 2D colour are restored after.
    void drawParticles(const Particles& system) override;
    void drawLine(const Vec& from, const Vec& to, int32_t argb) override;

    // ---- own operations, in slot order -------------------------------------
    virtual JavaPtr<JArray<int32_t>> getMaterials();
    // The mesh of an object-table row, or null.
    virtual JavaPtr<Mesh> getMesh(int32_t objectId);
    virtual void setColor2D(int32_t argb);
    // a: 0..255.
    virtual void setAlpha2D(int32_t a);
    // Hands the 2D colour to GL; only in 2D mode.
    virtual void restoreColor2D();
    // argb with its alpha scaled by the 2D opacity.
    virtual int32_t adjustTransparency(int32_t argb);
    virtual GL11Ref getGL();
    virtual int32_t getMode();
    // Resource bound on unit (GL_TEXTURE0 or GL_TEXTURE1), -1 for none.
    virtual int32_t getCurrentTexture(int32_t unit);
    virtual int32_t getNextBuffer();
    // n names from the same counter into array[offset..].
    virtual void genBuffers(int32_t n, const JavaPtr<JArray<int32_t>>& array, int32_t offset);
    virtual void enableState(int32_t id);
    virtual void disableState(int32_t id);
    virtual bool isStateEnabled(int32_t id);
    virtual void setState(int32_t id, bool on);
    // kind 0: GL_TEXTURE_2D, 1: the texture-coordinate array.
    virtual void setTextureState(int32_t unit, int32_t kind, bool on);
    virtual void setActiveTexture(int32_t unit);
    // The stream mask the material needs; -1 (logged) for a row outside
    // the table.
    virtual int32_t bindMaterial(int32_t material);
    // Binds texture resource on unit (GL_TEXTURE0/1), uploading it on first
    // use; wrap 3 clamps. Null for a negative id.
    virtual TextureRef vlptr_bindTexture(int32_t resource, int32_t wrap, int32_t unit);
    // Uploads without keeping it bound (unit 1 then records nothing).
    virtual TextureRef vlptr_defineTexture(int32_t resource, int32_t wrap);
    // The cached info of resource, or null.
    virtual TextureRef vlptr_getTextureInfo(int32_t resource);
    virtual TextureRef vlptr_cacheTexture(int32_t resource, int32_t wrap, int32_t unit);
    // Each fills info from the resource and uploads into the bound texture;
    // true when the texture has more than one level (PVR and DDS: when the
    // binding uploaded every level down to 1 x 1). A refused resource
    // (logged) leaves info's sizes and scales 0 and uploads nothing.
    virtual bool loadOGLTexture(int32_t resource, const TextureRef& info, bool paletted);
    virtual bool loadPVRTexture(int32_t resource, const TextureRef& info);
    virtual bool loadDDSTexture(int32_t resource, const TextureRef& info);
    // Identity times 1/32767 on unit 0 (mesh coordinates), identity on unit 1.
    virtual void applyDefaultUVScale(int32_t unit);
    virtual void applyDefaultUVScale2D();
    virtual void applyUVInvScale(int32_t unit, float scale);
    virtual void resetUVTransform(int32_t unit);
    // The 2D image batch's entry: image, destination and source rectangles.
    virtual void renderImage(int32_t image, int32_t x, int32_t y, int32_t w, int32_t h,
                             int32_t srcX, int32_t srcY, int32_t srcW, int32_t srcH);
    virtual void fillRect2D(int32_t x, int32_t y, int32_t w, int32_t h, int32_t argb);
    // The scene object's transform and its mesh's shadow material.
    virtual void drawObjectShadow(const SceneObjectRef& object);
    virtual void checkGLErrors();
    virtual void checkEGLErrors();
    // Loads one mesh per object-table row (with the mesh class).
    virtual void initObjects(int32_t objectTable);
    virtual void updateClientStates(int32_t mask);
    // Preloads the textures of the materials whose column 18 >= level.
    virtual void loadTextures(int32_t level);
    // Components of argb times scale / (255 << FM::FIX) in colorComponents.
    virtual FloatArray toColorComponents(int32_t argb, int32_t scale);
    // EGL bring-up; the graphics is not needed on this platform.
    virtual void initializeGL(const Graphics& lcduiGraphics);
    // The rotation's axes into a column-major 4x4 (elements 0-2, 4-6, 8-10;
    // 12-14 zeroed, the rest untouched): 16.16 fixed point, or floats.
    virtual void matrixToInts(const Mat& m, const JavaPtr<JArray<int32_t>>& buffer);
    virtual void matrixToFloats(const Mat& m, const FloatArray& buffer);
    // The camera rotation m as GL's view rotation in buffer[offset..+15].
    virtual void setCameraTransform(const Mat& m, const FloatArray& buffer, int32_t offset);
    // One particle (type: row of the sprite table being drawn; size and
    // position FM; colour ARGB) to the particle batch. A type outside that
    // table draws nothing.
    virtual void renderPointSprite(int32_t type, int32_t size, int32_t x, int32_t y, int32_t z,
                                   int32_t blend, int32_t argb);
    // First free pair of slots gets (table, row); its index or -1.
    virtual int32_t allocate(std::array<int32_t, 2 * LIGHT_SLOTS>& slots, int32_t table,
                             int32_t row);
    virtual void deallocate(std::array<int32_t, 2 * LIGHT_SLOTS>& slots, int32_t index);

    // ---- fields (public like the rest of the renderer's) --------------------
    JavaPtr<javax::microedition::khronos::egl::jEGLDisplay> eglDisplay;
    JavaPtr<javax::microedition::khronos::egl::jEGLContext> eglContext;
    JavaPtr<javax::microedition::khronos::egl::jEGLSurface> eglSurface;
    JavaPtr<javax::microedition::khronos::egl::jEGLConfig> eglConfig;
    // Null until GL is up.
    JavaPtr<javax::microedition::khronos::egl::jEGL10> egl;
    // Tests may put a recording GL here once GL is up.
    GL11Ref gl;
    std::vector<Scene> deferredScenes;
    int32_t bufferCounter = 0;
    std::array<int32_t, 2> boundTextures{-1, -1};
    std::array<TextureRef, 2> boundTextureInfos;
    JavaPtr<core::util::HashtableFast> textureCache;
    // One per object-table row after initObjects.
    std::vector<JavaPtr<Mesh>> meshes;
    std::array<int32_t, 2> texEnvModes{0x2100, 0x2100};  // GL_MODULATE
    bool depthMask = true;                               // GL's initial mask
    std::array<int32_t, 4> textureStates{0, 0, 0, 0};
    int32_t activeTexture = -1;
    JavaPtr<JArray<int32_t>> glStates;
    int32_t currentMaterial = -1;
    int32_t materialCount = 0;
    JavaPtr<JArray<int32_t>> materials;
    int32_t color2D = 0;
    float color2DRed = 1.0f;
    float color2DGreen = 1.0f;
    float color2DBlue = 1.0f;
    float color2DAlpha = 1.0f;
    float alpha2D = 1.0f;
    int32_t streamMask = 0;
    FloatArray colorComponents;
    std::array<int32_t, 2 * LIGHT_SLOTS> softLights;
    std::array<int32_t, 2 * LIGHT_SLOTS> glLights;
    // The 2D batches; each holds this renderer without owning it.
    JavaPtr<ImageRenderer> imageRenderer;
    JavaPtr<RectRenderer> rectRenderer;
    JavaPtr<LineRenderer> lineRenderer;
    JavaPtr<ParticleRenderer> particleRenderer;

  private:
    // Whether the GL-state table holds row id.
    bool hasStateRow(int32_t id);
    // A state table row of a kind other than 0 or 1 could switch nothing the
    // renderer relies on: each is named in the log and its file is refused to
    // core::RM (the launch ends on it); setState leaves such a row alone.
    void refuseUnknownStateKinds();
    // The mesh of objectId, or null with one log line per id (op names the
    // caller).
    JavaPtr<Mesh> meshToDraw(int32_t objectId, const char* op);
    // Steps shared by the scene-object drawings: the rotation with the
    // position (or a translation), then the scale.
    void applyObjectTransform(const SceneObjectRef& object);
    std::unordered_set<int64_t> refusedIds;
    // Brings GL up when it is not yet; answers whether gl can be called.
    bool ensureGL();
    void applyFog();
    // The view's extent GL's viewport is turned within.
    void screenSize(int32_t& width, int32_t& height);
    // The canvas's physical orientation (0 to 3; 1 without a laid-out canvas): the
    // turn of the picture, the same one the canvas gives to touches.
    static int32_t screenTurn();
    // GL's viewport: the view rectangle turned onto the portrait GL view for
    // the orientation, so that every pixel lands where a touch on it lands.
    void applyTurnedViewport(int32_t turn);
    // Loads the projection with the turn of orientation `turn` beyond the
    // upright landscape turn (1) that the 2D and 3D matrices are built for.
    void loadTurnedProjection(int32_t turn);
    // The orientation the projection was last built for.
    int32_t projectionTurn = -1;
    void bindUnit(int32_t unit, int32_t texture, int32_t wrap, int32_t envMode, int32_t streamBit);
};

}  // namespace render3d::opengles

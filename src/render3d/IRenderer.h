// render3d::IRenderer: the one path to the screen during play. The game and
// the physics render extension draw 3D through it (the scene table walked each
// frame, immediate objects, lines and particles) and switch to 2D for the HUD
// and the menus. Positions, radii and distances are render units (FM, 1024 =
// 1.0; physics units >> 5); colours are 32-bit ARGB (-1 opaque white); scene
// ids count from 0 in creation order. The operations below keep their slot
// order. Called on the game loop thread only; nothing locks.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/graphics/IQZGraphics.h"
#include "java/lang/Object.h"
#include "java/lang/Smart.h"

namespace render3d {

class AbstractTriangleBuffer;
class IParticleSystem3D;

class IRenderer : public virtual java::lang::Smart {
  public:
    using Vec = JavaPtr<core::Point3D>;
    using Mat = JavaPtr<core::Matrix33>;
    using Graphics = JavaPtr<core::graphics::IQZGraphics>;
    using Particles = JavaPtr<IParticleSystem3D>;
    using TriangleBuffers = JavaPtr<JArray<JavaPtr<AbstractTriangleBuffer>>>;

    VX_CLASS_ID("render3d.IRenderer")
    ~IRenderer() override = default;

    // Object-definition table (resource id); the back end loads its meshes.
    virtual void init(int32_t objectTable) = 0;
    virtual void reloadObject(int32_t table, int32_t row) = 0;
    virtual void discardTexture(int32_t resource) = 0;
    virtual void shutDown() = 0;
    // Pixels.
    virtual void setViewport(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
    // Clip distances, FM (64 is 0.0625).
    virtual void setNearFar(int32_t near, int32_t far) = 0;
    // The view's width at depth 1, FM.
    virtual void setFOV(int32_t fov) = 0;
    // Fog colour, -1 for none.
    virtual void setFog(int32_t color) = 0;
    virtual void setCamera(const Vec& position, const Vec& target) = 0;
    virtual void setCamera(const Vec& position, const Mat& orientation) = 0;
    virtual void getCameraPosition(const Vec& out) = 0;
    virtual void getCameraOrientation(const Mat& out) = 0;
    // False only when the sphere (squared radius, FM) lies wholly outside
    // the view frustum.
    virtual bool isInFrustum(const Vec& center, int32_t radiusSquared) = 0;
    // Row of a background table (flags, clear colour, image, sky, sky factor).
    virtual void setBackground(int32_t table, int32_t row) = 0;
    virtual void setRenderState(int32_t scene, int32_t object, int32_t table, int32_t row) = 0;
    virtual void setRenderStates(int32_t scene, int32_t table, int32_t row) = 0;
    // A light handle, or -1.
    virtual int32_t setLight(int32_t table, int32_t row) = 0;
    virtual void disableLight(int32_t light) = 0;
    // The graphics to draw 2D through this frame.
    virtual Graphics getGraphics(const Graphics& g) = 0;
    // Frame start; flags bit 0 clears the colour, bit 1 the depth.
    virtual void begin(const Graphics& g, int32_t flags) = 0;
    virtual void begin2D(const Graphics& g) = 0;
    virtual void end2D() = 0;
    // Scenes from a placement table; type 0 position only, 1 with rotation;
    // param bit 0 flushes after the scene, bit 1 draws it depth first.
    virtual void addStaticScene(int32_t objectTable, int32_t type, int32_t param) = 0;
    virtual int32_t addDynamicScene(int32_t objectTable, int32_t type, int32_t param) = 0;
    virtual int32_t addAnimatedScene(int32_t objectTable, int32_t animationTable, int32_t type,
                                     int32_t param) = 0;
    // The particles are drawn at the place of a new, empty scene.
    virtual void addParticleSystem(const Particles& system) = 0;
    virtual int32_t addTriangleBufferScene(const TriangleBuffers& buffers) = 0;
    // A new scene of count empty object slots; returns its id.
    virtual int32_t createScene(int32_t count, int32_t type, int32_t param) = 0;
    // Creates the slot's scene object when needed and sets its object id.
    virtual void setObject(int32_t scene, int32_t slot, int32_t objectId) = 0;
    // A null orientation or position keeps that part of the placement.
    virtual void setObjectTransform(int32_t scene, int32_t slot, const Mat& orientation,
                                    const Vec& position) = 0;
    // Per-axis scale, FM.
    virtual void setObjectScale(int32_t scene, int32_t slot, const Vec& scale) = 0;
    virtual void setObjectVisibility(int32_t scene, int32_t slot, bool visible) = 0;
    virtual void setObjectColor(int32_t objectId, int32_t color) = 0;
    virtual void setObjectColor(int32_t scene, int32_t slot, int32_t color) = 0;
    virtual void setSceneVisibility(int32_t scene, bool visible) = 0;
    virtual void setSceneColor(int32_t scene, int32_t color) = 0;
    // Level-of-detail limit for scenes created later / for one scene.
    virtual void setLODHint(int32_t lod) = 0;
    virtual void setLODHint(int32_t scene, int32_t lod) = 0;
    // The slot whose bounding sphere the ray (unit direction) meets nearest
    // the origin, or -1; hit receives that sphere's centre.
    virtual int32_t pick(int32_t scene, const Vec& origin, const Vec& direction,
                         const Vec& hit) = 0;
    // Draws every scene once per frame, in id order.
    virtual void renderScenes() = 0;
    // out = screen x, y (FM pixels) and depth (FM) of a world point.
    virtual void projectVertex(const Vec& in, const Vec& out) = 0;
    virtual void clearScenes() = 0;
    virtual void flush() = 0;
    virtual void end(int32_t flags) = 0;
    // The viewport, pixels.
    virtual int32_t getLeft() = 0;
    virtual int32_t getTop() = 0;
    virtual int32_t getWidth() = 0;
    virtual int32_t getHeight() = 0;
    virtual void drawObject(int32_t objectId, const Mat& orientation, const Vec& position) = 0;
    virtual void drawObject(int32_t objectId, const Mat& orientation, const Vec& position,
                            const Vec& scale) = 0;
    virtual void drawParticles(const Particles& system) = 0;
    virtual void drawLine(const Vec& from, const Vec& to, int32_t argb) = 0;
    // Debug shapes made of lines; length and radius in FM.
    virtual void drawTripod(const Mat& rotation, const Vec& position, int32_t length) = 0;
    virtual void drawSphere(const Vec& center, int32_t radius, int32_t segments, int32_t color) = 0;
    virtual void annotateObject(int32_t objectId, const JavaPtr<java::lang::Object>& note) = 0;
    virtual void setRendererProperty(int32_t key, int32_t value) = 0;
};

}  // namespace render3d

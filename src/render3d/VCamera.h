// render3d::VCamera: the renderer's single camera. Holds position, orientation
// (axis 2 is the viewing direction) and look-at target, the field of view (the
// view's width at depth 1), near and far and the viewport size, and derives
// the six frustum planes (camera, world and one object's space), a bounding
// sphere of the frustum and the projection to screen pixels. All values are
// 32-bit FM fixed point (1024 = 1.0) except pixel sizes; 64-bit arithmetic is
// used only where stated. Planes: 0 excludes +X, 1 -X, 2 +Y, 3 -Y, 4 near,
// 5 far; p is inside plane i when (n_i . p) >> 10 - d_i >= 0. Culling results
// are signed bytes: 0..0x3F visible (bit i: straddles plane i), negative
// invisible (-(i + 1): plane i excludes it, -128: outside the frustum sphere);
// the previous result comes back as a hint. Owned by AbstractRenderer; game
// loop thread only.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/Rect.h"
#include "java/lang/Object.h"

namespace render3d {

class VCamera : public java::lang::Object {
  public:
    using Vec = JavaPtr<core::Point3D>;
    using Mat = JavaPtr<core::Matrix33>;
    using IntArray = JavaPtr<JArray<int32_t>>;
    using ShortArray = JavaPtr<JArray<short>>;
    using ShortArrays = JavaPtr<JArray<ShortArray>>;
    using Planes = JavaPtr<JArray<Vec>>;

    static constexpr int32_t PLANES = 6;
    static constexpr int32_t PLANE_NEAR = 4;
    static constexpr int32_t PLANE_FAR = 5;
    static constexpr int32_t ALL_PLANES = 0x3F;
    // Result for a volume outside the frustum's bounding sphere.
    static constexpr signed char OUTSIDE_SPHERE = -128;
    // Ints of a clipped vertex record: x, y, z and three carried values.
    static constexpr int32_t VERTEX_INTS = 6;
    // Ints of basis: negAxisX, negAxisY, local axis 2, localPosition.
    static constexpr int32_t BASIS_INTS = 12;

    VX_CLASS(VCamera, Object, "render3d.VCamera")

    VCamera() noexcept = default;
    VCamera* VELMinvokeconstructor();

    // The fields themselves, not copies.
    virtual Mat getRotation();
    virtual Vec getPosition();
    virtual Vec getTarget();
    virtual void beginScene();
    virtual void endScene();
    virtual void setClip(const JavaPtr<core::Rect>& r);
    virtual void setClip(int32_t x, int32_t y, int32_t w, int32_t h);
    // Stores the field of view and sets the view up again.
    virtual void setFOV(int32_t newFov);
    virtual int32_t getFOV();
    // Takes effect at the next updateWorld.
    virtual void setNearFar(int32_t newNear, int32_t newFar);
    // Derives half angles, focal lengths and camera-space planes for a view
    // of width x height pixels; leaves them as they were while the size or a
    // half angle is 0.
    virtual void setupView(int32_t width, int32_t height);
    virtual void setPosition(const Vec& p);
    virtual void setPosition(int32_t x, int32_t y, int32_t z);
    virtual void setOrientation(const Mat& m);
    virtual void lookAt(const Vec& from, const Vec& to);
    // Turns to look from position at to, Y up.
    virtual void lookAt(const Vec& to);
    virtual Vec getLocalPosition();
    // World-space planes and frustum sphere from position and rotation.
    virtual void updateWorld();
    virtual signed char sphereInFrustum(const Vec& centre, int32_t radiusSq, signed char hint);
    // Moves centre in place (rotation x centre + offset) first.
    virtual signed char sphereInFrustum(const Vec& centre, int32_t radiusSq, const Mat& rot,
                                        const Vec& offset);
    virtual signed char centeredBoxInFrustum(const Vec& centre, const Vec& halfSize,
                                             signed char hint);
    // Turns and moves centre and turns halfSize in place first.
    virtual signed char centeredBoxInFrustum(const Vec& centre, const Vec& halfSize, const Mat& rot,
                                             const Vec& offset, signed char hint);
    virtual bool pointInFrustumSphere(const Vec& p);
    virtual bool pointInFrustumSphere(int32_t x, int32_t y, int32_t z);
    // Object-space planes.
    virtual bool pointInFrustum(const Vec& p);
    virtual bool pointInFrustum(int32_t x, int32_t y, int32_t z);
    // Clips the segment to the object-space frustum in place; false when
    // nothing of it is inside.
    virtual bool clipLineToFrustum(const Vec& a, const Vec& b);
    // Whether the face of normal n through p faces the camera (object space).
    virtual bool isFrontFacing(int32_t nx, int32_t ny, int32_t nz, int32_t px, int32_t py,
                               int32_t pz);
    // Object-space camera, planes and projection basis for an object placed
    // at position with rotation (ZERO and IDENTITY: world space).
    virtual void transformToObjectSpace(const Vec& objPosition, const Mat& objRotation);
    // Clips indexed triangles (vertex records of VERTEX_INTS ints) against
    // the planes of planeMask; counts = {triangles, vertices, result buffer}.
    // Cut vertices and triangles that do not fit the arrays are dropped.
    virtual void clipToFrustum(const IntArray& counts, int32_t planeMask,
                               const ShortArrays& indexBuffers, const IntArray& vertices);
    // Clips then projects both ends in place; false when nothing is inside.
    virtual bool projectLine(const Vec& a, const Vec& b);
    // Screen x, y (FM pixels) and a 16-bit depth-buffer value (FM) of count
    // records of in; returns the sum of the depths (0 when far equals near).
    virtual int32_t project(const IntArray& in, const IntArray& out, int32_t outOffset,
                            int32_t stride, int32_t count);
    // Screen x, y, depth and screen width and height of a sprite of size
    // (FM); returns the depth.
    virtual int32_t projectPointSprite(int32_t x, int32_t y, int32_t z, int32_t size,
                                       const IntArray& out, int32_t offset);
    // out = screen x, y (FM pixels, 0 .. viewWidth << 10) and depth (FM);
    // returns the depth.
    virtual int32_t projectVertex(const Vec& in, const Vec& out);
    virtual void updateFrustumSphere(const Vec& at, const Mat& rot);
    virtual void updateFrustum(const Vec& at, const Mat& rot, const Planes& normals,
                               const IntArray& distances);
    virtual void clipToPlane(const IntArray& counts, const Vec& normal, int32_t distance,
                             int32_t index, const ShortArray& source, const ShortArray& destination,
                             const IntArray& vertices);
    // How many of the triangle's three vertices lie in front of the plane.
    virtual int32_t checkPlane(const Vec& normal, int32_t distance, int32_t index,
                               const ShortArray& indices, const IntArray& vertices);

    Vec frustumCorner;
    Vec frustumCentre;
    int32_t frustumRadiusSq = 0;
    JavaPtr<core::Rect> clip;
    Vec position;
    Vec target;
    Mat rotation;
    Vec localPosition;
    Mat localRotation;
    Vec cornerRay;
    Vec negAxisX;
    Vec negAxisY;
    // Pixels.
    int32_t viewWidth = 0;
    int32_t viewHeight = 0;
    int32_t fov = 0;
    int32_t near = 0;
    int32_t far = 0;
    int32_t halfFovX = 0;
    int32_t halfFovY = 0;
    int32_t focalX = 0;
    int32_t focalY = 0;
    int32_t cornerX = 0;
    int32_t cornerY = 0;
    Planes localNormals;
    Planes worldNormals;
    Planes objectNormals;
    IntArray worldDistances;
    IntArray objectDistances;
    IntArray basis;

  private:
    // (n_i . p) >> 10 - d_i in 64 bits, world planes.
    int64_t worldSide(int32_t plane, const Vec& p);
    // Whether a sphere dSq (squared distance >> FM::FIX) from the frustum's
    // centre, of squared radius radiusSq, misses the frustum's sphere.
    bool outsideFrustumSphere(int64_t dSq, int32_t radiusSq) const;
    // The box's extent across world plane i.
    int32_t boxExtent(int32_t plane, const Vec& halfSize);
    // Whether vertex record v lies in the vertex array.
    static bool vertexFits(const IntArray& vertices, int32_t v);
    // (n . v) >> 10 of vertex record v, 64 bits.
    static int64_t vertexSide(const Vec& normal, const IntArray& vertices, int32_t v);
    // Screen x and y (FM pixels) of the object-space point (x, y, z) and its
    // depth (0 becomes 1).
    void projectPoint(int32_t x, int32_t y, int32_t z, int32_t& sx, int32_t& sy, int32_t& depth);
};

}  // namespace render3d

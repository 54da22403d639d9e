/*
 * Turns camera settings into clipping planes, a bounding sphere and a screen projection, and uses
 * these to cull, clip and project geometry. setupView makes the camera-space planes and focal
 * lengths, which updateWorld turns into the world-space planes and sphere used for culling.
 * transformToObjectSpace does the like for one object and fills the planes and basis that
 * pointInFrustum, the line and triangle clipping and the projections read, so it has to run before
 * them, once per object space. Position and rotation setters only store values; derived state
 * stays stale until one of these two updates runs.
 */
#include "render3d/VCamera.h"

#include <algorithm>
#include <cstdio>

#include "JavaInt.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "platform/Log.h"

namespace render3d {

using core::Matrix33;
using core::Point3D;
using core::math::FM;
using namespace core::math::ops;

namespace {

VCamera::Planes newPlanes() {
    VCamera::Planes planes(new JArray<VCamera::Vec>(VCamera::PLANES));
    // Each slot needs a Point3D of its own, since setupView and updateFrustum write through the
    // elements in place.
    for (int32_t i = 0; i < VCamera::PLANES; ++i) {
        (*planes)[i] = jnew<Point3D>();
    }
    return planes;
}

VCamera::IntArray newInts(int32_t n) {
    return VCamera::IntArray(new JArray<int32_t>(n));
}

// 64-bit n . (x, y, z), not shifted.
int64_t dot64(const VCamera::Vec& n, int32_t x, int32_t y, int32_t z) {
    return mul64(n->x, x) + mul64(n->y, y) + mul64(n->z, z);
}

// 32-bit wrapping a . b, not shifted.
int32_t dotNarrow(int32_t ax, int32_t ay, int32_t az, int32_t bx, int32_t by, int32_t bz) {
    return mul32(ax, bx) + mul32(ay, by) + mul32(az, bz);
}

// Indices are shorts: a cut vertex must get an index that fits one.
constexpr int32_t MAX_VERTEX_INDEX = 0x7FFF;

}  // namespace

// Has to run before any other method: the setters and updates write into these objects instead of
// replacing them.
VCamera* VCamera::VELMinvokeconstructor() {
    frustumCorner = jnew<Point3D>();
    frustumCentre = jnew<Point3D>();
    clip = jnew<core::Rect>();
    position = jnew<Point3D>();
    target = jnew<Point3D>();
    rotation = jnew<Matrix33>();
    localPosition = jnew<Point3D>();
    localRotation = jnew<Matrix33>();
    cornerRay = jnew<Point3D>();
    negAxisX = jnew<Point3D>();
    negAxisY = jnew<Point3D>();
    localNormals = newPlanes();
    worldNormals = newPlanes();
    objectNormals = newPlanes();
    worldDistances = newInts(PLANES);
    objectDistances = newInts(PLANES);
    basis = newInts(BASIS_INTS);
    return this;
}

VCamera::Mat VCamera::getRotation() {
    return rotation;
}

VCamera::Vec VCamera::getPosition() {
    return position;
}

VCamera::Vec VCamera::getTarget() {
    return target;
}

void VCamera::beginScene() {}

void VCamera::endScene() {}

// Only the size of r is taken; the clip's origin becomes 0, 0.
void VCamera::setClip(const JavaPtr<core::Rect>& r) {
    clip->set(0, 0, r->getWidth(), r->getHeight());
}

void VCamera::setClip(int32_t x, int32_t y, int32_t w, int32_t h) {
    clip->set(x, y, w, h);
}

// Before the first setupView the stored size is 0 x 0, so this call only records the value and the
// later setupView applies it.
void VCamera::setFOV(int32_t newFov) {
    fov = newFov;
    setupView(viewWidth, viewHeight);
}

int32_t VCamera::getFOV() {
    return fov;
}

// project reads both values at once, while the planes follow at the next updateWorld or
// transformToObjectSpace.
void VCamera::setNearFar(int32_t newNear, int32_t newFar) {
    near = newNear;
    far = newFar;
}

void VCamera::setupView(int32_t width, int32_t height) {
    viewWidth = width;
    viewHeight = height;
    if (width <= 0 || height <= 0) {
        return;
    }
    // Both focal lengths divide by twice a half angle: an empty view or a
    // field of view too small for this aspect keeps the last good set-up.
    int32_t hx = fov >> 1;
    // Worked case: 800 x 480 with fov 2048 gives hx 1024, aspect 614 and hy 614. The spans are
    // then 2048 and 1228, and focalX is (800 << 20) / 2048 = 409600, that is 400 pixels per unit
    // at depth 1.
    int32_t aspect = jv::shl(height, FM::FIX) / width;
    int32_t hy = mul32(hx, aspect) >> FM::FIX;
    int32_t spanX = mul32(2, hx);
    int32_t spanY = mul32(2, hy);
    // spanY can be 0 while spanX is not: fov 2 at 800 x 480 gives hx 1, but hy = 614 >> 10 = 0.
    if (spanX == 0 || spanY == 0) {
        return;
    }
    halfFovX = hx;
    halfFovY = hy;
    focalX = jv::div(jv::shl(width, 2 * FM::FIX), spanX);
    focalY = jv::div(jv::shl(height, 2 * FM::FIX), spanY);
    (*localNormals)[0]->set(-FM::ONE, 0, halfFovX);
    (*localNormals)[1]->set(FM::ONE, 0, halfFovX);
    (*localNormals)[2]->set(0, -FM::ONE, halfFovY);
    (*localNormals)[3]->set(0, FM::ONE, halfFovY);
    // Plane 0 starts as (-ONE, 0, halfFovX), which accepts x up to halfFovX times the depth. The
    // four side normals are brought to length one because the sphere and box tests compare plane
    // distances directly with radii and extents.
    for (int32_t i = 0; i < PLANE_NEAR; ++i) {
        (*localNormals)[i]->unit();
    }
    (*localNormals)[PLANE_NEAR]->set(Point3D::Z());
    (*localNormals)[PLANE_FAR]->set(Point3D::NEGZ());
}

void VCamera::setPosition(const Vec& p) {
    position->set(p);
}

void VCamera::setPosition(int32_t x, int32_t y, int32_t z) {
    position->set(x, y, z);
}

void VCamera::setOrientation(const Mat& m) {
    rotation->set(m);
}

void VCamera::lookAt(const Vec& from, const Vec& to) {
    // The position goes first, because the other lookAt turns the rotation from the stored
    // position.
    position->set(from);
    lookAt(to);
}

void VCamera::lookAt(const Vec& to) {
    rotation->lookAt(position, Point3D::Y(), to);
    target->set(to);
}

VCamera::Vec VCamera::getLocalPosition() {
    return localPosition;
}

// Call this after a change of position, rotation, near, far or view set-up and before the sphere
// and box tests, which read only its results.
void VCamera::updateWorld() {
    updateFrustumSphere(position, rotation);
    updateFrustum(position, rotation, worldNormals, worldDistances);
}

// Side planes pass through the camera, so their distance is just at . n. With the camera at the
// origin, near 1024 and far 102400, the near distance is 1024 and the far one -102400, as the far
// normal points back at the camera. A point at depth 2048 then gives 1024 and 100352, both inside.
void VCamera::updateFrustum(const Vec& at, const Mat& rot, const Planes& normals,
                            const IntArray& distances) {
    for (int32_t i = 0; i < PLANES; ++i) {
        // n refers to the stored element, so the copy and the rotation below change normals itself
        // and leave localNormals untouched.
        Vec n = (*normals)[i];
        n->set((*localNormals)[i]);
        rot->transform(n);
        (*distances)[i] = at->dot(n);
    }
    (*distances)[PLANE_NEAR] += near;
    (*distances)[PLANE_FAR] -= far;
}

void VCamera::updateFrustumSphere(const Vec& at, const Mat& rot) {
    const Vec& f = rot->axisZ;
    // The middle depth is cut to whole units so that its product with an FM axis is again FM and
    // needs no shift.
    int32_t mid = (near + ((far - near) >> 1)) >> FM::FIX;
    frustumCentre->set(at->x + mul32(f->x, mid), at->y + mul32(f->y, mid),
                       at->z + mul32(f->z, mid));
    Point3D::Local c;
    // This is the view's corner at depth 1. Scaled to the far depth it is the frustum point
    // farthest from the centre, so a sphere through it also holds the near corners, which lie
    // closer to the axis.
    c->set(halfFovX, halfFovY, FM::ONE);
    rot->transform(c.get());
    int32_t farUnits = far >> FM::FIX;
    frustumCorner->set(at->x + mul32(c->x, farUnits), at->y + mul32(c->y, farUnits),
                       at->z + mul32(c->z, farUnits));
    int32_t dx = frustumCorner->x - frustumCentre->x;
    int32_t dy = frustumCorner->y - frustumCentre->y;
    int32_t dz = frustumCorner->z - frustumCentre->z;
    // The sum is built in 64 bits but stored in 32: a radius up to about 1448 units keeps the
    // stored square positive.
    frustumRadiusSq = low32((mul64(dx, dx) + mul64(dy, dy) + mul64(dz, dz)) >> FM::FIX);
}

// With unit normals this is the signed distance from the plane, positive towards the inside.
int64_t VCamera::worldSide(int32_t plane, const Vec& p) {
    return (dot64((*worldNormals)[plane], p->x, p->y, p->z) >> FM::FIX) - (*worldDistances)[plane];
}

// Two spheres miss each other when d > r + R, that is d^2 - r^2 - R^2 > 2rR,
// compared squared while the left side is positive (all squares >> FM::FIX,
// as dSq). d^2 > r^2 + R^2 alone would throw away spheres that reach into
// the view near its far corners, which lie on the frustum's sphere.
bool VCamera::outsideFrustumSphere(int64_t dSq, int32_t radiusSq) const {
    const int64_t r2 = std::max(radiusSq, 0);
    const int64_t excess = dSq - r2 - frustumRadiusSq;
    if (excess <= 0) {
        return false;
    }
    // Squaring excess can pass 64 bits, hence the 128-bit product. With both radii 1.0 (squares
    // 1024), a distance of 3.0 gives dSq 9216 and excess 7168, whose square exceeds 4 * 1024 *
    // 1024, so the sphere is outside. At distance 2.0 excess is 2048, the two sides are equal, and
    // touching spheres count as meeting.
    return static_cast<__int128>(excess) * excess >
           static_cast<__int128>(4 * r2) * std::max(frustumRadiusSq, 0);
}

// Tries the cheap sphere test first, then the plane named by a negative hint, then all planes in
// order. A hint of 0 or more has no influence here.
signed char VCamera::sphereInFrustum(const Vec& centre, int32_t radiusSq, signed char hint) {
    // Widening before the subtraction keeps far-apart coordinates from wrapping.
    int64_t dx = frustumCentre->x - static_cast<int64_t>(centre->x);
    int64_t dy = frustumCentre->y - static_cast<int64_t>(centre->y);
    int64_t dz = frustumCentre->z - static_cast<int64_t>(centre->z);
    int64_t dSq = (dx * dx + dy * dy + dz * dz) >> FM::FIX;
    if (outsideFrustumSphere(dSq, radiusSq)) {
        // A negative hint is passed back unchanged, so a plane it names is still there to be tried
        // on the next call.
        return hint < 0 ? hint : OUTSIDE_SPHERE;
    }
    // Only -1 .. -6 name a plane; any other negative hint tests them all.
    if (hint < 0 && hint >= -PLANES) {
        // Undoes the -(i + 1) coding: hint -3 names plane 2.
        int64_t s = worldSide(-(hint + 1), centre);
        if (((s * s) >> FM::FIX) > radiusSq && s < 0) {
            return hint;
        }
    }
    int32_t mask = 0;
    for (int32_t i = 0; i < PLANES; ++i) {
        int64_t s = worldSide(i, centre);
        // Compares squares to avoid a root. For radius 2.0 (square 4096), s = -3072 gives 9216, so
        // the sphere lies wholly on one side and the sign of s decides: negative excludes it,
        // positive leaves the plane's bit clear.
        if (((s * s) >> FM::FIX) < radiusSq) {
            mask |= 1 << i;
        } else if (s < 0) {
            return static_cast<signed char>(-(i + 1));
        }
    }
    return static_cast<signed char>(mask);
}

signed char VCamera::sphereInFrustum(const Vec& centre, int32_t radiusSq, const Mat& rot,
                                     const Vec& offset) {
    rot->transform(centre, offset);
    // Hint 0 names no plane, so the full test runs. The radius is passed on as given, which
    // presumes a rotation without scale.
    return sphereInFrustum(centre, radiusSq, 0);
}

// Sums the half sizes weighted by the normal's absolute parts, which is how far the box reaches
// from its centre along the normal. For normal (614, 0, 819) and half sizes of 1024 the result is
// 1433, about 1.4 units.
int32_t VCamera::boxExtent(int32_t plane, const Vec& halfSize) {
    const Vec& n = (*worldNormals)[plane];
    return (mul32(jabs(n->x), halfSize->x) + mul32(jabs(n->y), halfSize->y) +
            mul32(jabs(n->z), halfSize->z)) >>
           FM::FIX;
}

signed char VCamera::centeredBoxInFrustum(const Vec& centre, const Vec& halfSize,
                                          signed char hint) {
    if (hint < 0 && hint >= -PLANES) {
        int32_t plane = -(hint + 1);
        int32_t s = centre->dot((*worldNormals)[plane]) - (*worldDistances)[plane];
        if (s < -boxExtent(plane, halfSize)) {
            return hint;
        }
    }
    // A negative hint that no longer excludes the box says nothing about the
    // other planes: all six are tested.
    int32_t mask = hint >= 0 ? (hint & ALL_PLANES) : ALL_PLANES;
    for (int32_t i = 0; i < PLANES; ++i) {
        if ((mask & (1 << i)) == 0) {
            continue;
        }
        int32_t s = centre->dot((*worldNormals)[i]) - (*worldDistances)[i];
        int32_t e = boxExtent(i, halfSize);
        if (s < -e) {
            return static_cast<signed char>(-(i + 1));
        }
        // The box is wholly inside this plane, so its bit goes. Between -e and e the plane cuts
        // the box and the bit stays: with e = 1433, s = -1000 keeps it and s = -1500 has already
        // returned.
        if (s >= e) {
            mask &= ~(1 << i);
        }
    }
    return static_cast<signed char>(mask);
}

signed char VCamera::centeredBoxInFrustum(const Vec& centre, const Vec& halfSize, const Mat& rot,
                                          const Vec& offset, signed char hint) {
    rot->transform(centre, offset);
    rot->transform(halfSize);
    return centeredBoxInFrustum(centre, halfSize, hint);
}

bool VCamera::pointInFrustumSphere(const Vec& p) {
    return pointInFrustumSphere(p->x, p->y, p->z);
}

// Differences are cut to whole units before squaring to keep the 32-bit squares small, so the
// answer is only good to about a unit per axis. The radius loses its FM scale in the same way.
bool VCamera::pointInFrustumSphere(int32_t x, int32_t y, int32_t z) {
    int32_t dx = (frustumCentre->x - x) >> FM::FIX;
    int32_t dy = (frustumCentre->y - y) >> FM::FIX;
    int32_t dz = (frustumCentre->z - z) >> FM::FIX;
    return mul32(dx, dx) + mul32(dy, dy) + mul32(dz, dz) <= (frustumRadiusSq >> FM::FIX);
}

bool VCamera::pointInFrustum(const Vec& p) {
    return pointInFrustum(p->x, p->y, p->z);
}

bool VCamera::pointInFrustum(int32_t x, int32_t y, int32_t z) {
    for (int32_t i = 0; i < PLANES; ++i) {
        // A point exactly on a plane gives 0 and counts as inside.
        if ((*objectNormals)[i]->dot(x, y, z) - (*objectDistances)[i] < 0) {
            return false;
        }
    }
    return true;
}

// Narrows the range low .. high of t along a + t * (b - a), in FM, plane by plane. A point is
// inside where t * e >= s, so a positive e raises low and a negative e lowers high. From depth 0
// to 2048 with near 1024, s is 1024 and e is 2048, so low becomes 512 and the new start lies at
// depth 1024. Both ends stay unchanged when the result is false.
bool VCamera::clipLineToFrustum(const Vec& a, const Vec& b) {
    int32_t ex = b->x - a->x;
    int32_t ey = b->y - a->y;
    int32_t ez = b->z - a->z;
    int64_t low = 0;
    int64_t high = FM::ONE;
    for (int32_t i = 0; i < PLANES; ++i) {
        const Vec& n = (*objectNormals)[i];
        int64_t s = (*objectDistances)[i] - (dot64(n, a->x, a->y, a->z) >> FM::FIX);
        int64_t e = dot64(n, ex, ey, ez) >> FM::FIX;
        // The segment runs parallel to the plane: it is either wholly outside or not limited by
        // this plane, and t could not be divided out.
        if (e == 0) {
            if (s > 0) {
                return false;
            }
            continue;
        }
        int64_t t = jv::div(jv::shl(s, FM::FIX), e);
        if (e > 0) {
            low = t > low ? t : low;
        } else {
            high = t < high ? t : high;
        }
        if (low > high) {
            return false;
        }
    }
    // The old start is kept because a is overwritten before b is worked out from it.
    int32_t ax = a->x, ay = a->y, az = a->z;
    a->set(low32(ax + ((ex * low) >> FM::FIX)), low32(ay + ((ey * low) >> FM::FIX)),
           low32(az + ((ez * low) >> FM::FIX)));
    b->set(low32(ax + ((ex * high) >> FM::FIX)), low32(ay + ((ey * high) >> FM::FIX)),
           low32(az + ((ez * high) >> FM::FIX)));
    return true;
}

bool VCamera::isFrontFacing(int32_t nx, int32_t ny, int32_t nz, int32_t px, int32_t py,
                            int32_t pz) {
    // Only the sign matters, so the product stays unshifted; a face seen exactly edge-on gives 0
    // and is not front-facing.
    return dotNarrow(nx, ny, nz, localPosition->x - px, localPosition->y - py,
                     localPosition->z - pz) > 0;
}

// The order matters: the local position and rotation feed updateFrustum, the axes and the corner
// ray, and basis is a copy taken last. The world planes and the frustum sphere are not touched.
void VCamera::transformToObjectSpace(const Vec& objPosition, const Mat& objRotation) {
    localPosition->set(position);
    localPosition->sub(objPosition);
    objRotation->invTransform(localPosition);
    localRotation->set(rotation);
    localRotation->appendInverse(objRotation);
    updateFrustum(localPosition, localRotation, objectNormals, objectDistances);
    const Vec& a0 = localRotation->axisX;
    const Vec& a1 = localRotation->axisY;
    const Vec& a2 = localRotation->axisZ;
    negAxisX->set(-a0->x, -a0->y, -a0->z);
    negAxisY->set(-a1->x, -a1->y, -a1->z);
    cornerRay->set(a2->x - mulNarrow(a0->x, halfFovX) - mulNarrow(a1->x, halfFovY),
                   a2->y - mulNarrow(a0->y, halfFovX) - mulNarrow(a1->y, halfFovY),
                   a2->z - mulNarrow(a0->z, halfFovX) - mulNarrow(a1->z, halfFovY));
    // These are the corner ray's parts along the local axes. projectPoint subtracts them so that
    // screen coordinates start at the view's corner instead of its middle.
    cornerX = cornerRay->dot(a0);
    cornerY = cornerRay->dot(a1);
    // projectPoint reads basis by fixed index, so this order has to stay: 0 to 2 negAxisX, 3 to 5
    // negAxisY, 6 to 8 the viewing axis, 9 to 11 the camera position.
    int32_t k = negAxisX->store(basis, 0);
    k = negAxisY->store(basis, k);
    k = a2->store(basis, k);
    localPosition->store(basis, k);
}

void VCamera::projectPoint(int32_t x, int32_t y, int32_t z, int32_t& sx, int32_t& sy,
                           int32_t& depth) {
    const JArray<int32_t>& bs = *basis;
    int32_t dx = x - bs[9];
    int32_t dy = y - bs[10];
    int32_t dz = z - bs[11];
    // One shift brings the depth back to FM. The dividends below stay unshifted, since dividing
    // them by an FM depth already yields FM. A point behind the camera keeps a negative depth and
    // is still divided by it, so clip first where that can happen.
    depth = dotNarrow(bs[6], bs[7], bs[8], dx, dy, dz) >> FM::FIX;
    if (depth == 0) {
        depth = 1;
    }
    int32_t u = jv::div(dotNarrow(bs[0], bs[1], bs[2], dx, dy, dz), depth);
    int32_t v = jv::div(dotNarrow(bs[3], bs[4], bs[5], dx, dy, dz), depth);
    sx = mul32(focalX, u - cornerX) >> FM::FIX;
    sy = mul32(focalY, v - cornerY) >> FM::FIX;
}

// The result goes through locals, so in and out may be the same object, as projectLine uses it.
int32_t VCamera::projectVertex(const Vec& in, const Vec& out) {
    int32_t sx = 0, sy = 0, depth = 1;
    projectPoint(in->x, in->y, in->z, sx, sy, depth);
    out->set(sx, sy, depth);
    return depth;
}

int32_t VCamera::project(const IntArray& in, const IntArray& out, int32_t outOffset, int32_t stride,
                         int32_t count) {
    if (far == near) {
        platform::Log::write("VCamera: project skipped: far equals near (%d)", far);
        return 0;
    }
    // Scales depth so that the span from near to far covers about 65535 steps: near 1024 and far
    // 102400 give 661, and depth 1024 is then written as 661. Equal values would divide by zero,
    // hence the test above.
    int32_t depthScale = jv::div(jv::shl(65535, FM::FIX), far - near);
    int32_t sum = 0;
    for (int32_t i = 0; i < count; ++i) {
        // The stride serves both arrays and outOffset only the output. A record is read in full
        // before its result is written, and ints past the third are left alone.
        int32_t from = i * stride;
        int32_t to = outOffset + i * stride;
        int32_t sx = 0, sy = 0, depth = 1;
        projectPoint((*in)[from], (*in)[from + 1], (*in)[from + 2], sx, sy, depth);
        (*out)[to] = sx;
        (*out)[to + 1] = sy;
        (*out)[to + 2] = mul32(depthScale, depth) >> FM::FIX;
        sum += depth;
    }
    return sum;
}

int32_t VCamera::projectPointSprite(int32_t x, int32_t y, int32_t z, int32_t size,
                                    const IntArray& out, int32_t offset) {
    int32_t sx = 0, sy = 0, depth = 1;
    // Fills five ints from offset on. The sizes are focal length times size over depth: focalX
    // 409600, size 1024 and depth 4096 give 102400, or 100 pixels.
    projectPoint(x, y, z, sx, sy, depth);
    (*out)[offset] = sx;
    (*out)[offset + 1] = sy;
    (*out)[offset + 2] = depth;
    (*out)[offset + 3] = jv::div(mul32(focalX, size), depth);
    (*out)[offset + 4] = jv::div(mul32(focalY, size), depth);
    return depth;
}

bool VCamera::projectLine(const Vec& a, const Vec& b) {
    // Clipping to the near plane comes before the division by depth; when it fails, both ends are
    // left as they were.
    if (!clipLineToFrustum(a, b)) {
        return false;
    }
    projectVertex(a, a);
    projectVertex(b, b);
    return true;
}

bool VCamera::vertexFits(const IntArray& vertices, int32_t v) {
    // Counts whole records only: 20 ints hold records 0 to 2.
    return v >= 0 && v <= (vertices->length / VERTEX_INTS) - 1;
}

int64_t VCamera::vertexSide(const Vec& normal, const IntArray& vertices, int32_t v) {
    const JArray<int32_t>& vs = *vertices;
    int32_t at = v * VERTEX_INTS;
    return dot64(normal, vs[at], vs[at + 1], vs[at + 2]) >> FM::FIX;
}

int32_t VCamera::checkPlane(const Vec& normal, int32_t distance, int32_t index,
                            const ShortArray& indices, const IntArray& vertices) {
    int32_t inFront = 0;
    for (int32_t k = 0; k < 3; ++k) {
        int32_t v = (*indices)[index + k];
        // The range test has to come first, as vertexSide reads the array unchecked. An index out
        // of range counts as not in front, and so does a vertex exactly on the plane.
        if (vertexFits(vertices, v) && vertexSide(normal, vertices, v) > distance) {
            ++inFront;
        }
    }
    return inFront;
}

// Works in two passes. The first copies to buffer 1 the triangles not wholly behind a single
// masked plane; the second cuts the survivors, but only at near and far. Side planes thus reject
// triangles and never cut them. With mask 0, counts stays as the caller filled it.
void VCamera::clipToFrustum(const IntArray& counts, int32_t planeMask,
                            const ShortArrays& indexBuffers, const IntArray& vertices) {
    if (planeMask == 0) {
        return;
    }
    const ShortArray& first = (*indexBuffers)[0];
    const ShortArray& second = (*indexBuffers)[1];
    int32_t triangles = (*counts)[0];
    if (triangles > first->length / 3) {
        platform::Log::write("VCamera: %d triangles given, index buffer holds %d", triangles,
                             first->length / 3);
        triangles = first->length / 3;
    }
    int32_t kept = 0;
    for (int32_t t = 0; t < triangles; ++t) {
        bool visible = true;
        for (int32_t i = 0; i < PLANES && visible; ++i) {
            if ((planeMask & (1 << i)) != 0 &&
                checkPlane((*objectNormals)[i], (*objectDistances)[i], 3 * t, first, vertices) ==
                    0) {
                visible = false;
            }
        }
        if (!visible) {
            continue;
        }
        if (3 * kept + 3 > second->length) {
            platform::Log::write("VCamera: clipped triangles do not fit %d indices",
                                 second->length);
            break;
        }
        for (int32_t k = 0; k < 3; ++k) {
            (*second)[3 * kept + k] = (*first)[3 * t + k];
        }
        ++kept;
    }
    (*counts)[0] = kept;
    (*counts)[2] = 1;
    for (int32_t plane = PLANE_NEAR; plane <= PLANE_FAR; ++plane) {
        if ((planeMask & (1 << plane)) == 0) {
            continue;
        }
        // The buffers swap roles at each cut: near reads 1 and writes 0, then far reads 0 and
        // writes 1. The input in buffer 0 may therefore be overwritten, and counts[2] tells where
        // the result is.
        int32_t from = (*counts)[2];
        ShortArray source = (*indexBuffers)[from];
        ShortArray destination = (*indexBuffers)[1 - from];
        // The count is saved before it is reset, because clipToPlane appends to counts[0] as it
        // goes.
        int32_t n = (*counts)[0];
        (*counts)[0] = 0;
        (*counts)[2] = 1 - from;
        for (int32_t t = 0; t < n; ++t) {
            clipToPlane(counts, (*objectNormals)[plane], (*objectDistances)[plane], 3 * t, source,
                        destination, vertices);
        }
    }
}

void VCamera::clipToPlane(const IntArray& counts, const Vec& normal, int32_t distance,
                          int32_t index, const ShortArray& source, const ShortArray& destination,
                          const IntArray& vertices) {
    int32_t corner[3];
    int64_t side[3];
    for (int32_t k = 0; k < 3; ++k) {
        corner[k] = (*source)[index + k];
        if (!vertexFits(vertices, corner[k])) {
            platform::Log::write("VCamera: triangle names vertex %d of %d", corner[k],
                                 vertices->length / VERTEX_INTS);
            return;
        }
        side[k] = vertexSide(normal, vertices, corner[k]);
    }
    // The polygon has at most four corners and needs at most two cut vertices
    // and two triangles; a triangle whose result does not fit is dropped
    // whole, so counts always describe what was written.
    int32_t inside = 0;
    for (int32_t k = 0; k < 3; ++k) {
        inside += side[k] > distance ? 1 : 0;
    }
    // One corner inside gives three outputs and one triangle, two give four outputs and two
    // triangles, three pass through unchanged, and none yields nothing.
    int32_t cuts = (inside == 1 || inside == 2) ? 2 : 0;
    int32_t outputs = inside + cuts;
    int32_t newTriangles = outputs >= 3 ? outputs - 2 : 0;
    int32_t nextVertex = (*counts)[1];
    bool vertexRoom = nextVertex + cuts - 1 < vertices->length / VERTEX_INTS &&
                      nextVertex + cuts - 1 <= MAX_VERTEX_INDEX;
    bool indexRoom = 3 * ((*counts)[0] + newTriangles) <= destination->length;
    if (!vertexRoom || !indexRoom) {
        platform::Log::write(
            "VCamera: clipped triangle dropped: arrays full (%d vertices, %d "
            "indices)",
            vertices->length / VERTEX_INTS, destination->length);
        return;
    }
    int32_t polygon[4];
    int32_t n = 0;
    JArray<int32_t>& vs = *vertices;
    // Walks the edges in order, emitting each inside corner and then the cut on its edge, which
    // keeps the winding. With only A inside the polygon is A, AB, CA; with A and B inside it is A,
    // B, BC, CA.
    for (int32_t k = 0; k < 3; ++k) {
        int32_t k2 = (k + 1) % 3;
        bool aIn = side[k] > distance;
        bool bIn = side[k2] > distance;
        if (aIn) {
            polygon[n++] = corner[k];
        }
        if (aIn != bIn) {
            // The ends lie on different sides, so the divisor is never 0. For distance 1024 and
            // sides 512 and 2560, t is 256, a quarter of the way.
            int64_t t = jv::div(jv::shl(distance - side[k], FM::FIX), side[k2] - side[k]);
            int32_t made = (*counts)[1]++;
            int32_t a = corner[k] * VERTEX_INTS;
            int32_t b = corner[k2] * VERTEX_INTS;
            int32_t m = made * VERTEX_INTS;
            // All six ints are interpolated, carried values included, into a new record; the
            // source corners stay intact for other triangles that share them.
            for (int32_t c = 0; c < VERTEX_INTS; ++c) {
                vs[m + c] = low32(vs[a + c] +
                                  (((static_cast<int64_t>(vs[b + c]) - vs[a + c]) * t) >> FM::FIX));
            }
            polygon[n++] = made;
        }
    }
    JArray<short>& dst = *destination;
    // Splits the polygon into a fan around its first corner; the room for these indices was
    // checked above.
    for (int32_t k = 2; k < n; ++k) {
        int32_t at = 3 * (*counts)[0];
        dst[at] = static_cast<short>(polygon[0]);
        dst[at + 1] = static_cast<short>(polygon[k - 1]);
        dst[at + 2] = static_cast<short>(polygon[k]);
        ++(*counts)[0];
    }
}

}  // namespace render3d

/*
 * Builds fixed-point 3 x 3 matrices and applies them to points held as vectors or packed in
 * integer arrays. Transforms first copy the nine elements into Elements and work from that copy,
 * so writing a result in place does not disturb the sums. Composition takes the same path:
 * append() runs the columns of this matrix through the other one, while prepend() and the
 * one-argument multiply() go through a pooled temporary. Matrix33_globalStaticCreate() has to run
 * before IDENTITY() or the temporaries are used.
 */
#include "core/Matrix33.h"

#include <utility>

#include "JavaInt.h"
#include "StaticHolder.h"
#include "core/math/AxisOps.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "core/math/Frame16.h"
#include "java/lang/Class.h"

namespace core {

using math::FM;
using math::Frame16;
using namespace math::ops;

namespace {

struct Statics {
    JavaPtr<Matrix33> identity;
};
StaticHolder<Statics> statics;

// The nine elements read once, with the array form of M p + t.
struct Elements : math::axes::Rows {
    explicit Elements(const Matrix33& m) : Rows(m) {}

    // Writes M src[s..s+2] + (tx, ty, tz) to dst[d..d+2].
    void apply(const JArray<int32_t>& src, int32_t s, JArray<int32_t>& dst, int32_t d,
               int32_t tx = 0, int32_t ty = 0, int32_t tz = 0) const {
        // The whole triple is read before the first write, so src and dst may be the same array at
        // the same offset, as transform(v, off) needs.
        int32_t px = src[s], py = src[s + 1], pz = src[s + 2];
        dst[d] = rowX(px, py, pz) + tx;
        dst[d + 1] = rowY(px, py, pz) + ty;
        dst[d + 2] = rowZ(px, py, pz) + tz;
    }
};

}  // namespace

Matrix33::~Matrix33() = default;

// Each matrix gets its own copies of the unit vectors, because a shared constant would be spoiled
// by the first in-place change to a column.
Matrix33* Matrix33::VELMinvokeconstructor() {
    axisX = jnew<Point3D>(Point3D::X());
    axisY = jnew<Point3D>(Point3D::Y());
    axisZ = jnew<Point3D>(Point3D::Z());
    return this;
}

JavaPtr<java::lang::String> Matrix33::toString() {
    return nullptr;
}

void Matrix33::setIdentity() {
    set(Point3D::X(), Point3D::Y(), Point3D::Z());
}

bool Matrix33::isIdentity() {
    return axisX->x == FM::ONE && axisX->y == 0 && axisX->z == 0 && axisY->x == 0 &&
           axisY->y == FM::ONE && axisY->z == 0 && axisZ->x == 0 && axisZ->y == 0 &&
           axisZ->z == FM::ONE;
}

void Matrix33::setFromResource(int32_t res, int32_t row, int32_t column) {
    axisX->setFromResource(res, row, column);
    axisY->setFromResource(res, row, column + 3);
    axisZ->setFromResource(res, row, column + 6);
}

void Matrix33::setFromResource(int32_t res, int32_t i) {
    axisX->setFromResource(res, i);
    axisY->setFromResource(res, i + 3);
    axisZ->setFromResource(res, i + 6);
}

// Copies in the order X, Y, Z, so a column of this matrix passed as an argument may already be
// overwritten: set(axisY, axisX, axisZ) leaves the old Y in both X and Y.
void Matrix33::set(const Vec& a, const Vec& b, const Vec& c) {
    axisX->set(a);
    axisY->set(b);
    axisZ->set(c);
}

void Matrix33::set(const Vec& o, const Vec& a, const Vec& b, const Vec& c) {
    axisX->setDiff(a, o);
    axisY->setDiff(b, o);
    axisZ->setDiff(c, o);
}

void Matrix33::set(const JavaPtr<Matrix33>& m) {
    set(m->axisX, m->axisY, m->axisZ);
}

void Matrix33::set(const IntArray& v, int32_t off) {
    axisX->set(v, off);
    axisY->set(v, off + 3);
    axisZ->set(v, off + 6);
}

void Matrix33::store(const IntArray2D& m) {
    axisX->store((*m)[0], 0);
    axisY->store((*m)[1], 0);
    axisZ->store((*m)[2], 0);
}

// The columns are blended separately and nothing here restores unit length or right angles;
// ortho-normalise afterwards where a rotation is needed.
void Matrix33::blend(const JavaPtr<Matrix33>& m, int32_t t) {
    axisX->blend(m->axisX, t);
    axisY->blend(m->axisY, t);
    axisZ->blend(m->axisZ, t);
}

// Y comes out as the part of up at right angles to the view direction. An up parallel to that
// direction makes the first cross product zero, which leaves no direction for X or Y.
void Matrix33::lookAt(const Vec& eye, const Vec& up, const Vec& target) {
    Frame16 d = Frame16::fromDiff(*target, *eye);
    Frame16 u = Frame16::from(*up);
    Frame16 x = Frame16::cross(u, d);
    Frame16 y = Frame16::cross(d, x);
    x.normalised().storeTo(*axisX);
    y.normalised().storeTo(*axisY);
    d.normalised().storeTo(*axisZ);
}

void Matrix33::lookAtX(const Vec& p, const Vec& up, const Vec& q) {
    Frame16 d = Frame16::fromDiff(*p, *q);
    Frame16 u = Frame16::from(*up);
    Frame16 w = Frame16::cross(d, u);
    Frame16 v = Frame16::cross(w, d);
    d.normalised().storeTo(*axisX);
    v.normalised().storeTo(*axisY);
    w.normalised().storeTo(*axisZ);
}

void Matrix33::orientAtY(const Vec& from, const Vec& to) {
    math::axes::orientAtY(*this, from, to);
}

void Matrix33::setRotationX(int32_t c, int32_t s) {
    math::axes::setRotationX(*this, c, s);
}

void Matrix33::setRotationX(int32_t angle) {
    setRotationX(FM::cos(angle), FM::sin(angle));
}

// append() puts the new turn on the left, so it acts after the present orientation and turns about
// the fixed X axis, not about axisX.
void Matrix33::addRotationX(int32_t angle) {
    Local r;
    r->setRotationX(angle);
    append(r);
}

void Matrix33::setRotationY(int32_t c, int32_t s) {
    math::axes::setRotationY(*this, c, s);
}

void Matrix33::setRotationY(int32_t angle) {
    setRotationY(FM::cos(angle), FM::sin(angle));
}

void Matrix33::addRotationY(int32_t angle) {
    Local r;
    r->setRotationY(angle);
    append(r);
}

void Matrix33::addRotationY(int32_t c, int32_t s) {
    Local r;
    r->setRotationY(c, s);
    append(r);
}

void Matrix33::setRotationZ(int32_t c, int32_t s) {
    math::axes::setRotationZ(*this, c, s);
}

void Matrix33::setRotationZ(int32_t angle) {
    setRotationZ(FM::cos(angle), FM::sin(angle));
}

void Matrix33::addRotationZ(int32_t angle) {
    Local r;
    r->setRotationZ(angle);
    append(r);
}

// Adds c x w to each column c, where w is v scaled by k. For w = (0, 0, a) and c = (ONE, 0, 0) the
// added part is (0, -a, 0), so X leans toward minus Y. The sum is slightly longer than c, so w
// must be small and the frame is rebuilt at the end.
void Matrix33::addAxisRotation(const Vec& v, int32_t k) {
    Point3D::Local w;
    w->set(v);
    w->scale(k);
    {
        // Column j of the skew matrix times this is (column j of this) x w.
        Local turn;
        turn->axisX->set(0, -w->z, w->y);
        turn->axisY->set(w->z, 0, -w->x);
        turn->axisZ->set(-w->y, w->x, 0);
        turn->prepend(JavaPtr<Matrix33>(this));
        axisX->add(turn->axisX);
        axisY->add(turn->axisY);
        axisZ->add(turn->axisZ);
    }
    orthoNormalizeXZ();
}

// Overwrites the matrix with a diagonal one, so a rotation already in it is lost.
void Matrix33::setScale(int32_t sx, int32_t sy, int32_t sz) {
    axisX->set(sx, 0, 0);
    axisY->set(0, sy, 0);
    axisZ->set(0, 0, sz);
}

void Matrix33::setScale(int32_t s) {
    setScale(s, s, s);
}

// Keeps the direction of X, takes Y = Z x X and then Z = X x Y. The old Y is ignored, and Z moves
// only within the plane of X and Z, which must not be parallel.
void Matrix33::orthoNormalizeXZ() {
    Frame16 x = Frame16::from(*axisX).normalised();
    Frame16 y = Frame16::cross(Frame16::from(*axisZ), x).normalised();
    Frame16 z = Frame16::cross(x, y).normalised();
    x.storeTo(*axisX);
    y.storeTo(*axisY);
    z.storeTo(*axisZ);
}

void Matrix33::orthoNormalizeYZ() {
    Frame16 y = Frame16::from(*axisY).normalised();
    Frame16 x = Frame16::cross(y, Frame16::from(*axisZ)).normalised();
    Frame16 z = Frame16::cross(x, y).normalised();
    x.storeTo(*axisX);
    y.storeTo(*axisY);
    z.storeTo(*axisZ);
}

// Keeps the direction of Y and ignores the old Z. The last cross product is already of unit
// length, up to rounding, because y and z are perpendicular unit vectors.
void Matrix33::orthoNormalizeXY() {
    Frame16 x = Frame16::from(*axisX).normalised();
    Frame16 y = Frame16::from(*axisY).normalised();
    Frame16 z = Frame16::cross(x, y).normalised();
    // The new X is Y' x Z', not normalised again.
    Frame16::cross(y, z).storeTo(*axisX);
    y.storeTo(*axisY);
    z.storeTo(*axisZ);
}

// Triples are handled in rising order. Within one array equal offsets work, but so = 0 with dOff =
// 3 would overwrite triple 1 before it is read. An n of zero or less does nothing.
void Matrix33::transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                         int32_t n, const Vec& t) {
    Elements e(*this);
    int32_t tx = t->x, ty = t->y, tz = t->z;
    for (int32_t i = 0; i < n; ++i) {
        e.apply(*src, so + 3 * i, *dst, dOff + 3 * i, tx, ty, tz);
    }
}

void Matrix33::transform(const IntArray& v, int32_t off, const Vec& out, const Vec& t) {
    Elements e(*this);
    int32_t px = (*v)[off], py = (*v)[off + 1], pz = (*v)[off + 2];
    out->set(e.rowX(px, py, pz) + t->x, e.rowY(px, py, pz) + t->y, e.rowZ(px, py, pz) + t->z);
}

void Matrix33::transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                         int32_t n, int32_t stride) {
    Elements e(*this);
    for (int32_t i = 0; i < n; ++i) {
        e.apply(*src, so + i * stride, *dst, dOff + i * stride);
    }
}

void Matrix33::transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                         int32_t n, int32_t stride, const Vec& t) {
    Elements e(*this);
    int32_t tx = t->x, ty = t->y, tz = t->z;
    for (int32_t i = 0; i < n; ++i) {
        e.apply(*src, so + i * stride, *dst, dOff + i * stride, tx, ty, tz);
    }
}

// Strides count ints, not points: with sstride 3 and dstride 8, point 1 is read at so + 3 and
// written at dOff + 8.
void Matrix33::transform(const IntArray& src, int32_t so, int32_t sstride, const IntArray& dst,
                         int32_t dOff, int32_t dstride, int32_t n) {
    Elements e(*this);
    for (int32_t i = 0; i < n; ++i) {
        e.apply(*src, so + i * sstride, *dst, dOff + i * dstride);
    }
}

void Matrix33::transform(int32_t px, int32_t py, int32_t pz, const IntArray& out, int32_t off) {
    Elements e(*this);
    (*out)[off] = e.rowX(px, py, pz);
    (*out)[off + 1] = e.rowY(px, py, pz);
    (*out)[off + 2] = e.rowZ(px, py, pz);
}

void Matrix33::transform(const IntArray& v, int32_t off) {
    Elements e(*this);
    e.apply(*v, off, *v, off);
}

void Matrix33::transform(const IntArray& v, int32_t off, int32_t tx, int32_t ty, int32_t tz) {
    Elements e(*this);
    e.apply(*v, off, *v, off, tx, ty, tz);
}

void Matrix33::transform(const Vec& p) {
    Elements e(*this);
    int32_t px = p->x, py = p->y, pz = p->z;
    p->set(e.rowX(px, py, pz), e.rowY(px, py, pz), e.rowZ(px, py, pz));
}

// Multiplies by the transpose: each output is the dot product of the vector with one column. This
// undoes transform() only for orthonormal columns; with perpendicular columns of length 2 the
// round trip returns four times the vector. The products are summed before the shift, so the sum
// has to fit in 32 bits.
void Matrix33::invTransform(int32_t px, int32_t py, int32_t pz, const IntArray& out, int32_t off) {
    Elements e(*this);
    (*out)[off] = (mul32(e.xx, px) + mul32(e.xy, py) + mul32(e.xz, pz)) >> FM::FIX;
    (*out)[off + 1] = (mul32(e.yx, px) + mul32(e.yy, py) + mul32(e.yz, pz)) >> FM::FIX;
    (*out)[off + 2] = (mul32(e.zx, px) + mul32(e.zy, py) + mul32(e.zz, pz)) >> FM::FIX;
}

void Matrix33::invTransform(const Vec& p) {
    Elements e(*this);
    int32_t px = p->x, py = p->y, pz = p->z;
    p->set((mul32(e.xx, px) + mul32(e.xy, py) + mul32(e.xz, pz)) >> FM::FIX,
           (mul32(e.yx, px) + mul32(e.yy, py) + mul32(e.yz, pz)) >> FM::FIX,
           (mul32(e.zx, px) + mul32(e.zy, py) + mul32(e.zz, pz)) >> FM::FIX);
}

// p is changed before t is added, so t must be another object; with t == p the result would be 2 M
// p.
void Matrix33::transform(const Vec& p, const Vec& t) {
    transform(p);
    p->add(t);
}

// Column k of the product is m applied to column k. m must not be this matrix, since its axisX
// would change before axisY is transformed.
void Matrix33::append(const JavaPtr<Matrix33>& m) {
    m->transform(axisX);
    m->transform(axisY);
    m->transform(axisZ);
}

// append() multiplies on the left, so the product is built in a copy of m and then copied back.
void Matrix33::prepend(const JavaPtr<Matrix33>& m) {
    Local product;
    product->set(m);
    product->append(JavaPtr<Matrix33>(this));
    set(product);
}

void Matrix33::appendInverse(const JavaPtr<Matrix33>& m) {
    m->invTransform(axisX);
    m->invTransform(axisY);
    m->invTransform(axisZ);
}

Matrix33::Vec Matrix33::getAxis(int32_t i) {
    switch (i) {
        case 0:
            return axisX;
        case 1:
            return axisY;
        case 2:
            return axisZ;
        default:
            return nullptr;
    }
}

int32_t Matrix33::getAxisComponent(int32_t i, int32_t c) {
    const Vec& axis = i == 0 ? axisX : i == 1 ? axisY : axisZ;
    switch (c) {
        case 0:
            return axis->x;
        case 1:
            return axis->y;
        case 2:
            return axis->z;
        default:
            return 0;
    }
}

// The leftmost factor is listed first, so a vector meets the Z turn first. Reset a reused matrix
// beforehand if three zero angles should give the identity.
void Matrix33::rotateXYZ(int32_t ax, int32_t ay, int32_t az) {
    math::axes::composeTurns(*this, {{0, ax}, {1, ay}, {2, az}});
}

void Matrix33::rotateZYX(int32_t ax, int32_t ay, int32_t az) {
    math::axes::composeTurns(*this, {{2, az}, {1, ay}, {0, ax}});
}

void Matrix33::multiply(const JavaPtr<Matrix33>& a, const JavaPtr<Matrix33>& b) {
    Elements e(*a);
    const Vec* columns[3] = {&b->axisX, &b->axisY, &b->axisZ};
    const Vec* targets[3] = {&axisX, &axisY, &axisZ};
    // Each column of b is read whole before the same column here is written; the elements of a
    // were taken up front.
    for (int k = 0; k < 3; ++k) {
        const Point3D& c = **columns[k];
        int32_t px = c.x, py = c.y, pz = c.z;
        (*targets[k])->set(e.rowX(px, py, pz), e.rowY(px, py, pz), e.rowZ(px, py, pz));
    }
}

void Matrix33::multiply(const JavaPtr<Matrix33>& m) {
    Local old;
    old->set(JavaPtr<Matrix33>(this));
    multiply(old, m);
}

void Matrix33::transpose3X3() {
    math::axes::transpose(*this);
}

// Unlike rotateZYX(), this replaces the matrix even for zero angles. With sin(ax) = ONE, cos(ax) =
// 0 and the other angles zero, Y becomes (0, 0, ONE) and Z becomes (0, -ONE, 0).
void Matrix33::rotateZYXFast(int32_t ax, int32_t ay, int32_t az) {
    int32_t sx = FM::sin(ax), cx = FM::cos(ax);
    int32_t sy = FM::sin(ay), cy = FM::cos(ay);
    int32_t sz = FM::sin(az), cz = FM::cos(az);
    int32_t sxy = mulNarrow(sx, sy);
    int32_t cxsy = mulNarrow(sy, cx);
    axisX->set(mulNarrow(cy, cz), mulNarrow(sz, cy), -sy);
    axisY->set(mulNarrow(cz, sxy) - mulNarrow(sz, cx), (mul32(cx, cz) + mul32(sz, sxy)) >> FM::FIX,
               mulNarrow(sx, cy));
    axisZ->set(mulNarrow(sx, sz) + mulNarrow(cz, cxsy),
               (mul32(sz, cxsy) - mul32(cz, sx)) >> FM::FIX, mulNarrow(cx, cy));
}

bool Matrix33::isEqual(const JavaPtr<Matrix33>& m) {
    return m != nullptr && axisX->isEqual(m->axisX) && axisY->isEqual(m->axisY) &&
           axisZ->isEqual(m->axisZ);
}

// Callers share this one object and must not change it; getLocal(IDENTITY()) gives a copy to work
// on.
const JavaPtr<Matrix33>& Matrix33::IDENTITY() {
    return statics->identity;
}

JavaPtr<Matrix33> Matrix33::getLocal(const JavaPtr<Matrix33>& m) {
    JavaPtr<Matrix33> local = Pool::getLocal();
    local->set(m);
    return local;
}

// A repeat call keeps the existing identity object, so references from IDENTITY() still point at
// it.
void Matrix33::Matrix33_globalStaticCreate() {
    if (!statics.exists()) {
        statics.create().identity = jnew<Matrix33>();
    }
    Pool::create("core.Matrix33");
    java::lang::Class::registerClass("core.Matrix33",
                                     []() -> JavaPtr<Object> { return jnew<Matrix33>(); });
}

}  // namespace core

/*
 * Builds and applies transforms made of three column vectors and a translation, so that a point p
 * maps to R p + trans. Points go through transform(), while directions go through rotate(), which
 * leaves the translation out; append() uses both, one for the columns and one for trans.
 * Matrix34_globalStaticCreate() has to run before IDENTITY() or the temporaries are used.
 * rotateZYXFast() also borrows a Matrix33 temporary, so the pool of that class must exist by then.
 */
#include "core/Matrix34.h"

#include <utility>

#include "JavaInt.h"
#include "StaticHolder.h"
#include "core/math/AxisOps.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "java/lang/Class.h"

namespace core {

using math::FM;
using namespace math::ops;

namespace {

struct Statics {
    JavaPtr<Matrix34> identity;
};
StaticHolder<Statics> statics;

// The twelve values read once, so that a loop does not chase the vectors.
struct Elements : math::axes::Rows {
    int32_t tx, ty, tz;  // translation

    explicit Elements(const Matrix34& m)
        : Rows(m), tx(m.trans->x), ty(m.trans->y), tz(m.trans->z) {}

    // dst[d..d+2] = R src[s..s+2] + trans.
    void apply(const JArray<int32_t>& src, int32_t s, JArray<int32_t>& dst, int32_t d) const {
        int32_t px = src[s], py = src[s + 1], pz = src[s + 2];
        dst[d] = rowX(px, py, pz) + tx;
        dst[d + 1] = rowY(px, py, pz) + ty;
        dst[d + 2] = rowZ(px, py, pz) + tz;
    }
};

// (a x b) >> FIX for a 32-bit a and a 64-bit b, kept in 64 bits.
struct Wide3 {
    int64_t x, y, z;
};

// The 64-bit b widens every product, so no cast is needed. The shift brings a product of two
// scaled values back to a single scale.
Wide3 crossWide(int32_t ax, int32_t ay, int32_t az, const Wide3& b) {
    return {(ay * b.z - az * b.y) >> FM::FIX, (az * b.x - ax * b.z) >> FM::FIX,
            (ax * b.y - ay * b.x) >> FM::FIX};
}

// (v << FIX) / root for each component; a zero root keeps the column.
void storeNormalised(const Wide3& v, Point3D& column) {
    // The squares of a very short v can shift down to 0, which makes the root 0; returning early
    // then avoids a division by zero.
    int64_t root = FM::sqrt64((v.x * v.x + v.y * v.y + v.z * v.z) >> FM::FIX);
    if (root == 0) {
        return;
    }
    column.set(low32(jv::div(jv::shl(v.x, FM::FIX), root)),
               low32(jv::div(jv::shl(v.y, FM::FIX), root)),
               low32(jv::div(jv::shl(v.z, FM::FIX), root)));
}

}  // namespace

Matrix34::~Matrix34() = default;

Matrix34* Matrix34::VELMinvokeconstructor() {
    axisX = jnew<Point3D>(Point3D::X());
    axisY = jnew<Point3D>(Point3D::Y());
    axisZ = jnew<Point3D>(Point3D::Z());
    trans = jnew<Point3D>(Point3D::ZERO());
    return this;
}

JavaPtr<java::lang::String> Matrix34::toString() {
    return nullptr;
}

void Matrix34::setIdentity() {
    set(Point3D::X(), Point3D::Y(), Point3D::Z(), Point3D::ZERO());
}

void Matrix34::set(const Vec& a, const Vec& b, const Vec& c, const Vec& t) {
    axisX->set(a);
    axisY->set(b);
    axisZ->set(c);
    trans->set(t);
}

// Changes the columns only; trans keeps its old value, unlike in the overload that takes t.
void Matrix34::set(const JavaPtr<Matrix33>& m) {
    setColumnsFrom(*m);
}

void Matrix34::set(const JavaPtr<Matrix33>& m, const Vec& t) {
    setColumnsFrom(*m);
    trans->set(t);
}

void Matrix34::set(const JavaPtr<Matrix34>& m) {
    set(m->axisX, m->axisY, m->axisZ, m->trans);
}

void Matrix34::setColumnsFrom(const Matrix33& m) {
    axisX->set(m.axisX);
    axisY->set(m.axisY);
    axisZ->set(m.axisZ);
}

// Reads twelve ints, columns first and trans last, and returns the offset just past them: off = 24
// gives 36, so packed records can be read in a chain.
int32_t Matrix34::setRotTrans(const IntArray& a, int32_t off) {
    axisX->set(a, off);
    axisY->set(a, off + 3);
    axisZ->set(a, off + 6);
    trans->set(a, off + 9);
    return off + 12;
}

// The same twelve ints in another order: trans at off, the columns from off + 3.
int32_t Matrix34::setTransRot(const IntArray& a, int32_t off) {
    trans->set(a, off);
    axisX->set(a, off + 3);
    axisY->set(a, off + 6);
    axisZ->set(a, off + 9);
    return off + 12;
}

void Matrix34::setTrans(const Vec& p) {
    trans->set(p);
}

void Matrix34::setTrans(int32_t tx, int32_t ty, int32_t tz) {
    trans->set(tx, ty, tz);
}

void Matrix34::lookAt(const Vec& eye, const Vec& up, const Vec& target) {
    // Read every input first: any of them may be one of this matrix's vectors.
    int32_t ex = eye->x, ey = eye->y, ez = eye->z;
    int32_t ux = up->x, uy = up->y, uz = up->z;
    int32_t dx = target->x - ex, dy = target->y - ey, dz = target->z - ez;
    // axisY serves as scratch space for up until axisX has been computed from it.
    axisY->set(ux, uy, uz);
    axisZ->set(dx, dy, dz);
    int32_t l = axisZ->length();
    // Above TWO the divisor is a sixteenth of the length, so Z becomes about 16 * ONE long: dx = l
    // = 32 * ONE gives d = 2 * ONE and a Z.x of 16 * ONE. Shorter differences come out about ONE
    // long. Only the direction matters until unit() at the end.
    int32_t d = l > FM::TWO ? l >> 4 : l;
    if (d != 0) {
        axisZ->set(jv::div(jv::shl(dx, FM::FIX), d), jv::div(jv::shl(dy, FM::FIX), d),
                   jv::div(jv::shl(dz, FM::FIX), d));
    } else {
        // Closer than the length can resolve (a squared length below ONE):
        // unit() scales such a short difference up, so the cross products
        // below still see a full-length view direction. eye = target stays a
        // zero frame.
        axisZ->unit();
    }
    // The order matters: X needs up, still held in axisY, and Y then needs the new X. An up
    // parallel to the view makes X zero.
    axisX->cross(axisY, axisZ);
    axisY->cross(axisZ, axisX);
    axisX->unit();
    axisY->unit();
    axisZ->unit();
    trans->set(ex, ey, ez);
}

void Matrix34::orientAtY(const Vec& from, const Vec& to) {
    math::axes::orientAtY(*this, from, to);
}

void Matrix34::setRotationX(int32_t c, int32_t s) {
    math::axes::setRotationX(*this, c, s);
}

void Matrix34::setRotationX(int32_t angle) {
    setRotationX(FM::cos(angle), FM::sin(angle));
}

void Matrix34::setRotationY(int32_t c, int32_t s) {
    math::axes::setRotationY(*this, c, s);
}

void Matrix34::setRotationY(int32_t angle) {
    setRotationY(FM::cos(angle), FM::sin(angle));
}

void Matrix34::setRotationZ(int32_t c, int32_t s) {
    math::axes::setRotationZ(*this, c, s);
}

void Matrix34::setRotationZ(int32_t angle) {
    setRotationZ(FM::cos(angle), FM::sin(angle));
}

void Matrix34::setScale(int32_t s) {
    setScale(s, s, s);
}

// Multiplies the present columns, so scaling by two twice gives four, and trans is not scaled.
// Matrix33::setScale() replaces the matrix instead.
void Matrix34::setScale(int32_t sx, int32_t sy, int32_t sz) {
    axisX->scale(sx);
    axisY->scale(sy);
    axisZ->scale(sz);
}

// Keeps the direction of X, takes Y = Z x X and then Z = X x Y; the old Y does not enter the
// result. If X and Z are parallel, the cross products are zero and axisY and axisZ stay as they
// were.
void Matrix34::orthoNormalize() {
    const Point3D& x = *axisX;
    const Point3D& z = *axisZ;
    // Both cross products use axisX before unit() changes it.
    Wide3 y = {(mul64(z.y, x.z) - mul64(z.z, x.y)) >> FM::FIX,
               (mul64(z.z, x.x) - mul64(z.x, x.z)) >> FM::FIX,
               (mul64(z.x, x.y) - mul64(z.y, x.x)) >> FM::FIX};
    Wide3 newZ = crossWide(x.x, x.y, x.z, y);
    axisX->unit();
    storeNormalised(y, *axisY);
    storeNormalised(newZ, *axisZ);
}

// src and dst may be one array with equal offsets, but with dOff = so + 3 each result would
// overwrite the next triple before it is read.
void Matrix34::transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                         int32_t n) {
    Elements e(*this);
    for (int32_t i = 0; i < n; ++i) {
        e.apply(*src, so + 3 * i, *dst, dOff + 3 * i);
    }
}

void Matrix34::transform(const IntArray& v, int32_t off, const Vec& out) {
    Elements e(*this);
    int32_t px = (*v)[off], py = (*v)[off + 1], pz = (*v)[off + 2];
    out->set(e.rowX(px, py, pz) + e.tx, e.rowY(px, py, pz) + e.ty, e.rowZ(px, py, pz) + e.tz);
}

void Matrix34::transform(const IntArray& src, int32_t so, const IntArray& dst, int32_t dOff,
                         int32_t n, int32_t stride) {
    Elements e(*this);
    for (int32_t i = 0; i < n; ++i) {
        e.apply(*src, so + i * stride, *dst, dOff + i * stride);
    }
}

void Matrix34::transform(const IntArray& src, int32_t so, int32_t sstride, const IntArray& dst,
                         int32_t dOff, int32_t dstride, int32_t n) {
    Elements e(*this);
    for (int32_t i = 0; i < n; ++i) {
        e.apply(*src, so + i * sstride, *dst, dOff + i * dstride);
    }
}

void Matrix34::transform(const Vec& p) {
    Elements e(*this);
    int32_t px = p->x, py = p->y, pz = p->z;
    p->set(e.rowX(px, py, pz) + e.tx, e.rowY(px, py, pz) + e.ty, e.rowZ(px, py, pz) + e.tz);
}

// append() needs this for the columns, which are directions and must not pick up the translation.
void Matrix34::rotate(const Vec& p) {
    Elements e(*this);
    int32_t px = p->x, py = p->y, pz = p->z;
    p->set(e.rowX(px, py, pz), e.rowY(px, py, pz), e.rowZ(px, py, pz));
}

// Takes trans off first, then multiplies by the transpose, which undoes transform() only for
// orthonormal columns. With identity columns and trans = (5, 0, 0), p = (7, 0, 0) gives (2, 0, 0).
void Matrix34::invTransform(const Vec& p) {
    Elements e(*this);
    int32_t px = p->x - e.tx, py = p->y - e.ty, pz = p->z - e.tz;
    p->set((mul32(e.xx, px) + mul32(e.xy, py) + mul32(e.xz, pz)) >> FM::FIX,
           (mul32(e.yx, px) + mul32(e.yy, py) + mul32(e.yz, pz)) >> FM::FIX,
           (mul32(e.zx, px) + mul32(e.zy, py) + mul32(e.zz, pz)) >> FM::FIX);
}

// this = m . this, so m acts last. If m only translates by (0, 5, 0), a trans of (1, 0, 0) becomes
// (1, 5, 0). m must not be this matrix, because its columns would change between the calls.
void Matrix34::append(const JavaPtr<Matrix34>& m) {
    m->rotate(axisX);
    m->rotate(axisY);
    m->rotate(axisZ);
    m->transform(trans);
}

// this = this . m, so m acts first on a point.
void Matrix34::prepend(const JavaPtr<Matrix34>& m) {
    Local product;
    product->set(m);
    product->append(JavaPtr<Matrix34>(this));
    set(product.get());
}

// Multiplies the columns on the left by the transpose of m and leaves trans alone, so the frame
// turns about its own origin.
void Matrix34::appendInverse(const JavaPtr<Matrix33>& m) {
    m->invTransform(axisX);
    m->invTransform(axisY);
    m->invTransform(axisZ);
}

// this = a . b, with translation R b.trans + a.trans, where R is the 3 x 3 part of a. That sum is
// finished before a column or trans is written, so the writes cannot affect it.
void Matrix34::multiply(const JavaPtr<Matrix34>& a, const JavaPtr<Matrix34>& b) {
    Elements e(*a);
    const Point3D& bt = *b->trans;
    int32_t tx = e.rowX(bt.x, bt.y, bt.z) + e.tx;
    int32_t ty = e.rowY(bt.x, bt.y, bt.z) + e.ty;
    int32_t tz = e.rowZ(bt.x, bt.y, bt.z) + e.tz;
    const Vec* columns[3] = {&b->axisX, &b->axisY, &b->axisZ};
    const Vec* targets[3] = {&axisX, &axisY, &axisZ};
    for (int k = 0; k < 3; ++k) {
        const Point3D& c = **columns[k];
        int32_t px = c.x, py = c.y, pz = c.z;
        (*targets[k])->set(e.rowX(px, py, pz), e.rowY(px, py, pz), e.rowZ(px, py, pz));
    }
    trans->set(tx, ty, tz);
}

void Matrix34::multiply(const JavaPtr<Matrix34>& m) {
    Local old;
    old->set(JavaPtr<Matrix34>(this));
    multiply(old, m);
}

void Matrix34::transpose3X3() {
    math::axes::transpose(*this);
}

void Matrix34::rotateXYZ(int32_t ax, int32_t ay, int32_t az) {
    math::axes::composeTurns(*this, {{0, ax}, {1, ay}, {2, az}});
}

void Matrix34::rotateZYX(int32_t ax, int32_t ay, int32_t az) {
    math::axes::composeTurns(*this, {{2, az}, {1, ay}, {0, ax}});
}

// Replaces the whole matrix and clears trans, so a translation has to be set after this call.
void Matrix34::rotateZYXFast(int32_t ax, int32_t ay, int32_t az) {
    Matrix33::Local rotation;
    rotation->rotateZYXFast(ax, ay, az);
    setColumnsFrom(*rotation);
    trans->set(0, 0, 0);
}

// Columns and trans are blended separately, and nothing here makes the columns orthonormal again;
// orthoNormalize() can follow.
void Matrix34::blend(const JavaPtr<Matrix34>& m, int32_t t) {
    axisX->blend(m->axisX, t);
    axisY->blend(m->axisY, t);
    axisZ->blend(m->axisZ, t);
    trans->blend(m->trans, t);
}

// Callers share this one object and must not change it.
const JavaPtr<Matrix34>& Matrix34::IDENTITY() {
    return statics->identity;
}

void Matrix34::Matrix34_globalStaticCreate() {
    if (!statics.exists()) {
        statics.create().identity = jnew<Matrix34>();
    }
    Pool::create("core.Matrix34");
    java::lang::Class::registerClass("core.Matrix34",
                                     []() -> JavaPtr<Object> { return jnew<Matrix34>(); });
}

}  // namespace core

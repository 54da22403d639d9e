/*
 * Does 3D vector arithmetic in fixed point, in place, and owns the shared constant axes. Methods
 * that change the vector compute all three components first and mostly store them through set, so
 * an argument may often be this vector itself. Product width differs by method: scale, dot, cross
 * and the blends go through 64 bits, while setScaled, addScaled, subScaled and the squares in unit
 * stay in 32 bits and depend on the size of their input. Point3D_globalStaticCreate has to run
 * first, because it creates both the pool behind getLocal and the axes that getRandomNormal and
 * the accessors use.
 */
#include "core/Point3D.h"

#include "JavaInt.h"
#include "StaticHolder.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "java/lang/Class.h"

namespace core {

using math::FM;
using namespace math::ops;

namespace {

// One set of constant vectors shared by every caller of the accessors.
struct Statics {
    JavaPtr<Point3D> zero, x, y, z, negX, negY, negZ;
};
StaticHolder<Statics> statics;

// Above this largest component unit() divides the vector down, so that three
// 32-bit squares cannot overflow.
constexpr int32_t UNIT_MAX_COMPONENT = 26000;
// At or below this largest component unit() scales the vector up first.
constexpr int32_t UNIT_MIN_COMPONENT = 500;

// The sum is exact, but only the low 32 bits of the shifted result are kept, so it is a true
// squared length only below 2^31, that is for lengths under about 1482910 units.
int32_t sumOfSquaresWide(int32_t x, int32_t y, int32_t z) {
    return low32((mul64(x, x) + mul64(y, y) + mul64(z, z)) >> FM::FIX);
}

// a c (ONE - t) + t b, wide.
int32_t mix(int32_t a, int32_t b, int32_t t) {
    // Weighting both ends avoids forming b - a, which could wrap in 32 bits for values far apart.
    // With a = 100, b = 200 and t = 256 this is (76800 + 51200) >> 10 = 125.
    return low32((mul64(a, FM::ONE - t) + mul64(t, b)) >> FM::FIX);
}

}  // namespace

Point3D* Point3D::VELMinvokeconstructor(int32_t px, int32_t py, int32_t pz) {
    set(px, py, pz);
    return this;
}

Point3D* Point3D::VELMinvokeconstructor(const JavaPtr<Point3D>& p) {
    set(p);
    return this;
}

JavaPtr<java::lang::String> Point3D::toString() {
    return nullptr;
}

void Point3D::set(int32_t px, int32_t py, int32_t pz) {
    x = px;
    y = py;
    z = pz;
}

void Point3D::set(const IntArray& a, int32_t off) {
    set((*a)[off], (*a)[off + 1], (*a)[off + 2]);
}

void Point3D::setFromResource(int32_t res, int32_t row, int32_t column) {
    x = RM::getValue(res, row, column);
    y = RM::getValue(res, row, column + 1);
    z = RM::getValue(res, row, column + 2);
}

void Point3D::setFromResource(int32_t res, int32_t i) {
    x = RM::getValue(res, i);
    y = RM::getValue(res, i + 1);
    z = RM::getValue(res, i + 2);
}

void Point3D::storeToResource(int32_t res, int32_t row, int32_t column) {
    RM::setValue(res, row, column, x);
    RM::setValue(res, row, column + 1, y);
    RM::setValue(res, row, column + 2, z);
}

void Point3D::set(const JavaPtr<Point3D>& p) {
    set(p->x, p->y, p->z);
}

// Each 32-bit product must stay below 2^31 in magnitude: with s = 1024, components must be smaller
// than 2097152. Use set and then scale for larger values.
void Point3D::setScaled(const JavaPtr<Point3D>& p, int32_t s) {
    set(mulNarrow(p->x, s), mulNarrow(p->y, s), mulNarrow(p->z, s));
}

int32_t Point3D::store(const IntArray& a, int32_t off) {
    (*a)[off] = x;
    (*a)[off + 1] = y;
    (*a)[off + 2] = z;
    return off + 3;
}

void Point3D::setDiff(const JavaPtr<Point3D>& a, const JavaPtr<Point3D>& b) {
    set(a->x - b->x, a->y - b->y, a->z - b->z);
}

void Point3D::blend(const JavaPtr<Point3D>& p, int32_t t) {
    if (t == 0) {
        return;
    }
    if (t == FM::ONE) {
        set(p);
        return;
    }
    set(x + mulWide(p->x - x, t), y + mulWide(p->y - y, t), z + mulWide(p->z - z, t));
}

// a or b may be this vector, since all three results are computed before set stores them.
void Point3D::setBlend(const JavaPtr<Point3D>& a, const JavaPtr<Point3D>& b, int32_t t) {
    if (t == 0) {
        set(a);
        return;
    }
    if (t == FM::ONE) {
        set(b);
        return;
    }
    set(a->x + mulWide(b->x - a->x, t), a->y + mulWide(b->y - a->y, t),
        a->z + mulWide(b->z - a->z, t));
}

void Point3D::setBlend(const IntArray& a, int32_t oa, const IntArray& b, int32_t ob, int32_t t) {
    if (t == 0) {
        set(a, oa);
        return;
    }
    if (t == FM::ONE) {
        set(b, ob);
        return;
    }
    set(mix((*a)[oa], (*b)[ob], t), mix((*a)[oa + 1], (*b)[ob + 1], t),
        mix((*a)[oa + 2], (*b)[ob + 2], t));
}

int32_t Point3D::dot(const JavaPtr<Point3D>& p) {
    return dot(p->x, p->y, p->z);
}

int32_t Point3D::dot(int32_t px, int32_t py, int32_t pz) {
    return low32((mul64(x, px) + mul64(y, py) + mul64(z, pz)) >> FM::FIX);
}

// Right-handed: X cross Y gives Z, as 1024 * 1024 >> 10 = 1024 lands in z. The length is the
// product of both lengths and the sine between them, so callers needing a direction call unit
// afterwards.
void Point3D::cross(const JavaPtr<Point3D>& a, const JavaPtr<Point3D>& b) {
    int32_t ax = a->x, ay = a->y, az = a->z;
    int32_t bx = b->x, by = b->y, bz = b->z;
    set(low32((mul64(ay, bz) - mul64(az, by)) >> FM::FIX),
        low32((mul64(az, bx) - mul64(ax, bz)) >> FM::FIX),
        low32((mul64(ax, by) - mul64(ay, bx)) >> FM::FIX));
}

// Brings the largest component into a middle range, then divides by the length. The range matters
// because the squares here are 32-bit, unlike those in length.
void Point3D::unit() {
    int32_t m = jabs(x);
    m = jabs(y) > m ? jabs(y) : m;
    m = jabs(z) > m ? jabs(z) : m;
    if (m == 0) {
        return;
    }
    if (m <= UNIT_MIN_COMPONENT) {
        // A vector such as (3, 4, 0) would lose most of its squared length in the shift below;
        // with m = 4 and f = 256 it becomes (768, 1024, 0) first.
        int32_t f = FM::ONE / m;
        set(mul32(x, f), mul32(y, f), mul32(z, f));
    } else if (m > UNIT_MAX_COMPONENT) {
        // The + 1 makes the quotient of the largest component fall under the limit: m = 60000
        // gives k = 3 and a component of 20000.
        int32_t k = m / UNIT_MAX_COMPONENT + 1;
        set(x / k, y / k, z / k);
    }
    // At the limit this is 3 * 26000 * 26000 = 2028000000, just under the int maximum of
    // 2147483647, so raising UNIT_MAX_COMPONENT much would overflow it.
    int32_t squares = mul32(x, x) + mul32(y, y) + mul32(z, z);
    int32_t len = FM::sqrt(squares >> FM::FIX);
    if (len == 0) {
        len = 1;
    }
    set(jv::div(jv::shl(x, FM::FIX), len), jv::div(jv::shl(y, FM::FIX), len),
        jv::div(jv::shl(z, FM::FIX), len));
}

void Point3D::add(const JavaPtr<Point3D>& p) {
    set(x + p->x, y + p->y, z + p->z);
}

void Point3D::addScaled(const JavaPtr<Point3D>& p, int32_t s) {
    set(x + mulNarrow(p->x, s), y + mulNarrow(p->y, s), z + mulNarrow(p->z, s));
}

void Point3D::add(int32_t dx, int32_t dy, int32_t dz) {
    set(x + dx, y + dy, z + dz);
}

void Point3D::sub(const JavaPtr<Point3D>& p) {
    set(x - p->x, y - p->y, z - p->z);
}

void Point3D::subScaled(const JavaPtr<Point3D>& p, int32_t s) {
    set(x - mulNarrow(p->x, s), y - mulNarrow(p->y, s), z - mulNarrow(p->z, s));
}

void Point3D::sub(int32_t dx, int32_t dy, int32_t dz) {
    set(x - dx, y - dy, z - dz);
}

void Point3D::scale(int32_t s) {
    if (s == FM::ONE) {
        return;
    }
    // Same result as the product, since c * 512 >> 10 equals c >> 1; both round down, so -3
    // becomes -2.
    if (s == FM::HALF) {
        set(x >> 1, y >> 1, z >> 1);
        return;
    }
    set(mulWide(x, s), mulWide(y, s), mulWide(z, s));
}

void Point3D::scale(int32_t sx, int32_t sy, int32_t sz) {
    set(mulWide(x, sx), mulWide(y, sy), mulWide(z, sz));
}

void Point3D::negate() {
    set(-x, -y, -z);
}

void Point3D::div(int32_t d) {
    if (d == 0) {
        return;
    }
    // Widened so that the shift keeps the high bits; only the final quotient is cut to 32 bits.
    auto quotient = [d](int32_t c) {
        return low32(jv::div(jv::shl(static_cast<int64_t>(c), FM::FIX), static_cast<int64_t>(d)));
    };
    set(quotient(x), quotient(y), quotient(z));
}

void Point3D::shiftL(int32_t n) {
    set(jv::shl(x, n), jv::shl(y, n), jv::shl(z, n));
}

void Point3D::shiftR(int32_t n) {
    set(jv::shr(x, n), jv::shr(y, n), jv::shr(z, n));
}

int32_t Point3D::length() {
    return FM::sqrt(sumOfSquaresWide(x, y, z));
}

// Leaves a zero vector alone, as it has no direction to stretch and would make the division below
// fail.
void Point3D::setLength(int32_t len) {
    int32_t l = length();
    if (l == 0 || l == len) {
        return;
    }
    scale(low32(jv::shl(static_cast<int64_t>(len), FM::FIX) / l));
}

// Shortens only: a vector already within len keeps its exact components and avoids the rounding of
// a rescale.
void Point3D::capLength(int32_t len) {
    int32_t l = length();
    if (l == 0 || l <= len) {
        return;
    }
    scale(low32(jv::shl(static_cast<int64_t>(len), FM::FIX) / l));
}

int64_t Point3D::sqrLength() {
    return (mul64(x, x) + mul64(y, y) + mul64(z, z)) >> FM::FIX;
}

void Point3D::min(const JavaPtr<Point3D>& p) {
    set(p->x < x ? p->x : x, p->y < y ? p->y : y, p->z < z ? p->z : z);
}

void Point3D::max(const JavaPtr<Point3D>& p) {
    set(p->x > x ? p->x : x, p->y > y ? p->y : y, p->z > z ? p->z : z);
}

int32_t Point3D::distSquared(const JavaPtr<Point3D>& p) {
    return sumOfSquaresWide(p->x - x, p->y - y, p->z - z);
}

int32_t Point3D::distSquared(const JavaPtr<Point3D>& a, const JavaPtr<Point3D>& b) {
    return sumOfSquaresWide(b->x - a->x, b->y - a->y, b->z - a->z);
}

int32_t Point3D::dist(const JavaPtr<Point3D>& p) {
    return FM::sqrt(distSquared(p));
}

bool Point3D::checkDistance(int32_t d) {
    return jabs(x) <= d && jabs(y) <= d && jabs(z) <= d;
}

// n must have length ONE, since it enters twice, in the dot product and in the scaled copy. For
// (2048, 3072, 0) and n = Y the dot is 3072, the copy becomes (0, 3072, 0) and (2048, 0, 0)
// remains. Scaling a pooled copy leaves n, which may be a shared axis, unchanged.
void Point3D::projectToPlane(const JavaPtr<Point3D>& n) {
    Local along;
    along->set(n);
    along->scale(dot(n));
    sub(along);
}

bool Point3D::isAlmost(const JavaPtr<Point3D>& p, int32_t e) {
    return distSquared(p) <= e;
}

bool Point3D::isEqual(const JavaPtr<Point3D>& p) {
    return p != nullptr && p->x == x && p->y == y && p->z == z;
}

// Crossing with Y gives almost nothing for a vector close to Y, so X takes its place there. The 10
// is a squared distance in fixed point and covers vectors up to 106 units (about 0.1) from Y.
void Point3D::getRandomNormal(const JavaPtr<Point3D>& out) {
    JavaPtr<Point3D> self(this);
    out->cross(self, isAlmost(Y(), 10) ? X() : Y());
}

void Point3D::blend(const IntArray& a, int32_t oa, const JavaPtr<Point3D>& p, int32_t t) {
    if (t == 0) {
        return;
    }
    if (t == FM::ONE) {
        p->store(a, oa);
        return;
    }
    (*a)[oa] = mix((*a)[oa], p->x, t);
    (*a)[oa + 1] = mix((*a)[oa + 1], p->y, t);
    (*a)[oa + 2] = mix((*a)[oa + 2], p->z, t);
}

void Point3D::blend(const IntArray& a, int32_t oa, const IntArray& b, int32_t ob, int32_t t) {
    if (t == 0) {
        return;
    }
    // Each element of a is read before it is overwritten, so a and b may be the same range.
    for (int32_t k = 0; k < 3; ++k) {
        (*a)[oa + k] = t == FM::ONE ? (*b)[ob + k] : mix((*a)[oa + k], (*b)[ob + k], t);
    }
}

// Like the accessors below, returns the shared object itself, so changing it through the pointer
// would change the constant for all users; take a getLocal copy to modify one.
const JavaPtr<Point3D>& Point3D::ZERO() {
    return statics->zero;
}
const JavaPtr<Point3D>& Point3D::X() {
    return statics->x;
}
const JavaPtr<Point3D>& Point3D::Y() {
    return statics->y;
}
const JavaPtr<Point3D>& Point3D::Z() {
    return statics->z;
}
const JavaPtr<Point3D>& Point3D::NEGX() {
    return statics->negX;
}
const JavaPtr<Point3D>& Point3D::NEGY() {
    return statics->negY;
}
const JavaPtr<Point3D>& Point3D::NEGZ() {
    return statics->negZ;
}

// The temporary is a separate copy, so the caller can change it without touching p, and hands it
// back with freeLocal.
JavaPtr<Point3D> Point3D::getLocal(const JavaPtr<Point3D>& p) {
    JavaPtr<Point3D> local = Pool::getLocal();
    local->set(p);
    return local;
}

JavaPtr<Point3D> Point3D::getLocal(int32_t px, int32_t py, int32_t pz) {
    JavaPtr<Point3D> local = Pool::getLocal();
    local->set(px, py, pz);
    return local;
}

void Point3D::Point3D_globalStaticCreate() {
    // On a repeated call the existing axes stay, so pointers to them that callers already hold
    // still name the current constants.
    if (!statics.exists()) {
        Statics& s = statics.create();
        s.zero = jnew<Point3D>(0, 0, 0);
        s.x = jnew<Point3D>(FM::ONE, 0, 0);
        s.y = jnew<Point3D>(0, FM::ONE, 0);
        s.z = jnew<Point3D>(0, 0, FM::ONE);
        s.negX = jnew<Point3D>(-FM::ONE, 0, 0);
        s.negY = jnew<Point3D>(0, -FM::ONE, 0);
        s.negZ = jnew<Point3D>(0, 0, -FM::ONE);
    }
    Pool::create("core.Point3D");
    java::lang::Class::registerClass("core.Point3D",
                                     []() -> JavaPtr<Object> { return jnew<Point3D>(); });
}

}  // namespace core

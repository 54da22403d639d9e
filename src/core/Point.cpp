/*
 * Does 2D vector arithmetic in fixed point and lets the same two numbers serve as a rotation (cos,
 * sin). Where two products are combined, they are summed in 64 bits and shifted down once, so
 * rounding happens once and narrowing comes last. setLength and capLength measure with length and
 * then rescale, while dist and isAlmost build on distSquared. The transform and invTransform
 * methods write to their arguments and keep this vector as the rotation; append goes the other way
 * and turns this vector. Point_globalStaticCreate creates the pool, so it has to run before
 * getLocal is used.
 */
#include "core/Point.h"

#include "JavaInt.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "java/lang/Class.h"

namespace core {

using math::FM;
using namespace math::ops;

namespace {

// Squared length at or above which unit() would overflow: (x^2 + y^2) >> FIX
// must fit a positive int, and x << FIX must not wrap.
constexpr uint64_t UNIT_SQUARE_LIMIT = uint64_t{1} << 41;

// Widens before negating, because the magnitude of the smallest int, 2147483648, does not fit an
// int32_t.
uint64_t magnitude(int32_t v) {
    int64_t wide = v;
    return static_cast<uint64_t>(wide < 0 ? -wide : wide);
}

// Unsigned, since two components of magnitude 2^31 sum to 2^63, one more than an int64_t can hold.
uint64_t squareSum(int32_t x, int32_t y) {
    return magnitude(x) * magnitude(x) + magnitude(y) * magnitude(y);
}

}  // namespace

Point* Point::VELMinvokeconstructor(int32_t px, int32_t py) {
    set(px, py);
    return this;
}

JavaPtr<java::lang::String> Point::toString() {
    return Object::toString();
}

void Point::set(int32_t px, int32_t py) {
    x = px;
    y = py;
}

void Point::set(const IntArray& a, int32_t off) {
    x = (*a)[off];
    y = (*a)[off + 1];
}

void Point::set(const ShortArray& a, int32_t off) {
    x = (*a)[off];
    y = (*a)[off + 1];
}

void Point::set(const JavaPtr<Point>& p) {
    x = p->x;
    y = p->y;
}

int32_t Point::store(const IntArray& a, int32_t off) {
    (*a)[off] = x;
    (*a)[off + 1] = y;
    return off + 2;
}

void Point::setFromResource(int32_t res, int32_t row, int32_t column) {
    x = RM::getValue(res, row, column);
    y = RM::getValue(res, row, column + 1);
}

void Point::setFromResource(int32_t res, int32_t i) {
    x = RM::getValue(res, i);
    y = RM::getValue(res, i + 1);
}

void Point::setDiff(const JavaPtr<Point>& a, const JavaPtr<Point>& b) {
    x = a->x - b->x;
    y = a->y - b->y;
}

// t is not clamped: from 100 toward 300, t = 512 gives 200, and a t above ONE overshoots p.
void Point::blend(const JavaPtr<Point>& p, int32_t t) {
    x += mulWide(p->x - x, t);
    y += mulWide(p->y - y, t);
}

void Point::setBlend(const JavaPtr<Point>& a, const JavaPtr<Point>& b, int32_t t) {
    int32_t nx = a->x + mulWide(b->x - a->x, t);
    int32_t ny = a->y + mulWide(b->y - a->y, t);
    x = nx;
    y = ny;
}

int32_t Point::dot(const JavaPtr<Point>& p) {
    return dot(p->x, p->y);
}

int32_t Point::dot(int32_t px, int32_t py) {
    return low32((mul64(x, px) + mul64(y, py)) >> FM::FIX);
}

void Point::unit() {
    // Large vectors are first brought below the overflow limit by the
    // smallest arithmetic shift; smaller vectors keep every bit.
    if (squareSum(x, y) >= UNIT_SQUARE_LIMIT) {
        // For (3000000, 0) a shift of 1 leaves 1500000, whose square is still above the limit, so
        // the loop ends at 2 with 750000. Both components take the same shift to keep the
        // direction.
        int32_t shift = 1;
        while (squareSum(x >> shift, y >> shift) >= UNIT_SQUARE_LIMIT) {
            ++shift;
        }
        x >>= shift;
        y >>= shift;
    }
    int32_t ax = jabs(x);
    int32_t ay = jabs(y);
    int32_t m = ax > ay ? ax : ay;
    if (m == 0) {
        return;
    }
    if (m < UNIT_EPS) {
        // Brings the largest component above 512 but not past 1024, so the length is measured with
        // more significant bits: (3, 4) has m = 4 and f = 256 and becomes (768, 1024).
        int32_t f = FM::ONE / m;
        x = mul32(x, f);
        y = mul32(y, f);
    }
    int32_t len = FM::sqrt(low32((mul64(x, x) + mul64(y, y)) >> FM::FIX));
    if (len == 0) {
        len = 1;
    }
    // Dividing (768, 1024) by its length 1280 gives (614, 819), which is ONE long but for
    // rounding.
    x = jv::div(jv::shl(x, FM::FIX), len);
    y = jv::div(jv::shl(y, FM::FIX), len);
}

void Point::add(const JavaPtr<Point>& p) {
    x += p->x;
    y += p->y;
}

void Point::addScaled(const JavaPtr<Point>& p, int32_t s) {
    x += mulWide(p->x, s);
    y += mulWide(p->y, s);
}

void Point::add(int32_t dx, int32_t dy) {
    x += dx;
    y += dy;
}

void Point::sub(const JavaPtr<Point>& p) {
    x -= p->x;
    y -= p->y;
}

void Point::subScaled(const JavaPtr<Point>& p, int32_t s) {
    x -= mulWide(p->x, s);
    y -= mulWide(p->y, s);
}

void Point::sub(int32_t dx, int32_t dy) {
    x -= dx;
    y -= dy;
}

void Point::scale(int32_t s) {
    x = mulWide(x, s);
    y = mulWide(y, s);
}

void Point::negate() {
    x = -x;
    y = -y;
}

void Point::div(int32_t d) {
    if (d == 0) {
        return;
    }
    // Widened before the shift so that no high bits are lost: 2048 divided by 512 gives 4096, that
    // is 2.0 / 0.5 = 4.0.
    x = low32(jv::div(jv::shl(static_cast<int64_t>(x), FM::FIX), static_cast<int64_t>(d)));
    y = low32(jv::div(jv::shl(static_cast<int64_t>(y), FM::FIX), static_cast<int64_t>(d)));
}

void Point::shiftL(int32_t n) {
    x = jv::shl(x, n);
    y = jv::shl(y, n);
}

void Point::shiftR(int32_t n) {
    x = jv::shr(x, n);
    y = jv::shr(y, n);
}

// The shifted sum must fit a positive int, which holds for lengths below about 1482910 units;
// sqrLength keeps the full 64 bits.
int32_t Point::length() {
    return FM::sqrt(low32((mul64(x, x) + mul64(y, y)) >> FM::FIX));
}

void Point::setLength(int32_t len) {
    int32_t l = length();
    if (l == 0 || l == len) {
        return;
    }
    // The factor is itself fixed point: taking (3072, 4096) from length 5120 to 2560 gives 512,
    // hence (1536, 2048). The zero test above also protects this division.
    scale(low32(jv::shl(static_cast<int64_t>(len), FM::FIX) / l));
}

void Point::capLength(int32_t len) {
    int32_t l = length();
    if (l == 0 || l <= len) {
        return;
    }
    scale(low32(jv::shl(static_cast<int64_t>(len), FM::FIX) / l));
}

int64_t Point::sqrLength() {
    return (mul64(x, x) + mul64(y, y)) >> FM::FIX;
}

void Point::min(const JavaPtr<Point>& p) {
    x = p->x < x ? p->x : x;
    y = p->y < y ? p->y : y;
}

void Point::max(const JavaPtr<Point>& p) {
    x = p->x > x ? p->x : x;
    y = p->y > y ? p->y : y;
}

int64_t Point::distSquared(const JavaPtr<Point>& p) {
    int32_t dx = p->x - x;
    int32_t dy = p->y - y;
    return (mul64(dx, dx) + mul64(dy, dy)) >> FM::FIX;
}

int32_t Point::dist(const JavaPtr<Point>& p) {
    return FM::sqrt(low32(distSquared(p)));
}

bool Point::checkDistance(int32_t d) {
    return jabs(x) <= d && jabs(y) <= d;
}

// e bounds the squared distance in fixed point, so e = 256 (0.25) accepts points up to 512 units
// (0.5) apart.
bool Point::isAlmost(const JavaPtr<Point>& p, int32_t e) {
    return distSquared(p) <= e;
}

bool Point::isEqual(const JavaPtr<Point>& p) {
    return p != nullptr && p->x == x && p->y == y;
}

// p must be another object than this, because x is read again after p->x is written. The rotation
// (0, 1024) takes (1024, 0) to (0, 1024).
void Point::transform(const JavaPtr<Point>& p) {
    int32_t px = p->x;
    int32_t py = p->y;
    p->x = low32((mul64(x, px) - mul64(y, py)) >> FM::FIX);
    p->y = low32((mul64(y, px) + mul64(x, py)) >> FM::FIX);
}

void Point::transform(int32_t px, int32_t py, const IntArray& out, int32_t off) {
    int32_t c = x;
    int32_t s = y;
    (*out)[off] = low32((mul64(px, c) - mul64(py, s)) >> FM::FIX);
    (*out)[off + 1] = low32((mul64(px, s) + mul64(py, c)) >> FM::FIX);
}

// Works in place because both coordinates are passed by value before either element is written.
void Point::transform(const IntArray& a, int32_t off) {
    transform((*a)[off], (*a)[off + 1], a, off);
}

void Point::transform(const IntArray& a, int32_t off, int32_t tx, int32_t ty) {
    transform(a, off);
    (*a)[off] += tx;
    (*a)[off + 1] += ty;
}

void Point::transform(const JavaPtr<Point>& p, const JavaPtr<Point>& q) {
    transform(p);
    p->add(q);
}

// Here p is the rotation and this vector the point, so p is only read and the two angles add up.
void Point::append(const JavaPtr<Point>& p) {
    p->transform(JavaPtr<Point>(this));
}

// Multiplies by the transposed rotation, which undoes transform only when this vector has length
// ONE; at length 2048 a round trip would multiply p by 4.
void Point::invTransform(const JavaPtr<Point>& p) {
    int32_t px = p->x;
    int32_t py = p->y;
    p->x = low32((mul64(x, px) + mul64(y, py)) >> FM::FIX);
    p->y = low32((mul64(x, py) - mul64(y, px)) >> FM::FIX);
}

void Point::invTransform(int32_t px, int32_t py, const IntArray& out, int32_t off) {
    int32_t c = x;
    int32_t s = y;
    (*out)[off] = low32((mul64(px, c) + mul64(py, s)) >> FM::FIX);
    (*out)[off + 1] = low32((mul64(py, c) - mul64(px, s)) >> FM::FIX);
}

void Point::setRotation(int32_t angle) {
    x = FM::cos(angle);
    y = FM::sin(angle);
}

// For a rotation (c, s) axis 1 is (s, -c), the image of (0, -ONE) under transform. Any other index
// leaves out unchanged.
void Point::getAxis(int32_t i, const JavaPtr<Point>& out) {
    if (i == 0) {
        out->set(JavaPtr<Point>(this));
    } else if (i == 1) {
        out->set(JavaPtr<Point>(this));
        out->perpCCW();
    }
}

void Point::perpCCW() {
    int32_t oldX = x;
    x = y;
    y = -oldX;
}

JavaPtr<Point> Point::getLocal(const JavaPtr<Point>& p) {
    JavaPtr<Point> local = Pool::getLocal();
    local->set(p);
    return local;
}

void Point::Point_globalStaticCreate() {
    Pool::create("core.Point");
    java::lang::Class::registerClass("core.Point",
                                     []() -> JavaPtr<Object> { return jnew<Point>(); });
}

}  // namespace core

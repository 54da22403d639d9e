/*
 * Does fixed-point quaternion arithmetic on four ints: sums, products, rotation of a point,
 * blending, and conversion to and from matrix columns. The arithmetic methods work out all new
 * components before the four-int set stores them, so an operand may be the object itself. Products
 * are added at their raw scale and shifted down once. Results that are not of unit length by
 * construction, such as a blend or a quaternion built from two vectors or a matrix, are brought
 * back to ONE through length and a division.
 */
#include "core/Quaternion.h"

#include "JavaInt.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "core/math/FixedOps.h"
#include "java/lang/Class.h"

namespace core {

using math::FM;
using namespace math::ops;

namespace {

// Narrow sum of four products, shifted.
int32_t sum4(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e, int32_t f, int32_t g,
             int32_t h) {
    // Shifting the finished sum loses the fraction once instead of four times. The shift rounds
    // toward minus infinity, so a raw sum of -1 gives -1 and not 0.
    return (mul32(a, b) + mul32(c, d) + mul32(e, f) + mul32(g, h)) >> FM::FIX;
}

}  // namespace

Quaternion* Quaternion::VELMinvokeconstructor() {
    setIdentity();
    return this;
}

JavaPtr<java::lang::String> Quaternion::toString() {
    return nullptr;
}

void Quaternion::setIdentity() {
    set(FM::ONE, 0, 0, 0);
}

void Quaternion::set(int32_t qw, int32_t qx, int32_t qy, int32_t qz) {
    w = qw;
    x = qx;
    y = qy;
    z = qz;
}

void Quaternion::set(const JavaPtr<Quaternion>& q) {
    set(q->w, q->x, q->y, q->z);
}

// RM::getValue answers 0 for a bad id or a cell outside the table, so a missing row gives four
// zeros and not the identity. The column is not checked against the table's width: a group that
// starts too far right continues in the next row.
void Quaternion::setFromResource(int32_t res, int32_t row, int32_t column) {
    w = RM::getValue(res, row, column);
    x = RM::getValue(res, row, column + 1);
    y = RM::getValue(res, row, column + 2);
    z = RM::getValue(res, row, column + 3);
}

void Quaternion::add(const JavaPtr<Quaternion>& q) {
    set(w + q->w, x + q->x, y + q->y, z + q->z);
}

void Quaternion::sub(const JavaPtr<Quaternion>& q) {
    set(w - q->w, x - q->x, y - q->y, z - q->z);
}

void Quaternion::mul(int32_t s) {
    set(mulNarrow(w, s), mulNarrow(x, s), mulNarrow(y, s), mulNarrow(z, s));
}

void Quaternion::div(int32_t s) {
    if (s == 0) {
        return;
    }
    // Shifting up before dividing keeps the quotient in FM units: a divisor of ONE gives c back.
    auto quotient = [s](int32_t c) { return jv::div(jv::shl(c, FM::FIX), s); };
    set(quotient(w), quotient(x), quotient(y), quotient(z));
}

void Quaternion::append(const JavaPtr<Quaternion>& q) {
    int32_t qw = q->w, qx = q->x, qy = q->y, qz = q->z;
    set(sum4(w, qw, -x, qx, -y, qy, -z, qz), sum4(w, qx, x, qw, y, qz, -z, qy),
        sum4(w, qy, y, qw, z, qx, -x, qz), sum4(w, qz, z, qw, x, qy, -y, qx));
}

// The factors of append in the other order. Only the cross-product part changes sign: x takes qy*z
// - qz*y here, where append has y*qz - z*qy.
void Quaternion::prepend(const JavaPtr<Quaternion>& q) {
    int32_t qw = q->w, qx = q->x, qy = q->y, qz = q->z;
    set(sum4(qw, w, -qx, x, -qy, y, -qz, z), sum4(qw, x, qx, w, qy, z, -qz, y),
        sum4(qw, y, qy, w, qz, x, -qx, z), sum4(qw, z, qz, w, qx, y, -qy, x));
}

// Compares components and not rotations: q and -q turn a point alike but are unequal here.
bool Quaternion::isEqual(const JavaPtr<Quaternion>& q) {
    return equals(q) || (q->w == w && q->x == x && q->y == y && q->z == z);
}

void Quaternion::neg() {
    set(-w, -x, -y, -z);
}

// For a unit quaternion this is the inverse rotation.
void Quaternion::conjugate() {
    set(w, -x, -y, -z);
}

void Quaternion::setConjugate(const JavaPtr<Quaternion>& q) {
    set(q);
    conjugate();
}

// Two products written out: t = q (x) (0, p), then t (x) q*, with the conjugate's signs folded
// into the sums. Nothing divides by the length, so a quaternion of length 2 would also scale p by
// 4.
void Quaternion::transform(const Vec& p) {
    int32_t px = p->x, py = p->y, pz = p->z;
    int32_t tw = (-(mul32(x, px) + mul32(y, py) + mul32(z, pz))) >> FM::FIX;
    int32_t tx = (mul32(w, px) + mul32(y, pz) - mul32(z, py)) >> FM::FIX;
    int32_t ty = (mul32(w, py) + mul32(z, px) - mul32(x, pz)) >> FM::FIX;
    int32_t tz = (mul32(w, pz) + mul32(x, py) - mul32(y, px)) >> FM::FIX;
    p->set(sum4(-x, tw, w, tx, -z, ty, y, tz), sum4(-y, tw, w, ty, -x, tz, z, tx),
           sum4(-z, tw, w, tz, -y, tx, x, ty));
}

void Quaternion::normalize() {
    int32_t l = length();
    if (l == FM::ONE) {
        return;
    }
    // The length is 0 for the zero quaternion and for components so small that their squares
    // vanish in the shift. A divisor of 1 avoids a division by zero and keeps zeros at zero.
    if (l == 0) {
        l = 1;
    }
    auto quotient = [l](int32_t c) { return jv::div(jv::shl(c, FM::FIX), l); };
    set(quotient(w), quotient(x), quotient(y), quotient(z));
}

int32_t Quaternion::length() {
    return FM::sqrt((mul32(w, w) + mul32(x, x) + mul32(z, z) + mul32(y, y)) >> FM::FIX);
}

// Angles are halved because a quaternion holds the half angle's cosine and sine. First qa becomes
// Y(a) (x) X(b), then this, holding Z(c), takes qa on its right, so a point is turned about X
// first, then Y, then Z. Swapping the two appends changes the rotation.
void Quaternion::makeRotation(int32_t a, int32_t b, int32_t c) {
    int32_t ha = a >> 1, hb = b >> 1, hc = c >> 1;
    Local qa;
    Local qb;
    qa->set(FM::cos(ha), 0, FM::sin(ha), 0);
    qb->set(FM::cos(hb), FM::sin(hb), 0, 0);
    set(FM::cos(hc), 0, 0, FM::sin(hc));
    qa->append(qb);
    append(qa);
}

// No normalize follows, so an axis that is not of unit length gives a quaternion that is not
// either.
void Quaternion::makeRotation(const Vec& n, int32_t angle) {
    int32_t h = angle / 2;
    int32_t s = FM::sin(h);
    set(FM::cos(h), mulNarrow(n->x, s), mulNarrow(n->y, s), mulNarrow(n->z, s));
}

void Quaternion::makeRotation(const Vec& from, const Vec& to) {
    if (from->isAlmost(to, 10)) {
        setIdentity();
        return;
    }
    Point3D::Local opposite;
    opposite->set(to);
    opposite->negate();
    Point3D::Local axis;
    // For opposite vectors both ONE + dot and the cross product go to zero, so the general formula
    // has no axis to offer. In the general case, from (ONE, 0, 0) to (0, ONE, 0) gives (ONE, 0, 0,
    // ONE) before normalising, a quarter turn about Z.
    if (from->isAlmost(opposite, 10)) {
        // A half turn about any axis perpendicular to from, made unit so that
        // the result is a unit quaternion.
        from->getRandomNormal(axis);
        axis->unit();
        makeRotation(axis, FM::PI);
        return;
    }
    // The shortest arc without trigonometry: (ONE + from.to, from x to),
    // normalised, for unit vectors.
    axis->cross(from, to);
    set(FM::ONE + from->dot(to), axis->x, axis->y, axis->z);
    normalize();
}

bool Quaternion::isAlmost(const JavaPtr<Quaternion>& q, int32_t e) {
    if (jabs(w - q->w) >= e) {
        return false;
    }
    return mul32(e, e) > (mul32(x, q->x) + mul32(y, q->y) + mul32(z, q->z)) >> FM::FIX;
}

// For unit quaternions this is the cosine of half the angle between them: ONE when they are equal,
// -ONE for q and -q.
int32_t Quaternion::dot(const JavaPtr<Quaternion>& q) {
    return (mul32(w, q->w) + mul32(x, q->x) + mul32(z, q->z) + mul32(y, q->y)) >> FM::FIX;
}

void Quaternion::nLerp(const JavaPtr<Quaternion>& a, const JavaPtr<Quaternion>& b, int32_t t) {
    nLerp(a->w, a->x, a->y, a->z, b->w, b->x, b->y, b->z, t);
}

void Quaternion::nLerp(int32_t aw, int32_t ax, int32_t ay, int32_t az, int32_t bw, int32_t bx,
                       int32_t by, int32_t bz, int32_t t) {
    // Left unshifted, since just its sign is used.
    int32_t d = mul32(aw, bw) + mul32(ax, bx) + mul32(ay, by) + mul32(az, bz);
    if (d < 0) {
        // -b is the same rotation and lies on a's side: blend toward it.
        bw = -bw;
        bx = -bx;
        by = -by;
        bz = -bz;
    }
    set(aw + (mul32(bw - aw, t) >> FM::FIX), ax + (mul32(bx - ax, t) >> FM::FIX),
        ay + (mul32(by - ay, t) >> FM::FIX), az + (mul32(bz - az, t) >> FM::FIX));
    // The straight blend between two unit quaternions is shorter than ONE in between, so its
    // length is restored here.
    normalize();
}

void Quaternion::nLerp(const JavaPtr<Quaternion>& q, int32_t t) {
    nLerp(w, x, y, z, q->w, q->x, q->y, q->z, t);
}

void Quaternion::convertTo(const JavaPtr<Matrix33>& m) {
    convertTo(m->axisX, m->axisY, m->axisZ);
}

void Quaternion::convertTo(const JavaPtr<Matrix34>& m) {
    convertTo(m->axisX, m->axisY, m->axisZ);
}

void Quaternion::convertTo(const Vec& ax, const Vec& ay, const Vec& az) {
    const int32_t d = FM::DOUBLE;
    // Doubling one factor supplies the 2 in terms such as 1 - 2(yy + zz). The products stay at raw
    // scale, where d stands for one, and each matrix element is shifted once at the end.
    int32_t x2 = x + x, y2 = y + y, z2 = z + z;
    int32_t xx = mul32(x, x2), xy = mul32(x, y2), xz = mul32(x, z2);
    int32_t yy = mul32(y, y2), yz = mul32(y, z2), zz = mul32(z, z2);
    int32_t wx = mul32(w, x2), wy = mul32(w, y2), wz = mul32(w, z2);
    ax->set((d - yy - zz) >> FM::FIX, (xy + wz) >> FM::FIX, (xz - wy) >> FM::FIX);
    ay->set((xy - wz) >> FM::FIX, (d - xx - zz) >> FM::FIX, (yz + wx) >> FM::FIX);
    az->set((xz + wy) >> FM::FIX, (yz - wx) >> FM::FIX, (d - xx - yy) >> FM::FIX);
}

// Solves for one component from the diagonal and divides the off-diagonal sums and differences by
// four times that component. A positive trace picks w, otherwise the largest diagonal element
// picks x, y or z, which keeps the divisor large. A half turn about X has the diagonal (ONE, -ONE,
// -ONE): the trace is negative, s is 4 ONE, x becomes ONE and the rest 0.
void Quaternion::convertFrom(const JavaPtr<Matrix33>& m) {
    // e[i][j]: component i of column j.
    const Point3D* columns[3] = {m->axisX.get(), m->axisY.get(), m->axisZ.get()};
    int32_t e[3][3];
    for (int j = 0; j < 3; ++j) {
        e[0][j] = columns[j]->x;
        e[1][j] = columns[j]->y;
        e[2][j] = columns[j]->z;
    }
    auto over = [](int32_t v, int32_t s) { return jv::div(jv::shl(v, FM::FIX), s); };
    // The scalar branch needs w of at least a half: near a half turn w is
    // small, FM::sqrt resolves it to a multiple of 16 and the vector part,
    // divided by 4w, comes out far off. Larger turns take a diagonal branch.
    int32_t trace = e[0][0] + e[1][1] + e[2][2];
    if (trace > 0) {
        int32_t r = FM::sqrt(FM::ONE + trace);
        int32_t qw = r / 2;
        int32_t s = 4 * qw;
        if (s == 0) {
            return;
        }
        set(qw, over(e[2][1] - e[1][2], s), over(e[0][2] - e[2][0], s), over(e[1][0] - e[0][1], s));
    } else if (e[0][0] > e[1][1] && e[0][0] > e[2][2]) {
        int32_t s = FM::sqrt(FM::ONE + e[0][0] - e[1][1] - e[2][2]) * 2;
        if (s == 0) {
            return;
        }
        set(over(e[2][1] - e[1][2], s), s / 4, over(e[1][0] + e[0][1], s),
            over(e[2][0] + e[0][2], s));
    } else if (e[2][2] < e[1][1]) {
        int32_t s = FM::sqrt(FM::ONE + e[1][1] - e[0][0] - e[2][2]) * 2;
        if (s == 0) {
            return;
        }
        set(over(e[0][2] - e[2][0], s), over(e[1][0] + e[0][1], s), s / 4,
            over(e[2][1] + e[1][2], s));
    } else {
        int32_t s = FM::sqrt(FM::ONE + e[2][2] - e[0][0] - e[1][1]) * 2;
        if (s == 0) {
            return;
        }
        set(over(e[1][0] - e[0][1], s), over(e[2][0] + e[0][2], s), over(e[2][1] + e[1][2], s),
            s / 4);
    }
    // Rounded roots and quotients leave the length slightly off; within the tolerance of 10 the
    // result is kept as it is.
    int32_t l = length();
    if (!FM::isAlmost(l, FM::ONE, 10)) {
        div(l);
    }
}

// Writes scalar parts alone, so the array becomes n identities if its other ints are 0 already.
// With off = 2 and n = 2 the ones land at 2 and 6.
void Quaternion::initArray(const IntArray& a, int32_t off, int32_t n) {
    for (int32_t i = 0; i < n; ++i) {
        (*a)[off + 4 * i] = FM::ONE;
    }
}

void Quaternion::Quaternion_globalStaticCreate() {
    Pool::create("core.Quaternion");
    java::lang::Class::registerClass("core.Quaternion",
                                     []() -> JavaPtr<Object> { return jnew<Quaternion>(); });
}

}  // namespace core

// Bit-exactness: a long mixed computation over every math class, folded into
// one hash that must be the same on every compiler and preset (replays
// re-simulate with these operations), also after unrelated code has left
// values in every pool's temporaries.
#include <gtest/gtest.h>

#include <cstdint>

#include "MathStatics.h"
#include "MemoryBundle.h"
#include "core/Matrix33.h"
#include "core/Matrix34.h"
#include "core/Point.h"
#include "core/Point3D.h"
#include "core/Quaternion.h"
#include "core/RM.h"
#include "core/Rect.h"
#include "core/math/FM.h"
#include "java/io/AppPaths.h"

namespace {

using namespace core;
using core::math::FM;

// FNV-1a over 32-bit words.
class Hash {
  public:
    // The value is folded as eight bytes, lowest first, taken by shifts, so the machine's byte
    // order cannot change the hash. Narrower arguments are sign-extended on the way in: an int32_t
    // of -1 adds eight bytes of 0xFF.
    void add(int64_t v) {
        for (int i = 0; i < 8; ++i) {
            value ^= static_cast<uint8_t>(static_cast<uint64_t>(v) >> (8 * i));
            value *= 1099511628211ull;
        }
    }
    void add(const Point3D& p) {
        add(p.x);
        add(p.y);
        add(p.z);
    }
    // Works for both matrix classes because it reads only the three axes. A Matrix34's translation
    // is therefore not covered and has to be added separately, as mixedComputation does for r.
    template <class M>
    void addColumns(const M& m) {
        add(*m.axisX);
        add(*m.axisY);
        add(*m.axisZ);
    }
    void add(const Quaternion& q) {
        add(q.w);
        add(q.x);
        add(q.y);
        add(q.z);
    }
    void add(const Rect& r) {
        add(r.left);
        add(r.top);
        add(r.right);
        add(r.bottom);
    }
    uint64_t value = 14695981039346656037ull;
};

int32_t any(int32_t range) {
    return FM::getRandom(-range, range);
}
// Draws are sequenced one statement each: the order in which a call's
// arguments are evaluated differs between compilers.
JavaPtr<Point3D> anyPoint(int32_t range) {
    int32_t x = any(range);
    int32_t y = any(range);
    int32_t z = any(range);
    return jnew<Point3D>(x, y, z);
}
void addAny(const JavaPtr<Point3D>& p, int32_t range) {
    JavaPtr<Point3D> d = anyPoint(range);
    p->add(d);
}

uint64_t mixedComputation() {
    Hash h;
    // Reseeding here makes each call draw the same numbers, which is what lets a test compare two
    // calls. An added, removed or reordered draw below shifts the later ones and so changes the
    // hash.
    FM::setRandomSeed(1700000000123);  // a time in milliseconds
    JavaPtr<Matrix33> m = jnew<Matrix33>(), n = jnew<Matrix33>();
    JavaPtr<Matrix34> r = jnew<Matrix34>(), s = jnew<Matrix34>();
    JavaPtr<Quaternion> q = jnew<Quaternion>(), u = jnew<Quaternion>();
    JavaPtr<Rect> rect = jnew<Rect>(), other = jnew<Rect>();
    JavaPtr<Point> flat = jnew<Point>(), turn = jnew<Point>();
    // The objects above live across all iterations, so a difference in one step can carry on into
    // the steps after it.
    for (int i = 0; i < 3000; ++i) {
        // Declarators of one declaration are initialised left to right, so these three draws keep
        // their order.
        int32_t a = any(4096), b = any(4096), c = any(4096);
        h.add(FM::sin(a) + FM::cos(b));
        h.add(FM::sqrt(any(1 << 30)));
        // Held in 64 bits because the product of two such draws can reach 2^60. Storing it first
        // also leaves a single draw in the next statement.
        int64_t wide = any(1 << 30);
        h.add(FM::sqrt64(wide * any(1 << 30)));
        h.add(FM::sqrt64_16(int64_t{any(1 << 30)} << 8));
        h.add(FM::countOnes(any(1 << 30)));

        m->rotateZYX(a, b, c);
        h.addColumns(*m);
        n->rotateZYXFast(a, b, c);
        // Knocks two columns off the exact rotation so that the ortho-normalising below has
        // something to correct.
        addAny(n->axisX, 20);
        addAny(n->axisZ, 20);
        // Each of the three forms gets 1000 of the 3000 iterations.
        switch (i % 3) {
            case 0:
                n->orthoNormalizeXZ();
                break;
            case 1:
                n->orthoNormalizeYZ();
                break;
            default:
                n->orthoNormalizeXY();
                break;
        }
        h.addColumns(*n);
        m->multiply(n);
        JavaPtr<Point3D> axis = anyPoint(1024);
        m->addAxisRotation(axis, any(64));
        // Every fourth iteration passes a zero middle angle, so composing with an angle left out
        // is hashed too.
        m->rotateXYZ(b, i % 4 == 0 ? 0 : c, a);
        h.addColumns(*m);
        JavaPtr<Point3D> eye = anyPoint(1 << 16);
        // One draw inside the call is harmless; the other random argument, eye, was drawn in its
        // own statement before.
        m->lookAt(eye, Point3D::Y(), anyPoint(1 << 16));
        h.addColumns(*m);
        JavaPtr<Point3D> here = anyPoint(100);
        m->orientAtY(here, anyPoint(4000));
        h.addColumns(*m);

        // Translations first: composed rotations must keep them.
        r->setTrans(anyPoint(1 << 18));
        r->rotateZYX(c, a, b);
        s->setTrans(anyPoint(1 << 16));
        s->rotateXYZ(a, c, b);
        r->multiply(s);
        r->prepend(s);
        JavaPtr<Point3D> p = anyPoint(1 << 17);
        r->transform(p);
        r->invTransform(p);
        h.add(*p);
        r->orthoNormalize();
        h.addColumns(*r);
        h.add(*r->trans);
        JavaPtr<Point3D> camera = anyPoint(1 << 18);
        s->lookAt(camera, Point3D::Y(), anyPoint(1 << 18));
        // The mask turns a negative draw into a factor from 0 to 1023: -1 becomes 1023.
        s->blend(r, any(1024) & 1023);
        h.addColumns(*s);

        q->makeRotation(a, b, c);
        u->makeRotation(Point3D::Z(), a);
        u->append(q);
        // q is both the destination and an operand, so nLerp has to give a stable result when its
        // output overwrites its input. The cross product of w further down does the same.
        q->nLerp(q, u, any(1024) & 1023);
        h.add(*q);
        q->convertTo(n);
        u->convertFrom(n);
        h.add(*u);
        JavaPtr<Point3D> v = anyPoint(4000);
        q->transform(v);
        h.add(*v);
        JavaPtr<Point3D> from = jnew<Point3D>(n->axisX), to = jnew<Point3D>(m->axisZ);
        q->makeRotation(from, to);
        h.add(*q);

        JavaPtr<Point3D> w = anyPoint(1 << 20);
        w->unit();
        h.add(*w);
        w->cross(w, anyPoint(2048));
        w->setLength(any(1 << 14));
        w->projectToPlane(Point3D::Y());
        w->div(any(4096));
        h.add(*w);
        h.add(w->distSquared(anyPoint(1 << 12)));
        flat->x = any(1 << 30);
        flat->y = any(1 << 30);
        flat->unit();
        turn->setRotation(a);
        turn->transform(flat);
        h.add(flat->x);
        h.add(flat->y);

        for (Rect* target : {rect.get(), other.get()}) {
            int32_t x = any(500);
            // Position and width get their own statements, which leaves the height as the only
            // draw inside set. The masks keep both sizes from going negative: -400 & 511 is 112.
            int32_t y = any(500);
            int32_t width = any(400) & 511;
            target->set(x, y, width, any(400) & 511);
        }
        rect->restrictRect(other);
        // Since 7 is odd, this runs through all 64 values from 0 to 63 before repeating: i = 9
        // gives 63 and i = 10 gives 6.
        other->placeRect(rect, (i * 7) & 63);
        other->unionRect(rect);
        int32_t sx = any(4096);
        other->scale(sx, any(4096));
        h.add(*rect);
        h.add(*other);
    }
    return h.value;
}

// Leaves odd values in several temporaries of every pool.
void dirtyEveryPool() {
    // The locals are held together until the function ends, so they are distinct pool objects and
    // not one object handed out again and again.
    Point::Local p1, p2;
    Point3D::Local v1, v2, v3, v4;
    Matrix33::Local m1, m2, m3;
    Matrix34::Local r1, r2, r3;
    Quaternion::Local q1, q2;
    Rect::Local rect1, rect2;
    p1->set(12345, -777);
    v1->set(9999, -9999, 4242);
    v4->set(-1, -2, -3);
    for (const Matrix33::Local* m : {&m1, &m2, &m3}) {
        (*m)->setScale(-7);
    }
    for (const Matrix34::Local* r : {&r1, &r2, &r3}) {
        (*r)->setScale(3000);
        (*r)->setTrans(31337, -31337, 4242);
    }
    q1->set(-5, 6, -7, 8);
    rect1->set(-9, -9, 99, 99);
}

// The hash on this code, sine table round(1024 sin(2 pi i / 1024)).
constexpr uint64_t GOLDEN = 0x7cfc1a5c0abd3f0b;

// The first check catches results that depend on leftover pool values, the second a change in the
// arithmetic itself. The actual hash is printed in hex, the form in which GOLDEN is written.
TEST(GoldenHash, MixedComputationIsBitExactAndIndependentOfPoolHistory) {
    vx::test::setUpMathStatics();
    uint64_t fresh = mixedComputation();
    dirtyEveryPool();
    uint64_t afterDirt = mixedComputation();
    EXPECT_EQ(fresh, afterDirt);
    EXPECT_EQ(fresh, GOLDEN) << std::hex << "0x" << fresh;
}

TEST(GoldenHash, TheBundlesSineTableGivesTheSameHash) {
    vx::test::setUpMathStatics();
    testsupport::MemoryBundle::install({});
    setAppPaths(VX_BUNDLE_DIR, nullptr);
    // The bound turns a load that never finishes into a failed assertion instead of a hang.
    for (int calls = 0; calls < 1000 && RM::load(); ++calls) {
    }
    ASSERT_TRUE(RM::isLoaded());
    // The set-up has already installed a table. Without clearing it first, the bundle's table
    // would not be the one under test.
    FM::clearSineTable();
    FM::FM_globalStaticCreate();
    // The resources go; the table the set-up took stays.
    setAppPaths(nullptr, nullptr);
    testsupport::MemoryBundle::install({});
    EXPECT_EQ(mixedComputation(), GOLDEN);
    // The sine table is shared by the whole process, so the usual one is put back for the tests
    // that follow.
    vx::test::setUpMathStatics();
}

}  // namespace

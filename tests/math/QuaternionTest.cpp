// Quaternions: products, rotations, blends and conversions to and from
// matrices.
#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "MathStatics.h"
#include "core/Matrix33.h"
#include "core/Point3D.h"
#include "core/Quaternion.h"
#include "core/math/FM.h"

namespace {

using core::Matrix33;
using core::Point3D;
using core::Quaternion;
using core::math::FM;

JavaPtr<Point3D> p3(int32_t x, int32_t y, int32_t z) {
    return jnew<Point3D>(x, y, z);
}
JavaPtr<Quaternion> quat(int32_t w, int32_t x, int32_t y, int32_t z) {
    JavaPtr<Quaternion> q = jnew<Quaternion>();
    q->set(w, x, y, z);
    return q;
}
::testing::AssertionResult isQuat(const JavaPtr<Quaternion>& q, int32_t w, int32_t x, int32_t y,
                                  int32_t z) {
    if (q->w == w && q->x == x && q->y == y && q->z == z) {
        return ::testing::AssertionSuccess();
    }
    return ::testing::AssertionFailure()
           << "(" << q->w << ", " << q->x << ", " << q->y << ", " << q->z << ")";
}
int32_t worstDifference(const Matrix33& a, const Matrix33& b) {
    const Point3D* ca[3] = {a.axisX.get(), a.axisY.get(), a.axisZ.get()};
    const Point3D* cb[3] = {b.axisX.get(), b.axisY.get(), b.axisZ.get()};
    int32_t worst = 0;
    for (int k = 0; k < 3; ++k) {
        worst = std::max({worst, std::abs(ca[k]->x - cb[k]->x), std::abs(ca[k]->y - cb[k]->y),
                          std::abs(ca[k]->z - cb[k]->z)});
    }
    return worst;
}

class QuaternionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::test::setUpMathStatics();
        FM::setRandomSeed(77);
    }
};

TEST_F(QuaternionTest, IdentityConvertsBothWays) {
    JavaPtr<Quaternion> q = jnew<Quaternion>();
    EXPECT_TRUE(isQuat(q, FM::ONE, 0, 0, 0));
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    m->setRotationX(300);
    q->convertTo(m);
    EXPECT_TRUE(m->isIdentity());
    q->set(5, 6, 7, 8);
    q->convertFrom(Matrix33::IDENTITY());
    EXPECT_TRUE(isQuat(q, FM::ONE, 0, 0, 0));
}

TEST_F(QuaternionTest, HalfTurnAboutZ) {
    JavaPtr<Quaternion> q = jnew<Quaternion>();
    q->makeRotation(Point3D::Z(), 512);
    EXPECT_TRUE(isQuat(q, 0, 0, 0, FM::ONE));
    JavaPtr<Point3D> p = p3(FM::ONE, 0, 0);
    q->transform(p);
    EXPECT_TRUE(p->isEqual(Point3D::NEGX()));
    for (int32_t c : {0, 2, 200, -200, 1000, -1536}) {
        JavaPtr<Quaternion> angles = jnew<Quaternion>();
        angles->makeRotation(0, 0, c);
        q->makeRotation(Point3D::Z(), c);
        EXPECT_TRUE(angles->isEqual(q)) << c;
    }
}

TEST_F(QuaternionTest, ProductsComposeRotations) {
    // A quarter turn about X, then about Y: compare with the matrices.
    JavaPtr<Quaternion> qx = jnew<Quaternion>(), qy = jnew<Quaternion>();
    qx->makeRotation(Point3D::X(), 256);
    qy->makeRotation(Point3D::Y(), 256);
    JavaPtr<Quaternion> yx = jnew<Quaternion>();
    yx->set(qy);
    yx->append(qx);  // qy (x) qx: X turn first
    JavaPtr<Quaternion> alsoYx = jnew<Quaternion>();
    alsoYx->set(qx);
    alsoYx->prepend(qy);
    EXPECT_TRUE(alsoYx->isEqual(yx));
    // General quaternions, every component non-zero and distinct: prepend
    // is append the other way round, component for component.
    JavaPtr<Quaternion> a = quat(700, -300, 450, 200), b = quat(-500, 600, 250, -350);
    JavaPtr<Quaternion> ba = jnew<Quaternion>();
    ba->set(b);
    ba->append(a);
    JavaPtr<Quaternion> alsoBa = jnew<Quaternion>();
    alsoBa->set(a);
    alsoBa->prepend(b);
    EXPECT_TRUE(isQuat(alsoBa, ba->w, ba->x, ba->y, ba->z));
    JavaPtr<Point3D> viaQuat = p3(100, 200, 300);
    JavaPtr<Point3D> viaSteps = p3(100, 200, 300);
    yx->transform(viaQuat);
    qx->transform(viaSteps);
    qy->transform(viaSteps);
    viaQuat->sub(viaSteps);
    EXPECT_TRUE(viaQuat->checkDistance(3));
}

TEST_F(QuaternionTest, BlendsTowardTheNearerSign) {
    JavaPtr<Quaternion> a = quat(FM::ONE, 0, 0, 0);
    JavaPtr<Quaternion> b = jnew<Quaternion>();
    b->makeRotation(Point3D::Y(), 200);
    JavaPtr<Quaternion> r = jnew<Quaternion>();
    r->nLerp(a, b, 0);
    EXPECT_TRUE(r->isEqual(a));
    r->nLerp(a, b, FM::ONE);
    EXPECT_TRUE(r->isEqual(b));
    // With a negative dot product the blend runs toward -b, the same rotation.
    JavaPtr<Quaternion> negB = jnew<Quaternion>();
    negB->set(b);
    negB->neg();
    r->nLerp(a, negB, FM::ONE);
    EXPECT_TRUE(r->isEqual(b));
    JavaPtr<Quaternion> halfway = jnew<Quaternion>(), halfwayNeg = jnew<Quaternion>();
    halfway->nLerp(a, b, FM::HALF);
    halfwayNeg->nLerp(a, negB, FM::HALF);
    EXPECT_TRUE(halfway->isEqual(halfwayNeg));
    JavaPtr<Quaternion> expected = jnew<Quaternion>();
    expected->makeRotation(Point3D::Y(), 100);
    // Halfway turns by half the angle; its length is only as exact as the
    // 5-bit root of normalize.
    EXPECT_NEAR(std::atan2(halfway->y, halfway->w), std::atan2(expected->y, expected->w), 0.005);
    EXPECT_NEAR(halfway->length(), FM::ONE, 32);
    // The operand may be the result.
    a->nLerp(b, FM::ONE);
    EXPECT_TRUE(a->isEqual(b));
}

TEST_F(QuaternionTest, ScalarOpsAndComparisons) {
    JavaPtr<Quaternion> q = quat(1010, 0, 0, 0);  // length rounds to ONE
    q->normalize();
    EXPECT_TRUE(isQuat(q, 1010, 0, 0, 0));
    q->set(0, 0, 0, 0);
    q->normalize();
    EXPECT_TRUE(isQuat(q, 0, 0, 0, 0));
    q->set(2048, 0, -4096, 0);
    q->normalize();
    EXPECT_NEAR(q->w, 458, 2);
    EXPECT_NEAR(q->y, -916, 2);

    q->set(-(1 << 21), 10, 20, 30);  // -2^21 << 10 is INT_MIN
    q->div(-1);
    EXPECT_TRUE(isQuat(q, INT_MIN, -10240, -20480, -30720));
    q->div(0);
    EXPECT_TRUE(isQuat(q, INT_MIN, -10240, -20480, -30720));

    JavaPtr<Quaternion> a = quat(1000, 10, 0, 0);
    EXPECT_FALSE(a->isAlmost(quat(1005, 10, 0, 0), 5));  // scalar parts differ by e
    EXPECT_TRUE(a->isAlmost(quat(1004, 10, 0, 0), 5));
    EXPECT_FALSE(a->isAlmost(quat(1000, 5000, 0, 0), 5));
    EXPECT_TRUE(a->isEqual(a));
    EXPECT_TRUE(a->isEqual(quat(1000, 10, 0, 0)));
    EXPECT_FALSE(a->isEqual(quat(1000, 10, 0, 1)));

    JavaPtr<JArray<int32_t>> packed(new JArray<int32_t>(13));
    for (int i = 0; i < 13; ++i) {
        (*packed)[i] = -1;
    }
    Quaternion::initArray(packed, 0, 3);
    for (int i = 0; i < 13; ++i) {
        EXPECT_EQ((*packed)[i], i % 4 == 0 && i < 12 ? FM::ONE : -1) << i;
    }
}

TEST_F(QuaternionTest, MatrixRoundTrips) {
    JavaPtr<Matrix33> m = jnew<Matrix33>(), back = jnew<Matrix33>();
    JavaPtr<Quaternion> q = jnew<Quaternion>(), again = jnew<Quaternion>();
    int32_t worstMatrix = 0, worstQuaternion = 0;
    for (int i = 0; i < 2000; ++i) {
        m->rotateZYXFast(FM::getRandom(0, 1024), FM::getRandom(0, 1024), FM::getRandom(0, 1024));
        q->convertFrom(m);
        q->convertTo(back);
        worstMatrix = std::max(worstMatrix, worstDifference(*m, *back));

        q->makeRotation(FM::getRandom(0, 1024), FM::getRandom(0, 1024), FM::getRandom(0, 1024));
        q->convertTo(m);
        again->convertFrom(m);
        if (again->dot(q) < 0) {
            again->neg();
        }
        worstQuaternion =
            std::max({worstQuaternion, std::abs(again->w - q->w), std::abs(again->x - q->x),
                      std::abs(again->y - q->y), std::abs(again->z - q->z)});
    }
    // The roots in convertFrom carry 5 fraction bits, so a matrix comes back
    // within a few percent; quaternions, whose sign is free, within 16 raw.
    EXPECT_LE(worstMatrix, 64);
    EXPECT_LE(worstQuaternion, 16);
}

TEST_F(QuaternionTest, ConvertFromInputThatNeedsAZeroDivisorKeepsTheValue) {
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    // Not a rotation: the 32-bit sum under the root wraps negative.
    m->axisX->set(1 << 30, 0, 0);
    m->axisY->set(0, -(1 << 30) - 1000, 0);
    m->axisZ->set(0, 0, -(1 << 30) - 1000);
    JavaPtr<Quaternion> q = quat(1, 2, 3, 4);
    q->convertFrom(m);
    EXPECT_TRUE(isQuat(q, 1, 2, 3, 4));
}

TEST_F(QuaternionTest, ShortestArcBetweenDirections) {
    JavaPtr<Quaternion> q = jnew<Quaternion>();
    q->makeRotation(Point3D::X(), p3(FM::ONE, 2, 0));
    EXPECT_TRUE(isQuat(q, FM::ONE, 0, 0, 0));  // almost equal: identity
    // Unit directions to within a raw unit: columns of rotations.
    JavaPtr<Matrix33> frame = jnew<Matrix33>();
    for (int i = 0; i < 300; ++i) {
        frame->rotateZYXFast(FM::getRandom(0, 1024), FM::getRandom(0, 1024),
                             FM::getRandom(0, 1024));
        JavaPtr<Point3D> from = jnew<Point3D>(frame->axisX);
        JavaPtr<Point3D> to = jnew<Point3D>(frame->axisY);
        if (i % 3 == 0) {
            frame->rotateZYXFast(FM::getRandom(0, 1024), FM::getRandom(0, 1024), 0);
            to->set(frame->axisZ);
        }
        if (i % 10 == 0) {
            to->set(from);
            to->negate();  // opposite directions: a half turn
        }
        if (i % 10 != 0 && from->dot(to) < -FM::HALF) {
            continue;  // near-opposite pairs: the arc's small norm is resolved coarsely
        }
        q->makeRotation(from, to);
        if (from->isAlmost(to, 10)) {
            EXPECT_TRUE(isQuat(q, FM::ONE, 0, 0, 0));  // close enough to count as equal
            continue;
        }
        q->transform(from);
        // The turn is right to a few thousandths of a radian; the length of
        // the result only to the percent that normalize's root allows.
        double ax = from->x, ay = from->y, az = from->z, bx = to->x, by = to->y, bz = to->z;
        double la = std::sqrt(ax * ax + ay * ay + az * az),
               lb = std::sqrt(bx * bx + by * by + bz * bz);
        double angle =
            std::atan2(std::sqrt(std::pow(ay * bz - az * by, 2) + std::pow(az * bx - ax * bz, 2) +
                                 std::pow(ax * by - ay * bx, 2)),
                       ax * bx + ay * by + az * bz);
        EXPECT_LT(angle, 0.01) << "sample " << i;
        EXPECT_NEAR(la / lb, 1.0, 0.04) << "sample " << i;
    }
}

}  // namespace

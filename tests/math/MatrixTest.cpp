// Matrix33 and Matrix34: rotations, composition, frames, ortho-normalising,
// array transforms and the pool-independence of composed rotations.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>

#include "MathStatics.h"
#include "core/Matrix33.h"
#include "core/Matrix34.h"
#include "core/Point3D.h"
#include "core/math/FM.h"

namespace {

using core::Matrix33;
using core::Matrix34;
using core::Point3D;
using core::math::FM;

// Makes a new point on each call, so a test may let a method overwrite the result without
// disturbing another value.
JavaPtr<Point3D> p3(int32_t x, int32_t y, int32_t z) {
    return jnew<Point3D>(x, y, z);
}

// Largest element difference of the rotation parts.
template <class A, class B>
int32_t maxDifference(const A& a, const B& b) {
    // Being a template, this can compare a Matrix33 with a Matrix34. Translations are not looked
    // at, so tests that care about them check trans separately.
    const JavaPtr<Point3D>* ca[3] = {&a->axisX, &a->axisY, &a->axisZ};
    const JavaPtr<Point3D>* cb[3] = {&b->axisX, &b->axisY, &b->axisZ};
    int32_t worst = 0;
    for (int k = 0; k < 3; ++k) {
        const Point3D& u = **ca[k];
        const Point3D& v = **cb[k];
        worst = std::max({worst, std::abs(u.x - v.x), std::abs(u.y - v.y), std::abs(u.z - v.z)});
    }
    return worst;
}

// Works in doubles so that the measured length does not depend on the fixed-point roots under
// test.
double euclidean(const Point3D& p) {
    return std::sqrt(double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
}

// The products are summed in 64 bits, and the shift by 10 brings them back to raw units where 1024
// is one: two equal unit columns give 1024, perpendicular ones about 0. The shift rounds down, so
// a sum of -1 gives -1 and not 0.
int64_t rawDot(const Point3D& a, const Point3D& b) {
    return (int64_t{a.x} * b.x + int64_t{a.y} * b.y + int64_t{a.z} * b.z) >> 10;
}

class MatrixTest : public ::testing::Test {
  protected:
    void SetUp() override {
        vx::test::setUpMathStatics();
        // A fixed seed gives each test the same samples on every run, so a sample number in a
        // failure message can be found again.
        FM::setRandomSeed(20240611);
    }
    // An angle anywhere on the turn.
    static int32_t angle() { return FM::getRandom(-2048, 2048); }
};

TEST_F(MatrixTest, IdentityAndQuarterTurn) {
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    EXPECT_TRUE(m->isIdentity());
    EXPECT_TRUE(Matrix33::IDENTITY()->isIdentity());
    m->setScale(FM::ONE);
    EXPECT_TRUE(m->isIdentity());
    // 256 is a quarter turn, which takes X to -Z. The sine and cosine are exact there, so the
    // inverse brings back X without a rounding error.
    m->setRotationY(256);
    JavaPtr<Point3D> p = p3(FM::ONE, 0, 0);
    m->transform(p);
    EXPECT_TRUE(p->isEqual(p3(0, 0, -FM::ONE)));
    m->invTransform(p);
    EXPECT_TRUE(p->isEqual(Point3D::X()));

    // The array form of invTransform agrees with the vector form for a
    // matrix that is not symmetric.
    m->setRotationZ(100);
    JavaPtr<Point3D> inverted = p3(300, -700, 900);
    m->invTransform(inverted);
    // The result goes to slots 1 to 3. Slots 0 and 4 stay zero and show a write outside that
    // range.
    JavaPtr<JArray<int32_t>> out(new JArray<int32_t>(5));
    m->invTransform(300, -700, 900, out, 1);
    EXPECT_EQ((*out)[1], inverted->x);
    EXPECT_EQ((*out)[2], inverted->y);
    EXPECT_EQ((*out)[3], inverted->z);
    EXPECT_EQ((*out)[0], 0);
    EXPECT_EQ((*out)[4], 0);
    m->setIdentity();
    EXPECT_TRUE(m->isIdentity());
    // An axis index past 2 gives null, and a component index past 2 gives 0, instead of a read out
    // of bounds.
    EXPECT_EQ(m->getAxis(3), nullptr);
    EXPECT_TRUE(m->getAxis(1) == m->axisY);
    EXPECT_EQ(m->getAxisComponent(0, 5), 0);
    EXPECT_EQ(m->getAxisComponent(2, 2), FM::ONE);
}

TEST_F(MatrixTest, ComposedRotationsFollowTheirOrder) {
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    JavaPtr<Matrix33> expected = jnew<Matrix33>();
    m->setRotationX(77);
    expected->set(m);
    m->rotateZYX(0, 0, 0);
    m->rotateXYZ(0, 0, 0);
    EXPECT_TRUE(m->isEqual(expected));  // all angles zero: unchanged
    // m still holds the turn by 77, yet the result equals a plain turn by 123: once an angle is
    // nonzero the composed call replaces the old rotation instead of adding to it.
    m->rotateZYX(123, 0, 0);
    expected->setRotationX(123);
    EXPECT_TRUE(m->isEqual(expected));
    m->rotateXYZ(0, 0, 321);
    expected->setRotationZ(321);
    EXPECT_TRUE(m->isEqual(expected));
    // Rz . Ry . Rx built by hand.
    JavaPtr<Matrix33> rz = jnew<Matrix33>(), ry = jnew<Matrix33>(), rx = jnew<Matrix33>();
    JavaPtr<Matrix33> zy = jnew<Matrix33>();
    rz->setRotationZ(40);
    ry->setRotationY(-300);
    rx->setRotationX(700);
    // The grouping (rz . ry) . rx matters: each product rounds, and the comparison below is exact,
    // so another grouping could differ in the last raw units.
    zy->multiply(rz, ry);
    expected->multiply(zy, rx);
    m->rotateZYX(700, -300, 40);
    EXPECT_TRUE(m->isEqual(expected));
    // Multiplying by the identity changes nothing; prepend and multiply agree.
    expected->set(m);
    m->multiply(Matrix33::IDENTITY());
    EXPECT_TRUE(m->isEqual(expected));
    // prepend puts its argument on the right, m . rx, just as multiply does with one argument. In
    // terms of transforms, rx is then applied before m.
    m->prepend(rx);
    expected->multiply(rx);
    EXPECT_TRUE(m->isEqual(expected));
}

TEST_F(MatrixTest, FastRotationIsWithin3OfComposedRotation) {
    JavaPtr<Matrix33> fast = jnew<Matrix33>();
    JavaPtr<Matrix33> composed = jnew<Matrix33>();
    for (int i = 0; i < 2000; ++i) {
        int32_t ax = angle(), ay = angle(), az = angle();
        fast->rotateZYXFast(ax, ay, az);
        // Needed because rotateZYX leaves the matrix as it was when all three angles are zero.
        // Without the reset such a sample would be compared with the previous rotation.
        composed->setIdentity();
        composed->rotateZYX(ax, ay, az);
        // The two routes round at different places, so they agree only to 3 raw units, about 0.3
        // percent of a unit column.
        ASSERT_LE(maxDifference(fast, composed), 3) << ax << " " << ay << " " << az;
    }
}

TEST_F(MatrixTest, OrthoNormalisingNearRotationsGivesUnitOrthogonalColumns) {
    using Form = void (Matrix33::*)();
    struct Named {
        const char* name;
        Form form;
    };
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    // Each form starts from a different pair of columns, but all three must meet the same bounds,
    // so one loop runs them through member pointers.
    for (Named f : {Named{"XZ", &Matrix33::orthoNormalizeXZ},
                    {"YZ", &Matrix33::orthoNormalizeYZ},
                    {"XY", &Matrix33::orthoNormalizeXY}}) {
        for (int i = 0; i < 1000; ++i) {
            // The order of these draws may differ between compilers. That does no harm here, since
            // every sample has to pass; an exact hash could not allow it.
            m->rotateZYXFast(angle(), angle(), angle());
            for (const JavaPtr<Point3D>* c : {&m->axisX, &m->axisY, &m->axisZ}) {
                (*c)->add(FM::getRandom(-20, 21), FM::getRandom(-20, 21), FM::getRandom(-20, 21));
            }
            ((*m).*f.form)();
            SCOPED_TRACE(testing::Message() << f.name << " sample " << i);
            for (const JavaPtr<Point3D>* c : {&m->axisX, &m->axisY, &m->axisZ}) {
                // 6 raw units are about 0.6 percent of the unit length 1024.
                ASSERT_NEAR(euclidean(**c), 1024.0, 6.0);
            }
            ASSERT_LE(std::abs(rawDot(*m->axisX, *m->axisY)), 3);
            ASSERT_LE(std::abs(rawDot(*m->axisX, *m->axisZ)), 3);
            ASSERT_LE(std::abs(rawDot(*m->axisY, *m->axisZ)), 3);
        }
    }
}

TEST_F(MatrixTest, OrthoNormalisingKeepsTheIdentityAndShortensLongColumns) {
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    for (auto form :
         {&Matrix33::orthoNormalizeXZ, &Matrix33::orthoNormalizeYZ, &Matrix33::orthoNormalizeXY}) {
        // The previous form has written to the matrix, so each one gets a new identity to start
        // from.
        m->setIdentity();
        ((*m).*form)();
        EXPECT_TRUE(m->isIdentity());
    }
    m->setIdentity();
    // The X column is twice the unit length and must come back as 1024, leaving an exact identity.
    m->axisX->set(2 * FM::ONE, 0, 0);
    m->orthoNormalizeXZ();
    EXPECT_TRUE(m->isIdentity());
}

TEST_F(MatrixTest, TinyColumnsBecomeUnitColumnsNotBlownUpOnes) {
    struct Case {
        const char* what;
        int32_t x[3], y[3], z[3];
    };
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    // The second case has columns of full length whose cross product is tiny: (1024, 0, 0) x
    // (1024, 1, 0) has the raw z value 1024, which is only 1 after the shift by 10.
    for (Case c : {Case{"tiny X", {1, 0, 0}, {0, FM::ONE, 0}, {0, 0, FM::ONE}},
                   {"X and Z nearly parallel", {FM::ONE, 0, 0}, {0, FM::ONE, 0}, {FM::ONE, 1, 0}},
                   {"tiny Y", {FM::ONE, 0, 0}, {0, -2, 1}, {0, 0, FM::ONE}}}) {
        for (auto form : {&Matrix33::orthoNormalizeXZ, &Matrix33::orthoNormalizeYZ,
                          &Matrix33::orthoNormalizeXY}) {
            // The columns are set again for every form, because the form before has overwritten
            // them.
            m->axisX->set(c.x[0], c.x[1], c.x[2]);
            m->axisY->set(c.y[0], c.y[1], c.y[2]);
            m->axisZ->set(c.z[0], c.z[1], c.z[2]);
            ((*m).*form)();
            for (const JavaPtr<Point3D>* col : {&m->axisX, &m->axisY, &m->axisZ}) {
                double len = euclidean(**col);
                // Either outcome is accepted: a column that collapses to zero, or one of unit
                // length. What must not appear is a length in between or a huge one from dividing
                // by a tiny root.
                EXPECT_TRUE(len == 0.0 || std::abs(len - 1024.0) <= 6.0) << c.what << ": " << len;
            }
        }
    }
    // Exactly zero columns stay zero instead of becoming arbitrary.
    m->axisX->set(0, 0, 0);
    m->axisY->set(0, FM::ONE, 0);
    m->axisZ->set(0, 0, FM::ONE);
    m->orthoNormalizeXZ();
    EXPECT_TRUE(m->axisX->isEqual(Point3D::ZERO()));
}

TEST_F(MatrixTest, LookAtFramesAndDegenerateInput) {
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    // The eye is at the origin and the target lies along +Z with Y up, so the frame is the
    // identity: axisZ points from the eye to the target.
    m->lookAt(p3(0, 0, 0), Point3D::Y(), p3(0, 0, 5 * FM::ONE));
    EXPECT_TRUE(m->isIdentity());
    // Here X runs from the last point to the first, the reverse of the direction lookAt gives to
    // Z: the first point lies at +3 on the X axis, the last at the origin, and axisX is +X.
    m->lookAtX(p3(3 * FM::ONE, 0, 0), Point3D::Y(), p3(0, 0, 0));
    EXPECT_TRUE(m->axisX->isEqual(Point3D::X()));
    EXPECT_TRUE(m->axisY->isEqual(Point3D::Y()));
    // With eye and target equal there is no direction to build from, and all three columns become
    // zero instead of keeping the identity.
    m->lookAt(p3(7, 7, 7), Point3D::Y(), p3(7, 7, 7));
    for (const JavaPtr<Point3D>* c : {&m->axisX, &m->axisY, &m->axisZ}) {
        EXPECT_TRUE((*c)->isEqual(Point3D::ZERO()));
    }

    JavaPtr<Matrix34> r = jnew<Matrix34>();
    // The Matrix34 form also stores the eye as the translation, which does not enter the
    // direction: only the difference of 40 units along Z does.
    r->lookAt(p3(100, 200, 300), Point3D::Y(), p3(100, 200, 300 + 40 * FM::ONE));
    EXPECT_TRUE(r->axisZ->isEqual(Point3D::Z()));
    EXPECT_TRUE(r->axisX->isEqual(Point3D::X()));
    EXPECT_TRUE(r->trans->isEqual(p3(100, 200, 300)));
    // Targets closer than the length can resolve (squared length below
    // ONE) still give a frame toward the target, and no division by zero.
    for (int32_t dz : {1, 5, 31}) {
        r->lookAt(p3(0, 0, 0), Point3D::Y(), p3(0, 0, dz));
        const JavaPtr<Point3D>* axes[3] = {&r->axisX, &r->axisY, &r->axisZ};
        const JavaPtr<Point3D>* expected[3] = {&Point3D::X(), &Point3D::Y(), &Point3D::Z()};
        // Subtracting turns the axes of r into their own errors. That is fine because the next
        // lookAt builds the frame anew.
        for (int k = 0; k < 3; ++k) {
            (*axes[k])->sub(*expected[k]);
            // Within the precision of unit(), whose root keeps 5 fraction bits.
            EXPECT_TRUE((*axes[k])->checkDistance(16)) << "dz " << dz << " axis " << k;
        }
    }
    // Even with no direction to look in, the translation must still be set to the eye.
    r->lookAt(p3(9, 9, 9), Point3D::Y(), p3(9, 9, 9));
    EXPECT_TRUE(r->trans->isEqual(p3(9, 9, 9)));
}

TEST_F(MatrixTest, OrientAtYTurnsTowardTheTargetAndIgnoresTooClosePoints) {
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    // The target is 99 higher than the origin, yet axisZ comes out as exactly X: only the
    // horizontal part of the direction counts.
    m->orientAtY(p3(0, 0, 0), p3(10 * FM::ONE, 99, 0));
    EXPECT_TRUE(m->axisZ->isEqual(Point3D::X()));
    // Halved squared distances of 1 to 1023 have a zero root.
    JavaPtr<Matrix34> r = jnew<Matrix34>();
    for (int32_t dx : {2, 3, 20, 45}) {
        // A tilted start matters: from the identity, a matrix left alone could not be told from
        // one that was reset.
        m->setRotationX(100);
        // This copy comes from the pool by hand, not through a Local, so it has to be given back
        // with freeLocal below.
        JavaPtr<Matrix33> before = Matrix33::getLocal(m);
        m->orientAtY(p3(0, 0, 0), p3(dx, 0, dx));
        EXPECT_TRUE(m->isEqual(before)) << dx;
        Matrix33::freeLocal(before);
        // r is never turned by these calls, so its X axis has to stay that of the new matrix.
        r->orientAtY(p3(0, 0, 0), p3(dx, 0, dx));
        EXPECT_TRUE(r->axisX->isEqual(Point3D::X()));
    }
}

TEST_F(MatrixTest, ArrayTransformsMatchTheVectorForm) {
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    m->rotateZYXFast(100, 200, 300);
    JavaPtr<Point3D> t = p3(5, -6, 7);
    JavaPtr<JArray<int32_t>> src(new JArray<int32_t>(12));
    for (int i = 0; i < 12; ++i) {
        (*src)[i] = (i * 7919) % 4000 - 2000;
    }
    // Sizes fit the calls exactly: one free slot plus four packed vectors makes 13, and two
    // vectors at stride 5 make 10.
    JavaPtr<JArray<int32_t>> packed(new JArray<int32_t>(13));
    JavaPtr<JArray<int32_t>> strided(new JArray<int32_t>(10));
    // Writes four vectors from slot 1 on, with t added to each. The strided call below has no
    // translation, which is why its check uses the plain vector form.
    m->transform(src, 0, packed, 1, 4, t);
    m->transform(src, 3, 6, strided, 0, 5, 2);  // source stride 6, target stride 5
    for (int i = 0; i < 4; ++i) {
        JavaPtr<Point3D> p = p3((*src)[3 * i], (*src)[3 * i + 1], (*src)[3 * i + 2]);
        JavaPtr<Point3D> q = p3(0, 0, 0);
        m->transform(src, 3 * i, q, t);
        m->transform(p, t);
        EXPECT_TRUE(q->isEqual(p));
        EXPECT_EQ((*packed)[1 + 3 * i], p->x);
        EXPECT_EQ((*packed)[3 + 3 * i], p->z);
    }
    // The strided call reads source slots 3 to 5 and 9 to 11, and writes slots 0 to 2 and 5 to 7.
    for (int i = 0; i < 2; ++i) {
        JavaPtr<Point3D> p = p3((*src)[3 + 6 * i], (*src)[4 + 6 * i], (*src)[5 + 6 * i]);
        m->transform(p);
        EXPECT_EQ((*strided)[5 * i], p->x);
        EXPECT_EQ((*strided)[5 * i + 2], p->z);
    }
}

TEST_F(MatrixTest, AxisRotationTurnsAndStaysOrthonormal) {
    JavaPtr<Matrix33> m = jnew<Matrix33>();
    // 32 steps of atan(50/1024) come to about 89.5 degrees, so X should end near (10, -1024, 0).
    const int steps = 32;
    for (int i = 0; i < steps; ++i) {
        m->addAxisRotation(Point3D::Z(), 50);
    }
    // Each step adds column x w, turning X toward -Y by atan(50/1024); the
    // arithmetic shifts round each step down by up to a raw unit.
    double turned = steps * std::atan(50.0 / 1024.0);
    // One raw unit is allowed for each step's rounding, plus the 6 units granted to a column's
    // length.
    EXPECT_NEAR(m->axisX->x, 1024 * std::cos(turned), steps + 6);
    EXPECT_NEAR(m->axisX->y, -1024 * std::sin(turned), steps + 6);
    EXPECT_EQ(m->axisX->z, 0);
    for (const JavaPtr<Point3D>* c : {&m->axisX, &m->axisY, &m->axisZ}) {
        EXPECT_NEAR(euclidean(**c), 1024.0, 6.0);
    }
    EXPECT_LE(std::abs(rawDot(*m->axisX, *m->axisY)), 3);
}

TEST_F(MatrixTest, Matrix34TransformsAndLayouts) {
    JavaPtr<Matrix34> m = jnew<Matrix34>();
    // A new Matrix34 is the identity without translation, so all three calls must leave the point
    // exactly as it was.
    JavaPtr<Point3D> p = p3(123, -456, 789);
    m->transform(p);
    m->rotate(p);
    m->invTransform(p);
    EXPECT_TRUE(p->isEqual(p3(123, -456, 789)));

    JavaPtr<JArray<int32_t>> a(new JArray<int32_t>(13));
    for (int i = 0; i < 13; ++i) {
        (*a)[i] = i + 1;
    }
    // The return value is the index after the last one read, 1 + 12 = 13, so several matrices can
    // be read in a row. The nine rotation values come first: element i holds i + 1, so axisX is 2,
    // 3, 4 and the translation 11, 12, 13.
    EXPECT_EQ(m->setRotTrans(a, 1), 13);
    EXPECT_TRUE(m->axisX->isEqual(p3(2, 3, 4)));
    EXPECT_TRUE(m->trans->isEqual(p3(11, 12, 13)));
    // The same twelve values in the other layout: the translation is read first and axisZ last.
    EXPECT_EQ(m->setTransRot(a, 1), 13);
    EXPECT_TRUE(m->trans->isEqual(p3(2, 3, 4)));
    EXPECT_TRUE(m->axisZ->isEqual(p3(11, 12, 13)));

    // The fast form clears the translation, here the 2, 3, 4 read above, whereas setRotationZ
    // further down and the composed rotateZYX keep it. Code that uses the fast form must therefore
    // set the translation afterwards, as the next lines do.
    m->rotateZYXFast(0, 0, 0);
    EXPECT_TRUE(m->trans->isEqual(Point3D::ZERO()));
    EXPECT_EQ(maxDifference(m, Matrix34::IDENTITY()), 0);
    m->rotateZYXFast(300, -200, 100);
    m->setTrans(1000, 2000, -3000);
    for (int i = 0; i < 50; ++i) {
        JavaPtr<Point3D> q =
            p3(FM::getRandom(-8192, 8192), FM::getRandom(-8192, 8192), FM::getRandom(-8192, 8192));
        JavaPtr<Point3D> back = jnew<Point3D>(q);
        m->transform(back);
        m->invTransform(back);
        back->sub(q);
        // Columns within a few raw of unit length and orthogonal: the
        // round trip is off by at most a few thousandths of the distance.
        EXPECT_TRUE(back->checkDistance(64)) << back->x << " " << back->y << " " << back->z;
    }
    JavaPtr<Matrix34> half = jnew<Matrix34>();
    half->set(m);
    // Scales the columns already there instead of replacing them, and leaves the translation
    // alone. Halving rounds down, which is why a shift and not a division gives the expected
    // value.
    half->setScale(FM::HALF);
    EXPECT_EQ(half->axisX->x, m->axisX->x >> 1);
    EXPECT_TRUE(half->trans->isEqual(m->trans));
    m->setRotationZ(100);
    EXPECT_TRUE(m->trans->isEqual(p3(1000, 2000, -3000)));

    JavaPtr<Matrix34> shift = jnew<Matrix34>();
    shift->setTrans(1, 2, 3);
    JavaPtr<Matrix34> before = jnew<Matrix34>();
    before->set(m);
    // append applies shift after m, so its translation is simply added: 1000 + 1, 2000 + 2, -3000
    // + 3. Applied before m, it would have been turned by m first.
    m->append(shift);
    EXPECT_EQ(maxDifference(m, before), 0);
    EXPECT_TRUE(m->trans->isEqual(p3(1001, 2002, -2997)));
}

TEST_F(MatrixTest, Matrix34ProductsComposeAsTransforms) {
    JavaPtr<Matrix34> a = jnew<Matrix34>(), b = jnew<Matrix34>(), ab = jnew<Matrix34>();
    a->rotateZYXFast(100, 50, -70);
    a->setTrans(500, -600, 700);
    b->rotateZYXFast(-30, 220, 10);
    b->setTrans(-40, 50, 60);
    // The product applies b first and then a, which is the order of the two steps below.
    ab->multiply(a, b);
    JavaPtr<Point3D> viaProduct = p3(3000, -2000, 1000);
    JavaPtr<Point3D> stepwise = jnew<Point3D>(viaProduct);
    ab->transform(viaProduct);
    b->transform(stepwise);
    a->transform(stepwise);
    stepwise->sub(viaProduct);
    // The product and the two separate steps round at different points, so they meet only within a
    // small distance.
    EXPECT_TRUE(stepwise->checkDistance(8));
    JavaPtr<Matrix34> viaPrepend = jnew<Matrix34>();
    viaPrepend->set(a);
    // Starting from a copy of a, prepending b forms the same a . b as the product above, and here
    // exactly, with no tolerance.
    viaPrepend->prepend(b);
    EXPECT_EQ(maxDifference(viaPrepend, ab), 0);
    EXPECT_TRUE(viaPrepend->trans->isEqual(ab->trans));
    // In this form a is both operand and destination, so it must not read columns it has already
    // overwritten.
    a->multiply(b);
    EXPECT_EQ(maxDifference(a, ab), 0);
    EXPECT_TRUE(a->trans->isEqual(ab->trans));
}

TEST_F(MatrixTest, Matrix34OrthoNormalizeHandlesParallelAndTinyColumns) {
    JavaPtr<Matrix34> m = jnew<Matrix34>();
    m->rotateZYXFast(123, 456, 789);
    for (const JavaPtr<Point3D>* c : {&m->axisX, &m->axisY, &m->axisZ}) {
        (*c)->add(15, -12, 9);
    }
    m->orthoNormalize();
    // Unit lengths only to the 5-bit roots used here (about 1.5 percent).
    for (const JavaPtr<Point3D>* c : {&m->axisX, &m->axisY, &m->axisZ}) {
        EXPECT_NEAR(euclidean(**c), 1024.0, 17.0);
    }
    // The bound is much wider than the 3 used for the Matrix33 forms, in keeping with the coarser
    // unit lengths accepted above.
    EXPECT_LE(std::abs(rawDot(*m->axisX, *m->axisY)), 24);
    EXPECT_LE(std::abs(rawDot(*m->axisX, *m->axisZ)), 24);
    // axisZ parallel to axisX: zero roots keep the columns instead of dividing.
    m->setIdentity();
    // The cross product of two equal columns is zero, so there is no new Y to be had. Y and Z keep
    // their values, and the frame stays with two parallel columns instead of an orthogonal set.
    m->axisZ->set(FM::ONE, 0, 0);
    m->orthoNormalize();
    EXPECT_TRUE(m->axisY->isEqual(Point3D::Y()));
    EXPECT_TRUE(m->axisZ->isEqual(Point3D::X()));
}

TEST_F(MatrixTest, ComposedRotationsIgnoreWhatThePoolHeld) {
    // The reference results must be computed before the block below puts values into the
    // temporaries.
    JavaPtr<Matrix34> fresh = jnew<Matrix34>();
    fresh->setTrans(11, 22, 33);
    fresh->rotateZYX(100, 200, 300);
    JavaPtr<Matrix34> freshXYZ = jnew<Matrix34>();
    freshXYZ->rotateXYZ(100, 200, 300);
    // Leave translations in the pool's temporaries.
    {
        // Three are held at the same time so that three different pool objects get a translation.
        // They go back to the pool at the end of the block, still holding it.
        Matrix34::Local t1, t2, t3;
        for (Matrix34* t : {t1.get().get(), t2.get().get(), t3.get().get()}) {
            t->setTrans(9999, -9999, 4242);
        }
    }
    JavaPtr<Matrix34> dirty = jnew<Matrix34>();
    dirty->setTrans(11, 22, 33);
    dirty->rotateZYX(100, 200, 300);
    EXPECT_EQ(maxDifference(dirty, fresh), 0);
    EXPECT_TRUE(dirty->trans->isEqual(p3(11, 22, 33)));
    // No translation was ever set on this matrix, so anything but zero in trans would have leaked
    // in from a temporary.
    JavaPtr<Matrix34> dirtyXYZ = jnew<Matrix34>();
    dirtyXYZ->rotateXYZ(100, 200, 300);
    EXPECT_EQ(maxDifference(dirtyXYZ, freshXYZ), 0);
    EXPECT_TRUE(dirtyXYZ->trans->isEqual(Point3D::ZERO()));
}

}  // namespace

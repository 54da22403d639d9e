// Keyframe animation: which keys a tick shows, how long an animation runs,
// and the bones it poses.
#include <gtest/gtest.h>

#include "PhysicsTest.h"
#include "core/Matrix33.h"
#include "core/Quaternion.h"

namespace vx::test {
namespace {

using core::Matrix33;
using core::Point3D;
using core::Quaternion;

// Turns about z, (cos a/2, 0, 0, sin a/2): 0, 30, 60 and 90 degrees.
const std::array<int32_t, 4> TURNS[] = {
    {1024, 0, 0, 0}, {989, 0, 0, 265}, {887, 0, 0, 512}, {724, 0, 0, 724}};

class VerletAnimation : public PhysicsTest {
  protected:
    // A shoulder (main part), elbow and hand; animation 0 wraps, 1 ping-pongs,
    // both 4 frames of 40 ticks, 3 repeats; the upper arm turns through
    // TURNS[f] at frame f.
    System arm() {
        VerletBuilder b(store);
        b.part(0, 4096, 0);
        b.part(1024, 4096, 0);
        b.part(2048, 4096, 0);
        b.pose({0, 1, 0, -3, 0, -1});
        b.pose({0, 1, 0, -1, 0, -1}, 1024, 0);
        b.pose({1, 2, 0, -1, 0, -1}, 1024, 1, {1024, 0, 0});
        KeyframeBuilder keys;
        for (int f = 0; f < 4; ++f) {
            keys.frame({{0, {0, 0, 0, 0}}, {1, TURNS[f]}, {2, TURNS[0]}});
        }
        b.animation(keys, 0, 3, 40);
        b.animation(keys, 1, 3, 40);
        b.iterations = 0;
        System s = makeActive(b.build());
        JavaPtr<Point3D> origin = jnew<Point3D>(0, 4096, 0);
        s->setAnimationOrigin(origin, jnew<Matrix33>());
        return s;
    }

    std::array<int32_t, 4> upperArmTurn(const System& s) {
        const int32_t* q = s->quaternions->data + 4;
        return {q[0], q[1], q[2], q[3]};
    }
    std::array<int32_t, 4> blendOfKeys(int f, int g, int32_t t) {
        JavaPtr<Quaternion> q = jnew<Quaternion>();
        const auto& a = TURNS[f];
        const auto& b = TURNS[g];
        q->nLerp(a[0], a[1], a[2], a[3], b[0], b[1], b[2], b[3], t);
        return {q->w, q->x, q->y, q->z};
    }
};

TEST_F(VerletAnimation, TimeSelectsFramesAndBlend) {
    struct Case {
        int32_t animation, time;
        int f, g;
        int32_t blend;
    } cases[] = {
        {0, 5, 0, 1, 0},      // pos 512: the first interval shows frame 0 unblended
        {0, 15, 1, 2, 512},   // pos 1536
        {0, 50, 1, 2, 0},     // pos 5120 wraps to 1024
        {1, 50, 3, 3, 1024},  // ping-pong: 5120 comes back to 3072, the last frame held
        {1, 90, 1, 2, 0},     // 9216: an even pass runs forward again from 1024
        {0, 39, 3, 3, 1024},  // pos 3992: the last interval holds the last frame
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "animation " << c.animation << " at " << c.time);
        System s = arm();
        s->startAnimation(c.animation);
        s->animationTime = c.time;
        s->tick();
        EXPECT_EQ(upperArmTurn(s), blendOfKeys(c.f, c.g, c.blend));
        EXPECT_EQ(s->animationTime, c.time + 1);
    }
}

TEST_F(VerletAnimation, BonesFollowTheirKeysFromTheOrigin) {
    System s = arm();
    s->startAnimation(1);
    s->animationTime = 50;  // the 90-degree key
    s->tick();
    EXPECT_EQ(position(s, 0), (std::array<int32_t, 3>{0, 4096, 0}));
    EXPECT_NEAR(position(s, 1)[0], 0, 4);
    EXPECT_NEAR(position(s, 1)[1], 4096 + 1024, 4);
    // The forearm's key is no turn of its own: it carries on along the
    // upper arm.
    EXPECT_NEAR(position(s, 2)[0], 0, 8);
    EXPECT_NEAR(position(s, 2)[1], 4096 + 2048, 8);
    EXPECT_EQ(previous(s, 1), (std::array<int32_t, 3>{1024, 4096, 0}));
}

TEST_F(VerletAnimation, PingPongRunsTwicePerRepeatAndFinishesOnce) {
    System s = arm();
    s->startAnimation(1);
    EXPECT_EQ(s->getAnimationTicks(), 240);
    s->animationTime = 239;
    EXPECT_EQ(s->hasAnimationFinished(), -1);
    s->tick();
    EXPECT_EQ(s->hasAnimationFinished(), 1);
    EXPECT_FALSE(s->isAnimated());
    EXPECT_EQ(s->hasAnimationFinished(), -1);
}

TEST_F(VerletAnimation, OriginBeforeAnyAnimationCreatesTheAnimationData) {
    VerletBuilder b(store);
    b.part(0, 0, 0);
    b.part(1024, 0, 0);
    b.pose({0, 1, 0, -3, 0, -1});
    System s = make(b.build());
    JavaPtr<Point3D> p = jnew<Point3D>(1, 2, 3);
    s->setAnimationOrigin(p, Matrix33::IDENTITY());
    EXPECT_EQ(xyz(*s->getAnimationOrigin()), (std::array<int32_t, 3>{1, 2, 3}));
    ASSERT_NE(s->quaternions, nullptr);
    EXPECT_EQ((*s->quaternions)[0], 1024);
}

}  // namespace
}  // namespace vx::test

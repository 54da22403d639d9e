// The bike's controls and queries by their numbers: lean keys and analog
// lean, throttle and contact friction, the drive factors, the slow-motion
// rate, grounding, finished animations, out-of-range indexes and a top
// speed of 0, and the animation requests of the input word.
#include "BikeTest.h"

#include "java/io/ByteArrayInputStream.h"
#include "java/io/DataInputStream.h"

namespace vx::test {
namespace {

using core::Point3D;
using IntArray = JavaPtr<JArray<int32_t>>;

std::array<int32_t, 3> xyzOf(const JavaPtr<Point3D>& p) {
    return {p->x, p->y, p->z};
}

int32_t analogByte(int32_t input) {
    return static_cast<signed char>((input >> 16) & 0xff);
}

TEST_F(Bike, LeanKeysStepAndReleaseReturnsByTheReset) {
    struct Case {
        int32_t start, input, ticks, lean;
    } cases[] = {
        {512, GameBike::INPUT_LEAN_BACK, 1, -128},  // the opposite sign is zeroed first
        {-512, GameBike::INPUT_LEAN_FORWARD, 1, 128},
        {256, GameBike::INPUT_LEAN_FORWARD, 1, 384},
        {0, GameBike::INPUT_LEAN_BACK, 9, -1024},  // held to the limit
        {1024, 0, 3, 256},
        {1024, 0, 4, 0},  // four ticks back to 0
        {-1024, 0, 4, 0},
        {100, 0, 1, 0},
    };
    JavaPtr<GameBike> b = makeBike();
    for (const Case& c : cases) {
        b->lean = c.start;
        for (int32_t i = 0; i < c.ticks; ++i) {
            b->handleBalanceDigital(c.input);
        }
        EXPECT_EQ(b->lean, c.lean) << "from " << c.start << " input " << c.input;
        EXPECT_EQ(b->leanKeyHeld, c.input != 0);
    }
}

TEST_F(Bike, AnalogLeanByteAndWhenItIsIgnored) {
    JavaPtr<GameBike> b = makeBike();
    struct Case {
        int32_t v, byte;
    } cases[] = {{-1024, -127},
                 {0, 0},
                 {1024, 127},
                 {GameBike::NO_ANALOG_LEAN, -128},
                 // A full tilt far beyond 1024 no longer wraps to a back lean.
                 {16909321, 127},
                 {-16909321, -127},
                 {2048, 127},
                 {512, 63}};
    for (const Case& c : cases) {
        b->input = 0;
        b->handlePhysicsInputAnalogLean(c.v);
        EXPECT_EQ(analogByte(b->input), c.byte) << "v " << c.v;
    }

    b->lean = 300;
    b->handleBalanceAnalog(static_cast<int32_t>(0x80u << 16));  // -128: none
    EXPECT_EQ(b->lean, 300);
    b->handleBalanceAnalog(100 << 16);
    EXPECT_EQ(b->lean, 800);
    b->leanKeyHeld = true;
    b->handleBalanceAnalog(50 << 16);
    EXPECT_EQ(b->lean, 800);

    // Playing back a recording: only a negative format marker carries the byte.
    b->replayStream = jnew<java::io::DataInputStream>(jnew<java::io::ByteArrayInputStream>(
        JavaPtr<JArray<signed char>>(new JArray<signed char>(4))));
    for (int32_t marker : {0, 5, -1}) {
        b->replayFormat = marker;
        b->lean = 0;
        b->doSteer(100 << 16);
        EXPECT_EQ(b->lean, marker < 0 ? 800 : 0) << "marker " << marker;
    }
}

TEST_F(Bike, ThrottleAndContactFriction) {
    JavaPtr<GameBike> b = makeBike();
    b->doSteer(0);
    EXPECT_EQ(b->getThrottle(), 1);
    EXPECT_EQ((*b->getBikeUserData())[GameBike::UD_FRICTION], 0);
    b->doSteer(GameBike::INPUT_BRAKE);
    EXPECT_EQ(b->getThrottle(), -1);
    EXPECT_EQ((*b->getBikeUserData())[GameBike::UD_FRICTION], GameBike::FRICTION_BRAKING);
    b->handleAcceleration(0);
    EXPECT_EQ((*b->getBikeUserData())[GameBike::UD_FRICTION], GameBike::FRICTION_ROLLING);

    b->state = GameBike::STATE_CRASHED;
    b->doSteer(GameBike::INPUT_BRAKE);
    EXPECT_EQ(b->getThrottle(), 0);
    b->input = 0;
    b->handlePhysicsInputDigital(GameBike::KEY_BRAKE);
    b->handlePhysicsInputAnalogLean(1024);
    EXPECT_EQ(b->input, 0);  // no input while not controllable
}

// The drive on a level bike at rest with its rear wheel down: the force on
// the rear wheel is the acceleration, scaled by the boost and a deep back
// lean; at half the top speed it is halved.
TEST_F(Bike, DriveFactorsDustAndTopSpeed) {
    JavaPtr<GameBike> b = ridingBike();
    auto drive = [&](int32_t boost, int32_t lean, int32_t speed) {
        b->bike->freezeKinematics();
        int32_t* rear = b->bike->parts->data + 7 * GameBike::PART_REAR_WHEEL;
        rear[3] = rear[0] - speed;
        IntArray data = b->getBikeUserData();
        (*data)[GameBike::UD_TANGENT_X] = 1024;
        (*data)[GameBike::UD_TANGENT_Y] = 0;
        (*data)[GameBike::UD_REAR_CONTACT] = 1;
        b->speedBoost = boost;
        b->lean = lean;
        b->bike->getOrientation()->axisX->set(1024, 0, 0);
        b->handleAcceleration(1024);
        return (*b->bike->forces)[3 * GameBike::PART_REAR_WHEEL];
    };
    cell(GameBike::BIKES, 0, GameBike::BIKE_ACCELERATION) = 1000;
    cell(GameBike::BIKES, 0, GameBike::BIKE_TOP_SPEED) = 8000;
    EXPECT_EQ(drive(0, 0, 0), 1000);
    EXPECT_EQ(b->dustCountdown, 7);
    EXPECT_EQ(drive(100, 0, 0), 1000 * 1312 >> 10);
    EXPECT_EQ(b->speedBoost, 84);
    EXPECT_EQ(drive(0, -513, 0), 1000 * 1110 >> 10);
    EXPECT_EQ(drive(0, -512, 0), 1000);
    EXPECT_EQ(drive(0, 0, 4000), 500);
    EXPECT_EQ(b->dustCountdown, 6);  // 500 raises no dust

    // Nose up by the least step: the drive goes to the wheelie couple's back.
    b->bike->freezeKinematics();
    b->bike->getOrientation()->axisX->set(1023, 1, 0);
    b->handleAcceleration(1024);
    EXPECT_EQ((*b->bike->forces)[3 * GameBike::PART_REAR_WHEEL], 0);
    EXPECT_EQ((*b->bike->forces)[3 * GameBike::PART_WHEELIE_BACK], 1000);

    cell(GameBike::BIKES, 0, GameBike::BIKE_TOP_SPEED) = 0;
    EXPECT_EQ(drive(0, 0, 0), 0);  // no drive, and nothing divided by 0
    EXPECT_EQ(drive(100, -600, 0), 0);
}

// The riding pose: animation 1 timed by the speed while slow on the rear
// wheel, else animation 2 timed by the lean; the rider follows the bike.
TEST_F(Bike, RidingPoseFollowsSpeedAndLean) {
    JavaPtr<GameBike> b = ridingBike();
    IntArray data = b->getBikeUserData();
    b->bike->freezeKinematics();
    b->bike->prevCenter->x = b->bike->center->x - 1500;
    (*data)[GameBike::UD_REAR_CONTACT] = 1;
    b->animateLeaning();
    EXPECT_EQ(b->rider->getAnimation(), GameBike::ANIM_SLOW);
    EXPECT_EQ(b->rider->animationTime, ((1500 << 10) / 3000 * 32 >> 10) + 1);

    b->lean = -1024;
    (*data)[GameBike::UD_REAR_CONTACT] = 0;
    b->animateLeaning();
    EXPECT_EQ(b->rider->getAnimation(), GameBike::ANIM_LEAN);
    EXPECT_EQ(b->rider->animationTime, 1);  // time 0 of the pass, one tick played
    JavaPtr<Point3D> seat = jnew<Point3D>();
    b->bike->getPhysicsPosition(seat);
    EXPECT_EQ(xyzOf(b->rider->getAnimationOrigin()), xyzOf(seat));
}

TEST_F(Bike, SlowMotionRateClimbsAfterATrick) {
    JavaPtr<GameBike> b = makeBike();
    b->state = GameBike::STATE_TRICK;
    EXPECT_EQ(b->getBulletTime(), 599);
    b->state = GameBike::STATE_RIDING;
    int32_t expected = 599;
    for (int32_t frame = 0; frame < 120; ++frame) {
        expected = std::min(expected + 6, 1228);
        ASSERT_EQ(b->getBulletTime(), expected) << "frame " << frame;
    }
    b->trickInputStart = 10;
    EXPECT_EQ(b->getBulletTime(), 76);
}

TEST_F(Bike, GroundedWhileTheBikeSystemIsInactive) {
    JavaPtr<GameBike> b = makeBike();
    EXPECT_TRUE(b->isGrounded());  // a new bike's systems are inactive
    b = ridingBike();
    IntArray data = b->getBikeUserData();
    (*data)[GameBike::UD_REAR_CONTACT] = 0;
    EXPECT_FALSE(b->isGrounded());
    b->doCrash();
    EXPECT_TRUE(b->isGrounded());
    EXPECT_FALSE(b->isRearGrounded());
    EXPECT_FALSE(b->getVelocity(jnew<Point3D>()));
}

TEST_F(Bike, FinishedAnimationsStopTheBikeUnlessTheyAreTheLean) {
    // Animation 2, the lean pose, running out is never reported.
    JavaPtr<GameBike> b = ridingBike();
    b->rider->startAnimation(GameBike::ANIM_LEAN);
    b->rider->animationTime = b->rider->getAnimationTicks();
    b->playedAnimation = GameBike::ANIM_LEAN;
    b->playedAnimationFlags = GameBike::ANIM_FINISHES;
    b->tick(terrain);
    EXPECT_EQ(b->getState(), GameBike::STATE_RIDING);
    EXPECT_EQ(b->playedAnimation, GameBike::ANIM_LEAN);

    // A queued animation with flag 2 stops the bike when it ends.
    cell(GameBike::ANIMATIONS, 0, GameBike::ANIMATION_FLAGS) = GameBike::ANIM_FINISHES;
    cell(GameBike::ANIMATIONS, 0, 3) = 4;  // ticks of a pass
    b = ridingBike();
    b->handleAnimationInput(0);
    int32_t ticks = 0;
    while (b->getState() == GameBike::STATE_RIDING && ticks < 20) {
        b->tick(terrain);
        ++ticks;
    }
    EXPECT_EQ(b->getState(), GameBike::STATE_STOPPED);
    EXPECT_EQ(b->playedAnimation, -1);
    EXPECT_EQ(ticks, 5);  // queued and started, played four ticks, reported in the fifth
    EXPECT_FALSE(b->bike->isActive());
    EXPECT_TRUE(b->isGrounded());
}

TEST_F(Bike, IndexesOutsideTheTablesRideRowZero) {
    testing::internal::CaptureStderr();
    JavaPtr<GameBike> b = makeBike(99, 42);
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(b->getBikeParams(), 0);
    EXPECT_EQ(b->getRiderParams(), 0);
    EXPECT_EQ(b->bikeMeshTable, cell(GameBike::BIKES, 0, GameBike::BIKE_MESHES));
    EXPECT_NE(log.find("bike 99"), std::string::npos) << log;
    EXPECT_NE(log.find("character 42"), std::string::npos) << log;

    // A recording's header comes through the same selection.
    b = jnew<GameBike>();
    testing::internal::CaptureStderr();
    b->selectBikeAndRider(0, GameBike::Renderer(), 0, -1, 3);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("bike -1"), std::string::npos);
    EXPECT_EQ(b->getBikeParams(), 0);
    EXPECT_EQ(b->getRiderParams(), 3);
    b->respawnAt(0, terrain);
    for (int32_t t = 0; t < 40; ++t) {
        b->tick(terrain);
    }
    JavaPtr<Point3D> v = jnew<Point3D>();
    ASSERT_TRUE(b->getVelocity(v));
    EXPECT_GT(v->x, 0);  // it rides
}

TEST_F(Bike, TheFirstAnimationRequestOfATickWins) {
    JavaPtr<GameBike> b = makeBike();
    b->handleAnimationInput(5);
    b->handleAnimationInput(8);
    EXPECT_EQ(b->input & 0xff, 6);
    testing::internal::CaptureStderr();
    for (int32_t refused : {511, 255, -1, -2}) {
        b->input = 0;
        b->handleAnimationInput(refused);
        EXPECT_EQ(b->input, 0) << refused;  // neither an animation nor the lean-back bit
    }
    testing::internal::GetCapturedStderr();
    b->handleAnimationInput(254);
    EXPECT_EQ(b->input, 255);
}

}  // namespace
}  // namespace vx::test

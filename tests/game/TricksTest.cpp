// Tricks and scoring of the bike: the flip tracker's octants, trick points by
// use, settling with the multiplier, wheelies, tricks running at landing,
// the animation ring and the two trick entries (gesture and key sequence).
// Crashes and respawn: both crash tests, the crash time, a respawn on a
// slope and the crash, rest and respawn cycle through the physics listener.
#include <algorithm>
#include <array>
#include <vector>

#include <cinttypes>
#include <cstdio>

#include "BikeTest.h"
#include "TrickScript.h"

namespace vx::test {
namespace {

using core::Point3D;
using IntArray = JavaPtr<JArray<int32_t>>;
using GameBike = game3d::Bike;

// Cells per row of the table; putTricks must write exactly this many for each trick, or the later
// rows shift against their columns.
constexpr int32_t TRICK_WIDTH = 10;

// One row of the tricks table: animation, points and the three keys.
struct TrickRow {
    // k1 to k3 are the keys in the order they must be pressed; 0 stands for no key, so a row with
    // three zeros serves the tests that don't enter a sequence.
    int32_t animation, points, k1, k2, k3;
};

// Puts the rows into table 326 (other columns 0).
void putTricks(TableStore& store, const std::vector<TrickRow>& rows) {
    // The table is one flat run of cells, row after row. A row's place in the list becomes the
    // trick's index, which the unlock mask, the use counts and getActiveTrick all go by.
    std::vector<int32_t> cells;
    for (const TrickRow& r : rows) {
        // The animation lands in column 4, the points in column 5 and the keys in columns 7 to 9.
        cells.insert(cells.end(), {0, 0, 0, 0, r.animation, r.points, 0, r.k1, r.k2, r.k3});
    }
    store.putInts(GameBike::TRICKS, TRICK_WIDTH, cells);
}

// Places part i of the bike system at (x, y), keeping z.
void placeBikePart(GameBike& b, int32_t i, int32_t x, int32_t y) {
    // Each part takes seven ints, x and y first. The write goes straight to the stored position,
    // with no physics step in between to move it.
    int32_t* p = b.bike->parts->data + 7 * i;
    p[0] = x;
    p[1] = y;
}

// The bike pointing along (dx, dy) from its wheelie couple's back part.
void pointBike(GameBike& b, int32_t dx, int32_t dy) {
    // The back part sits at a fixed point, so the difference front minus back is exactly (dx, dy),
    // even for values that lie on an octant boundary.
    placeBikePart(b, GameBike::PART_WHEELIE_BACK, 50000, 50000);
    placeBikePart(b, GameBike::PART_WHEELIE_FRONT, 50000 + dx, 50000 + dy);
}

class Tricks : public Bike {
  protected:
    // A bike riding on the ground whose animation 0 has the given flags and
    // a pass of ticks ticks (so a normalised time is a tick count).
    JavaPtr<GameBike> groundBike(int32_t flags = 0, int32_t ticks = 1024) {
        // Rewrites row 0 of the animations table: column 5 holds the flags, column 3 the length of
        // a pass in ticks.
        cell(GameBike::ANIMATIONS, 0, 5) = flags;
        cell(GameBike::ANIMATIONS, 0, 3) = ticks;
        JavaPtr<GameBike> b = ridingBike();
        // Runs at least 30 ticks and then on until the wheels touch. There is no upper limit, so a
        // bike that never lands would hang the test here.
        for (int32_t t = 0; t < 30 || !b->isGrounded(); ++t) {
            b->tick(terrain);
        }
        return b;
    }
};

TEST_F(Tricks, OctantsOfTheBikesPitchAndTheirBoundaries) {
    JavaPtr<GameBike> b = ridingBike();
    // Octants are 45 degrees wide, but their edges don't all fall the same way: exactly 45 degrees
    // counts as octant 1, 90 still as 1, 135 as 2, 180 as 3, 225 as 5, and both 270 and 315 as 6.
    // A zero vector gives 1.
    struct Case {
        int32_t dx, dy, octant;
    } cases[] = {
        {1000, 0, 0},      {1000, 999, 0},   {1000, 1000, 1}, {0, 1000, 1},     {0, 0, 1},
        {-999, 1000, 2},   {-1000, 1000, 2}, {-1000, 999, 3}, {-1000, 0, 3},    {-1000, -999, 4},
        {-1000, -1000, 5}, {0, -1000, 6},    {999, -1000, 6}, {1000, -1000, 6}, {1000, -999, 7},
    };
    for (const Case& c : cases) {
        pointBike(*b, c.dx, c.dy);
        EXPECT_EQ(b->getQuadrant(), c.octant) << "dx " << c.dx << " dy " << c.dy;
    }
}

TEST_F(Tricks, TheFirstFlipNeedsOctantsTwoToFiveTheSecondAllEight) {
    JavaPtr<GameBike> b = ridingBike();
    b->flipTrackerStart();
    // Indexed by octant; the small offset of 10 keeps every direction clear of the boundaries
    // tested above.
    const int32_t directions[8][2] = {{1000, 10},   {10, 1000},   {-10, 1000}, {-1000, 10},
                                      {-1000, -10}, {-10, -1000}, {10, -1000}, {1000, -10}};
    // Turns the bike into one octant, lets the tracker record it and returns the number of flips
    // finished by that step.
    auto pass = [&](int32_t octant) {
        pointBike(*b, directions[octant][0], directions[octant][1]);
        b->flipTrackerTrack();
        return b->flipTrackerTick();
    };
    // C++ leaves the order of the three calls open. That does no harm, since the check only needs
    // octants 2, 3 and 4 passed before 5, with no flip reported yet.
    EXPECT_EQ(pass(2) + pass(3) + pass(4), 0);
    EXPECT_EQ(pass(5), 1);  // 0, 1, 6 and 7 were counted at take-off
    int32_t flips = 0;
    // Seven of the eight octants, starting where the first flip ended. Nothing is given for free
    // this time, so the flip is still open until octant 5 comes round again.
    for (int32_t o : {6, 7, 0, 1, 2, 3, 4}) {
        flips += pass(o);
    }
    EXPECT_EQ(flips, 0);
    EXPECT_EQ(pass(5), 1);
    // In big air each flip adds 500 to the pending score.
    b->flipOctants = 0xff;
    // With all eight octant bits set by hand, tickScore finds a finished flip without a flight;
    // equal previous and current flags keep it from seeing a landing.
    b->bigAir = true;
    b->prevFlags = b->flags;
    b->tickScore();
    // Passing true reads the count and clears it, so the second call finds 0; the score of 500
    // stays pending.
    EXPECT_EQ(b->getPendingFlips(true), 1);
    EXPECT_EQ(b->getPendingFlips(false), 0);
    EXPECT_EQ(b->getPendingScore(), 500);
    b->flipTrackerStop();
    EXPECT_EQ(pass(5) + pass(5), 0);  // no tracking after a stop
}

// The first use of a trick brings its points times 1000, the second half of that, and each later
// use here a flat 500. The pending column is a running total: the 3-point trick adds 3000, 1500
// and 500 to the 4000 already there, which makes 9000.
TEST_F(Tricks, PointsByUseAndTricksThatScoreNothing) {
    putTricks(store, {{40, 2, 0, 0, 0}, {41, 3, 0, 0, 0}, {42, -1, 0, 0, 0}});
    JavaPtr<GameBike> b = ridingBike();
    struct Step {
        int32_t animation, pending, multiplier;
    } steps[] = {
        {40, 2000, 1}, {40, 3000, 2}, {40, 3500, 3}, {40, 4000, 4},  // 2000, 1000, 500, 500
        {41, 7000, 5}, {41, 8500, 6}, {41, 9000, 7},                 // 3000, 1500, 500
        {42, 9000, 7}, {42, 9000, 7},                                // negative: nothing
        {43, 9000, 7},                                               // no trick
    };
    for (const Step& s : steps) {
        b->addPendingTrickFromAnimation(s.animation);
        EXPECT_EQ(b->getPendingScore(), s.pending) << "animation " << s.animation;
        EXPECT_EQ(b->multiplier, s.multiplier);
    }
    // Uses are counted by row. The row with negative points stays at 0 although its animation was
    // added twice, and it doesn't raise the multiplier either.
    IntArray uses = b->getTrickList();
    EXPECT_EQ((*uses)[0], 4);
    EXPECT_EQ((*uses)[1], 3);
    EXPECT_EQ((*uses)[2], 0);
}

TEST_F(Tricks, SettlingMultipliesThePendingScore) {
    putTricks(store, {{40, 2, 0, 0, 0}, {41, 2, 0, 0, 0}});
    JavaPtr<GameBike> b = ridingBike();
    b->pendingScore = 700;  // no trick: multiplier 0 counts as 1
    b->settleScore();
    EXPECT_EQ(b->getLastSettledScore(), 700);
    EXPECT_EQ(b->getScore(), 700);
    EXPECT_EQ(b->getFloatingMultiplier(), 1);

    // Two different tricks, each on its first use, give 2000 + 2000 pending and multiplier 2.
    // Settling books 4000 * 2 = 8000 on top of the 700 from before, hence 8700.
    b->addPendingTrickFromAnimation(40);
    b->addPendingTrickFromAnimation(41);
    EXPECT_EQ(b->getPendingScore(), 4000);
    EXPECT_EQ(b->getMultiplier(), 2);
    b->settleScore();
    EXPECT_EQ(b->getLastSettledScore(), 8000);
    // The floating score keeps the amount before multiplication, with the multiplier beside it,
    // while the settled score is the product.
    EXPECT_EQ(b->getFloatingScore(), 4000);
    EXPECT_EQ(b->getFloatingMultiplier(), 2);
    EXPECT_EQ(b->getScore(), 8700);
    EXPECT_EQ(b->getPendingScore(), 0);
    EXPECT_EQ(b->getMultiplier(), 1);
    b->resetFloatingScore();
    EXPECT_EQ(b->getFloatingScore() + b->getFloatingMultiplier(), 0);
}

TEST_F(Tricks, OnlyAWheelieLongerThan4096Scores) {
    struct Case {
        // A wheelie earns ten points for each whole 1024 of distance: 4097 >> 10 is 4, so 40
        // points, and 1023 gives none. The points reach the pending score only beyond 4096, so at
        // exactly 4096 there are 40 points but nothing pending.
        int32_t distance, points, pending;
    } cases[] = {{4096, 40, 0}, {4097, 40, 40}, {1023, 0, 0}, {10240, 100, 100}};
    for (const Case& c : cases) {
        JavaPtr<GameBike> b = ridingBike();
        JavaPtr<Point3D> rear = jnew<Point3D>();
        b->getBikePartPosition(GameBike::PART_REAR_WHEEL, rear);
        // Part positions are 32 times finer than wheelie distances, hence the shift. Putting the
        // start this far behind the rear wheel lets tickScore measure exactly c.distance.
        b->wheelieStartX = (rear->x >> 5) - c.distance;
        b->bigAir = false;
        b->prevFlags = b->flags;  // no landing this tick
        b->tickScore();
        EXPECT_EQ(b->wheeliePoints, c.points) << c.distance;
        EXPECT_EQ(b->getPendingScore(), c.pending) << c.distance;
        EXPECT_EQ(b->getLongestWheelie(), c.distance);
        // Cleared first, so that the check sees only what settling adds. The boost comes from the
        // wheelie points and not from the pending score: at 4096 it is 40 * 64 >> 10 = 2 although
        // nothing scored.
        b->speedBoost = 0;
        b->settleScore();
        EXPECT_EQ(b->speedBoost, (c.points * 64) >> 10) << c.distance;
        EXPECT_EQ(b->getLastSettledScore(), c.pending);
    }
}

TEST_F(Tricks, ATrickRunningAtLandingIsCompletedAndScored) {
    putTricks(store, {{0, 2, 0, 0, 0}});
    JavaPtr<GameBike> b = groundBike();
    // Queue, start, then set the state by hand: this puts the bike in the middle of a trick while
    // it stands on the ground, without a jump.
    b->queueAnimation(0);
    ASSERT_TRUE(b->checkAnimationQueue(terrain));
    b->changeState(GameBike::STATE_TRICK);
    EXPECT_EQ(b->getActiveTrick(), 0);
    // Settling must first finish the running trick, so its 2 * 1000 points and multiplier 1 are
    // part of the sum, and then return the bike to riding with no active trick.
    b->settleScore();
    EXPECT_EQ(b->getState(), GameBike::STATE_RIDING);
    EXPECT_EQ(b->getActiveTrick(), -1);
    EXPECT_EQ(b->getLastSettledScore(), 2000);
    EXPECT_EQ((*b->getTrickList())[0], 1);
}

TEST_F(Tricks, AnAnimationThatIsNoTrickPlaysInStateZero) {
    // The only row belongs to animation 40, so animation 0 matches no trick. It still plays on the
    // rider, but changes neither the state nor the active trick.
    putTricks(store, {{40, 2, 0, 0, 0}});
    JavaPtr<GameBike> b = groundBike();
    b->handleAnimationInput(0);
    b->tick(terrain);
    EXPECT_EQ(b->rider->getAnimation(), 0);
    EXPECT_EQ(b->getState(), GameBike::STATE_RIDING);
    EXPECT_EQ(b->getActiveTrick(), -1);
}

TEST_F(Tricks, TheRingDropsARequestThatFindsElevenWaiting) {
    JavaPtr<GameBike> b = ridingBike();
    b->queueHead = b->queueTail = 7;  // wrapping round the end of the ring
    // Requests 100 to 110 fill the ring; the twelfth, 111, finds eleven waiting and is dropped
    // without disturbing the others.
    for (int32_t i = 0; i < 12; ++i) {
        b->queueAnimation(100 + i);
    }
    EXPECT_TRUE(b->isAnimationQueued(110));
    EXPECT_FALSE(b->isAnimationQueued(111));
    // The requests come out in the order they went in, one for each check, also across the end of
    // the ring.
    for (int32_t i = 0; i < 11; ++i) {
        ASSERT_TRUE(b->animationsQueued()) << i;
        b->checkAnimationQueue(terrain);
        EXPECT_EQ(b->playedAnimation, 100 + i);
    }
    EXPECT_FALSE(b->animationsQueued());
    // Two requests are waiting, and adjusting the head discards both at once instead of playing
    // them.
    b->queueAnimation(5);
    b->queueAnimation(6);
    b->adjustAnimationQueueHead();
    EXPECT_FALSE(b->animationsQueued());
}

TEST_F(Tricks, AnIdOutsideTheAnimationsPlaysNothing) {
    JavaPtr<GameBike> b = groundBike();
    // There is no animation 200. The request must be swallowed: the bike goes on riding, active
    // and controllable, and the rider shows one of the usual riding animations.
    b->handleAnimationInput(200);
    for (int32_t t = 0; t < 5; ++t) {
        b->tick(terrain);
    }
    EXPECT_EQ(b->getState(), GameBike::STATE_RIDING);
    EXPECT_TRUE(b->bike->isActive());
    EXPECT_TRUE(b->isControllable());
    int32_t a = b->rider->getAnimation();
    EXPECT_TRUE(a == GameBike::ANIM_SLOW || a == GameBike::ANIM_LEAN) << a;
}

TEST_F(Tricks, GestureTrickOnlyInBigAir) {
    // An analog gesture names the row directly, so 0 and 1 exist here and 2 does not.
    putTricks(store, {{40, 2, 0, 0, 0}, {41, 2, 0, 0, 0}});
    JavaPtr<GameBike> b = ridingBike();
    b->startTrickInput();
    EXPECT_TRUE(b->isTrickInputActive());
    // The low byte of the input holds the requested animation plus one, with 0 for none. Gesture 1
    // picks row 1, animation 41, and so leaves 42.
    b->input = 0;
    b->bigAir = false;
    b->handleTrickInputAnalog(1);
    EXPECT_EQ(b->input & 0xff, 0);
    b->bigAir = true;
    EXPECT_TRUE(b->isTrickInputPossible());
    b->handleTrickInputAnalog(2);  // no such trick: nothing
    EXPECT_EQ(b->input & 0xff, 0);
    b->handleTrickInputAnalog(1);
    EXPECT_EQ(b->input & 0xff, 42);
    EXPECT_FALSE(b->isTrickInputActive());
    b->startTrickInput();
    // An entry that gets no gesture times out; fifteen calls are enough to close it.
    for (int32_t i = 0; i < 15; ++i) {
        b->stopTrickInputUnlessStarted();
    }
    EXPECT_FALSE(b->isTrickInputActive());
}

TEST_F(Tricks, KeySequenceStartsTheFirstUnlockedMatchingTrick) {
    // Rows 0 and 1 share the keys 1, 2, 3, so only the unlock mask, with bit i for row i, decides
    // between them. Row 3 wants the same key three times, which takes releases in between.
    putTricks(store, {{40, 2, 1, 2, 3}, {41, 2, 1, 2, 3}, {42, 2, 1, 2, 4}, {43, 2, 2, 2, 2}});
    struct Case {
        const char* what;
        int32_t unlocked;
        std::vector<int32_t> keys;  // one a trick-input tick, 0 none
        int32_t request;            // animation + 1, 0 none
    } cases[] = {
        {"first unlocked match", 0b1110, {1, 0, 2, 2, 3}, 42},
        {"first row wins", 0b1111, {1, 2, 3}, 41},
        {"locked trick", 0b1100, {1, 2, 3}, 0},
        {"other third key", 0b0100, {1, 2, 4}, 43},
        {"held key counts once", 0b1000, {2, 2, 2, 2}, 0},
        {"window passed", 0b0010, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 0},
        {"just within", 0b0010, {1, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 3}, 42},
    };
    // With mask 0b1110 row 0 is locked and row 1 answers: 41 + 1 = 42. The last two cases differ
    // by a single idle tick before the third key, which marks the edge of the time window.
    for (const Case& c : cases) {
        JavaPtr<GameBike> b = ridingBike();
        b->setUnlockedTricks(c.unlocked);
        // Keys are taken only in big air, and the input is emptied so that its low byte can hold
        // nothing but the sequence's own request.
        b->bigAir = true;
        b->input = 0;
        for (int32_t k : c.keys) {
            b->handleTrickInputDigital(k);
        }
        EXPECT_EQ(b->input & 0xff, c.request) << c.what;
    }
}

TEST_F(Tricks, KeySequenceMaskAndTimeLeft) {
    // The rows are chosen so that each key narrows the choice: key 1 leaves rows 0 and 2, and key
    // 2 after it leaves only row 0.
    putTricks(store, {{40, 2, 1, 2, 3}, {41, 2, 2, 1, 3}, {42, 2, 1, 3, 3}});
    JavaPtr<GameBike> b = ridingBike();
    EXPECT_EQ(b->getTrickInputTimeLeft(), 0);  // no entry yet
    b->bigAir = false;
    b->handleTrickInputDigital(1);
    EXPECT_FALSE(b->isTrickInputActive());  // only in big air
    b->bigAir = true;
    // A tick without a key separates the two presses of key 1, because a key that stays down
    // counts once.
    b->handleTrickInputDigital(0);
    b->handleTrickInputDigital(1);
    EXPECT_TRUE(b->isTrickPossible(0));
    EXPECT_FALSE(b->isTrickPossible(1));
    EXPECT_TRUE(b->isTrickPossible(2));
    EXPECT_EQ(b->getTrickInputTimeLeft(), 14);
    b->handleTrickInputDigital(2);
    EXPECT_TRUE(b->isTrickPossible(0));
    EXPECT_FALSE(b->isTrickPossible(2));
    // An index beyond the table is answered with false.
    EXPECT_FALSE(b->isTrickPossible(20));
    // Twenty idle ticks outlast the window, after which the entry is closed and no time is left.
    for (int32_t i = 0; i < 20; ++i) {
        b->handleTrickInputDigital(0);
    }
    EXPECT_EQ(b->getTrickInputTimeLeft(), 0);
    EXPECT_FALSE(b->isTrickInputActive());
}

// The bundle's finish sequences: the finish animation 3, then a failure or
// a character's success animation queued behind it; both play before the
// bike stops.
TEST_F(Tricks, FinishSequencePlaysBothAnimationsBeforeTheBikeStops) {
    for (int32_t second : {29, 28, 24, 25, 26, 27}) {
        JavaPtr<GameBike> b = ridingBike();
        for (int32_t t = 0; t < 30 || !b->isGrounded(); ++t) {
            b->tick(terrain);
        }
        b->handleAnimationInput(3);
        // The tick between the two requests lets the bike take up the finish animation before the
        // second one is asked for.
        b->tick(terrain);
        b->handleAnimationInput(second);
        bool sawFinish = false;
        bool sawSecond = false;
        int32_t last = -1;
        // The animation is read before each tick, so when the bike stops, last holds what the
        // rider showed just before. The cap of 400 ticks turns a bike that never stops into a
        // failed check instead of a hang.
        for (int32_t t = 0; t < 400 && b->getState() != GameBike::STATE_STOPPED; ++t) {
            last = b->rider->getAnimation();
            sawFinish = sawFinish || last == 3;
            sawSecond = sawSecond || last == second;
            b->tick(terrain);
        }
        EXPECT_EQ(b->getState(), GameBike::STATE_STOPPED) << second;
        EXPECT_TRUE(sawFinish) << second;
        EXPECT_TRUE(sawSecond) << second;
        EXPECT_EQ(last, second);
    }
}

// --- crashes -------------------------------------------------------------------

class Crash : public Tricks {};

TEST_F(Crash, BotchedLandingBelow900UnlessTheFinishWasCrossed) {
    putTricks(store, {{0, 2, 0, 0, 0}});
    // The trick must have reached 900 of its 1024 when the bike is on the ground: 899 crashes and
    // 900 doesn't. Crossing the finish line spares the rider even at 899.
    struct Case {
        int32_t time;
        bool finishCrossed, crashes;
    } cases[] = {{899, false, true}, {900, false, false}, {0, false, true}, {899, true, false}};
    for (const Case& c : cases) {
        JavaPtr<GameBike> b = groundBike();
        ASSERT_TRUE(b->isGrounded());
        b->finishLineCrossed = c.finishCrossed;
        b->queueAnimation(0);
        ASSERT_TRUE(b->checkAnimationQueue(terrain));
        b->changeState(GameBike::STATE_TRICK);
        b->rider->setAnimationTime(c.time);
        // Holds because groundBike gives the animation a pass of 1024 ticks, so the time needs no
        // scaling and the limit can be hit exactly.
        ASSERT_EQ(b->rider->getAnimationTimeNormalized(), c.time);
        // Called directly and not through tick, which would also move the animation on from the
        // chosen time.
        b->checkCrashConditions(terrain);
        EXPECT_EQ(b->isCrashed(), c.crashes) << "time " << c.time << " finish " << c.finishCrossed;
    }
}

TEST_F(Crash, RiderUnderTheTerrainUnlessTheAnimationIsGroundPlacedOrFinishing) {
    // Either of the flag bits 1 and 2 prevents the crash, bit 4 doesn't. Having crossed the finish
    // line is not enough by itself, as the second case shows with flags 0.
    struct Case {
        int32_t flags;
        bool finishCrossed, crashes;
    } cases[] = {{0, false, true},  {0, true, true},  {1, false, false},
                 {2, false, false}, {3, true, false}, {4, false, true}};
    for (const Case& c : cases) {
        JavaPtr<GameBike> b = groundBike();
        b->finishLineCrossed = c.finishCrossed;
        b->playedAnimationFlags = c.flags;
        b->rider->move(0, -60000, 0);  // the whole rider well under the ground
        b->checkCrashConditions(terrain);
        EXPECT_EQ(b->isCrashed(), c.crashes) << "flags " << c.flags;
    }
}

TEST_F(Crash, CrashDropsWhatIsPendingAndKeepsItsTime) {
    struct Case {
        // The crash time is the number of ticks since the crash, so a crash at tick 1 followed by
        // three ticks gives 3. A crash at tick 0 reports 0 however long it lasts.
        int32_t crashAt, after, pain;
    } cases[] = {{0, 50, 0}, {5, 50, 50}, {1, 3, 3}};
    for (const Case& c : cases) {
        JavaPtr<GameBike> b = groundBike();
        b->pendingScore = 1234;
        b->pendingFlips = 2;
        b->multiplier = 3;
        // Sets the clock by hand, since doCrash takes the crash tick from it.
        b->tickCounter = c.crashAt;
        b->doCrash();
        EXPECT_EQ(b->getPendingScore(), 0);
        EXPECT_EQ(b->getPendingFlips(false), 0);
        EXPECT_EQ(b->getMultiplier(), 1);
        EXPECT_FALSE(b->isControllable());
        for (int32_t t = 0; t < c.after; ++t) {
            b->tick(terrain);
        }
        EXPECT_EQ(b->getCrashPain(), c.pain) << "crash at " << c.crashAt;
        // The 1234 pending points are lost in the crash and not settled, so the total stays 0.
        EXPECT_EQ(b->getScore(), 0);
    }
}

// Notes where the wheels were when respawnAt steps the bike.
class RespawnProbeBike : public game3d::Bike {
  public:
    // The wheels are noted before the base class steps the physics, because the step would move
    // them off the place respawnAt chose. Only the first tick counts.
    void tick(const HeightMap& heightMap) override {
        if (!probed) {
            probed = true;
            // scratchA is reused for both wheels, so the rear values must be copied out before the
            // front query overwrites them.
            bike->getPhysicsPosition(PART_REAR_WHEEL, scratchA);
            rear = {scratchA->x, scratchA->y};
            bike->getPhysicsPosition(PART_FRONT_WHEEL, scratchA);
            front = {scratchA->x, scratchA->y};
        }
        Bike::tick(heightMap);
    }
    bool probed = false;
    std::array<int32_t, 2> rear{}, front{};
};

TEST_F(Crash, RespawnOnASlopeRestsTheHigherWheelOnTheTerrain) {
    // The kicker rises to the right, the landing slope falls.
    for (int32_t x : {115000, 250000}) {
        JavaPtr<RespawnProbeBike> b = jnew<RespawnProbeBike>(0, GameBike::Renderer(), 0, 0, 0);
        b->respawnAt(x, terrain);
        // A gap is the wheel's height above the terrain at its own x. The smaller must be exactly
        // 0 and the larger positive: one wheel touches, the other hangs free and neither starts
        // inside the slope.
        int32_t rearGap = b->rear[1] - terrain->getAt(b->rear[0]);
        int32_t frontGap = b->front[1] - terrain->getAt(b->front[0]);
        EXPECT_EQ(std::min(rearGap, frontGap), 0) << x;
        EXPECT_GT(std::max(rearGap, frontGap), 0) << x;
        EXPECT_EQ(b->getState(), GameBike::STATE_RIDING);
        // -1 means that no crash is on record.
        EXPECT_EQ(b->crashTick, -1);
    }
}

// The game's part of the cycle: a rider that came to rest after a crash
// respawns its bike at the crash position, from inside the rider's tick.
class RespawningListener : public BikeContactListener {
  public:
    // Reacts only to the rider's system and only while the bike is crashed, so other systems
    // coming to rest don't trigger a respawn. The respawn changes the very system whose tick is
    // still running, which is the case this class is here to exercise.
    void onDeactivate(const System& s) override {
        if (s->getIdx() == GameBike::HANDLE_RIDER && rideBike != nullptr && rideBike->isCrashed()) {
            ++respawns;
            rideBike->respawnAt(rideBike->getCrashPosition(), rideMap);
        }
    }
    JavaPtr<GameBike> rideBike;
    JavaPtr<game::IHeightMap> rideMap;
    int32_t respawns = 0;
};

TEST_F(Crash, CrashRestAndRespawnThreeTimesFromTheListener) {
    JavaPtr<RespawningListener> listener = jnew<RespawningListener>(terrain);
    // The listener is static, one for all systems, so it is in place before the bike exists; the
    // bike is handed to it right after.
    verletphysics3d::VerletSystem3d::setListener(listener);
    JavaPtr<GameBike> b = ridingBike(0);
    listener->rideBike = b;
    listener->rideMap = terrain;
    for (int32_t cycle = 1; cycle <= 3; ++cycle) {
        // A crash on the flat run-up, so that the respawn rides on flat ground.
        for (int32_t t = 0; t < 8; ++t) {
            b->tick(terrain);
        }
        b->pendingScore = 777;
        b->doCrash();
        int32_t ticks = 0;
        // Ends as soon as the listener has respawned the bike, or after 3000 ticks if the rider
        // never rests. The assert below then stops the test, as the later cycles build on this
        // one.
        while (listener->respawns < cycle && ticks < 3000) {
            b->tick(terrain);
            ++ticks;
        }
        ASSERT_EQ(listener->respawns, cycle) << "no rest after " << ticks << " ticks";
        EXPECT_EQ(b->getState(), GameBike::STATE_RIDING) << cycle;
        EXPECT_TRUE(b->isControllable());
        EXPECT_TRUE(b->bike->isActive());
        EXPECT_TRUE(b->rider->isActive());
        // The copy used while crashed must be asleep again, with the bike and the rider awake in
        // its place.
        EXPECT_FALSE(b->crashCopy->isActive());
        EXPECT_EQ(b->getPendingScore(), 0);
        EXPECT_EQ(b->getCrashPain(), 0);
        // Riding on: animated, and the throttle moves it.
        JavaPtr<Point3D> before = jnew<Point3D>();
        JavaPtr<Point3D> after = jnew<Point3D>();
        b->getBikePartPosition(GameBike::PART_REAR_WHEEL, before);
        for (int32_t t = 0; t < 10; ++t) {
            b->tick(terrain);
            EXPECT_TRUE(b->rider->isAnimated());
        }
        EXPECT_FALSE(b->isCrashed());
        b->getBikePartPosition(GameBike::PART_REAR_WHEEL, after);
        EXPECT_GT(after->x, before->x) << cycle;
    }
    // Without a bike the listener ignores whatever comes to rest later, and its reference to this
    // one is released.
    listener->rideBike = nullptr;
}

// --- determinism -----------------------------------------------------------------

uint64_t chainTrickHash(uint64_t h, uint64_t v) {
    // An FNV-1a step taken on a whole 64-bit value instead of a byte. The unsigned product wraps,
    // which is well defined, and the order of the values matters.
    return (h ^ v) * 1099511628211ull;
}

class TrickDeterminism : public Bike {};

TEST_F(TrickDeterminism, TrickScriptGivesTheGoldenHash) {
    JavaPtr<GameBike> b = makeBike();
    uint64_t h = 14695981039346656037ull;
    int32_t crashedTicks = 0, trickTicks = 0, crashes = 0, settled = 0;
    for (int32_t t = 0; t < TRICK_SCRIPT_TICKS; ++t) {
        // Read before the tick, so that a crash is counted once, on the change from not crashed to
        // crashed, while crashedTicks counts its whole length.
        bool wasCrashed = b->isCrashed();
        trickScriptTick(*b, t, terrain);
        // The state goes into the chain after every tick, so a deviation that later evens out
        // still changes the final hash.
        h = chainTrickHash(h, bikeStateHash(*b));
        crashedTicks += b->isCrashed() ? 1 : 0;
        trickTicks += b->isTrickActive() ? 1 : 0;
        crashes += !wasCrashed && b->isCrashed() ? 1 : 0;
        settled += b->getLastSettledScore() > 0 && b->queryStateTransition(GameBike::FLAG_SCORED);
    }
    std::printf(
        "trick script: %d trick ticks, %d crashed, %d crashes, %d settled, score %d, "
        "wheelie %d, hash 0x%016" PRIx64 "\n",
        trickTicks, crashedTicks, crashes, settled, b->getScore(), b->getLongestWheelie(), h);
    // The script does what it says: tricks play, landings score, crashes happen.
    EXPECT_GT(trickTicks, 20);
    // These checks guard the hash's worth: a script that no longer crashed or scored could still
    // give a stable number. The botched landing and the forced crash make two.
    EXPECT_GE(crashes, 2);
    EXPECT_GT(b->getScore(), 0);
    EXPECT_GT(b->getLongestWheelie(), 0);
    // Any change to the bike's physics, scoring or input script that alters a single hashed tick
    // shows up here.
    EXPECT_EQ(h, 0xf7c3d82793133b5cull);
}

}  // namespace
}  // namespace vx::test

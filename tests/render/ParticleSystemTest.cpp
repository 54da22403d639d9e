// The particle pool: the ring search for a slot, bursts, colours, bullet
// time, trails, reset, stopped particles and the types refused at
// construction.
#include <gtest/gtest.h>

#include "ParticleFixture.h"
#include "core/math/FM.h"
#include "render3d/ParticleSystem3D.h"

namespace {

using core::math::FM;
using particletest::ParticleTest;
using particletest::TypeRow;
using render3d::ParticleSystem3D;
constexpr int32_t kLifeField = ParticleSystem3D::P_LIFE;

// Gives the life of a slot by reference, so tests can also write it. The pool is one flat array of
// RECORD_INTS integers per slot. A life above zero is live, zero is stopped but still holds its
// slot, and a negative life is free.
int32_t& poolLife(ParticleSystem3D& ps, int32_t slot) {
    return (*ps.particles)[slot * ParticleSystem3D::RECORD_INTS + kLifeField];
}

class ParticlePool : public ParticleTest {};

TEST_F(ParticlePool, NextSlotIsTheFirstFreeElseTheLeastLifeFirstMetAlongTheRing) {
    particletest::serveParticleTables({TypeRow()});
    auto ps = particletest::makeParticles();
    struct Case {
        int32_t cursor;
        std::vector<std::pair<int32_t, int32_t>> lives;  // slot, life; others 5000
        int32_t expected;
        int32_t cursorAfter;
    };
    // With no free slot the cursor stays put and only decides ties: from 100, slot 200 is met
    // before slot 10, while from 201 the search wraps and meets 10 first. A free slot beats any
    // life and moves the cursor onto itself.
    const std::vector<Case> cases = {
        {0, {{10, 3000}, {200, 3000}}, 10, 0},
        {100, {{10, 3000}, {200, 3000}}, 200, 100},
        {201, {{10, 3000}, {200, 3000}}, 10, 201},
        {0, {{255, 0}, {3, 1}}, 255, 0},     // a stopped particle is the least
        {60, {{50, -1}, {70, -1}}, 70, 70},  // free: cursor stays on it
        {250, {{2, -1}, {100, -1}}, 2, 2},   // across the ring's end
    };
    for (const Case& c : cases) {
        // Refills every slot, so that lives written by the previous case do not leak into this
        // one.
        for (int32_t i = 0; i < 256; ++i) {
            poolLife(*ps, i) = 5000;
        }
        for (auto [slot, life] : c.lives) {
            poolLife(*ps, slot) = life;
        }
        ps->nextCursor = c.cursor;
        EXPECT_EQ(ps->getNext(), c.expected) << "cursor " << c.cursor;
        EXPECT_EQ(ps->nextCursor, c.cursorAfter) << "cursor " << c.cursor;
    }
}

TEST_F(ParticlePool, ANegativeBurstSizeEmitsItsAbsoluteValueAndAFullBurstReplacesTheLeastLife) {
    particletest::serveParticleTables(
        {TypeRow().set(3, -4).set(2, 2 * 1024), TypeRow().set(3, 256).set(2, 3 * 1024)});
    auto ps = particletest::makeParticles();
    ps->addParticle(0, 0, 0, 0);
    EXPECT_EQ(particletest::drawRecords(*ps).size(), 4u);
    ps->tick();  // the four now have less life than a new burst
    ps->addParticle(1, 0, 0, 0);
    int32_t youngest = 0;
    // A life of exactly 3 * 1024 marks a particle of the second burst, since nothing has ticked
    // after it. The first four are down to 1024 and are the least, so they are replaced once the
    // free slots run out.
    for (int32_t i = 0; i < 256; ++i) {
        youngest += poolLife(*ps, i) == 3 * 1024 ? 1 : 0;
    }
    EXPECT_EQ(youngest, 256);  // 256 into 252 free slots: the older four went
}

TEST_F(ParticlePool, ColoursKeepShowTheAnimationOrBlend) {
    // Four ticks of life make each tick a quarter of the blend. One tick from green to red gives
    // red 63 and green 191, that is 0xFF3FBF00. Type 3 expects the same values as type 2: where
    // both are set, the blend wins over the animation.
    const int32_t life = 4 * 1024;
    particletest::serveParticleTables({
        TypeRow().set(2, life),                                         // 0 keep
        TypeRow().set(2, life).set(10, particletest::ANIM).set(11, 1),  // 1 animation
        TypeRow().set(2, life).set(9, particletest::RED),               // 2 blend
        TypeRow().set(2, life).set(9, particletest::RED).set(10, particletest::ANIM),  // 3 both
        TypeRow()
            .set(2, life)
            .set(6, particletest::BLUE)
            .set(7, particletest::BLUE)
            .set(8, particletest::BLUE)
            .set(9, 0x00000000)
            .set(12, 1),  // 4 premultiplied
    });
    auto ps = particletest::makeParticles();
    // Colour at birth and after each of four ticks, per type.
    const std::vector<std::vector<int32_t>> expected = {
        {particletest::GREEN, particletest::GREEN, particletest::GREEN, particletest::GREEN},
        {},  // filled from the particle's row below
        {particletest::GREEN, int32_t(0xFF3FBF00), int32_t(0xFF7F7F00), int32_t(0xFFBF3F00)},
        {particletest::GREEN, int32_t(0xFF3FBF00), int32_t(0xFF7F7F00), int32_t(0xFFBF3F00)},
        // alpha 128 -> 0; blue 255 -> 0, then times alpha / 256
        {int32_t(0x8000007F), int32_t(0x60000047), int32_t(0x4000001F), int32_t(0x20000007)},
    };
    for (int32_t type = 0; type < 5; ++type) {
        // Empties the pool so that exactly one record belongs to the type being checked.
        ps->reset();
        ps->addParticle(type, 0, 0, 0);
        const int32_t slot = ps->nextCursor;  // stays on the free slot it took
        for (int32_t t = 0; t < 4; ++t) {
            // Records are read before the tick, so t = 0 sees the colour at birth. For the
            // premultiplied type, t = 1 has alpha 96 and blue 191, and 191 * 96 / 256 gives 71, or
            // 0x47.
            auto recs = particletest::drawRecords(*ps);
            ASSERT_EQ(recs.size(), 1u);
            int32_t want = 0;
            if (type == 1) {
                // Row r of the 4-wide table, column 4 x (share used) >> 10.
                const int32_t row = (*ps->particles)[slot * ParticleSystem3D::RECORD_INTS +
                                                     ParticleSystem3D::P_ANIM_ROW];
                // The row is picked at random at birth, so it is read back from the particle. With
                // a quarter of the life used per tick the column equals t: at t = 3, 4 * 768 >> 10
                // is 3.
                want = (row == 0 ? 10 : 20) + t;
            } else {
                want = expected[type][t];
            }
            EXPECT_EQ(recs[0][5], want) << "type " << type << " tick " << t;
            ps->tick();
        }
    }
}

TEST_F(ParticlePool, HalfBulletTimeAgesAtHalfSpeedAndDrawsHalfwayBetweenPositions) {
    // The speed columns 18 and 19 are equal, as are the damping columns 16 and 17, so the random
    // draws cannot change the outcome.
    particletest::serveParticleTables(
        {TypeRow().set(21, 1024).set(18, 2048).set(19, 2048).set(1, -10).set(16, 512).set(17,
                                                                                          512)});
    auto ps = particletest::makeParticles();
    ps->addParticle(0, 1000, 0, 0);
    ps->tick();  // damping 512: velocity 2048 -> 1024; gravity -10
    // The first particle of a new pool takes slot 0. Fields 0 and 1 are its present x and y, and
    // field 3 is the x it had before the tick.
    int32_t* p = &(*ps->particles)[0];
    EXPECT_EQ(p[0], 2024);
    EXPECT_EQ(p[1], -10);
    EXPECT_EQ(p[3], 1000);
    ParticleSystem3D::setBulletFactor(512);
    ps->tick();
    // The full tick took 1024 from the life and the half-speed tick 512, leaving 6656.
    EXPECT_EQ(poolLife(*ps, 0), 8 * 1024 - 1024 - 512);
    // Now at (2536, -25), before at (2024, -10).
    auto recs = particletest::drawRecords(*ps);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0][2], (2536 + 2024) / 2);
    // The shift rounds down, not towards zero: -35 >> 1 is -18, where -35 / 2 would give -17.
    EXPECT_EQ(recs[0][3], (-25 + -10) >> 1);
    EXPECT_EQ(recs[0][6], 1);
    // Size: base 2048 x the blended size 1024, at the drawn share of life.
    EXPECT_EQ(recs[0][1], 2048);
}

TEST_F(ParticlePool, TrailsSpawnUnlessThePoolWasFullAtTheTicksStart) {
    // Type 0 leaves type 1 behind while its life is above 4 ticks.
    particletest::serveParticleTables({TypeRow().set(14, 1).set(15, 4 * 1024).set(3, 255),
                                       TypeRow().set(2, 2 * 1024).set(4, 512)});
    auto ps = particletest::makeParticles();
    // Counts live particles of type 1. Life is tested as well as type, so slots that are free or
    // stopped do not count.
    auto trails = [&] {
        int32_t n = 0;
        for (int32_t i = 0; i < 256; ++i) {
            n += poolLife(*ps, i) > 0 && (*ps->particles)[i * ParticleSystem3D::RECORD_INTS +
                                                          ParticleSystem3D::P_TYPE] == 1
                     ? 1
                     : 0;
        }
        return n;
    };
    ps->addParticle(0, 0, 0, 0);
    ps->tick();
    // The count does not include the trail spawned during this tick, although that trail now fills
    // the last slot. A trail lives two ticks against at least seven for its parents, so later
    // trails replace the trail and not a parent.
    EXPECT_EQ(ps->liveCount, 255);
    EXPECT_EQ(trails(), 1);  // one free slot: the first trail takes it, later ones replace
    ps->reset();
    ps->addParticle(0, 0, 0, 0);
    // The second burst takes the last free slot and then replaces particles. The tick therefore
    // starts with a full pool and spawns no trail at all.
    ps->addParticle(0, 0, 0, 0);  // 510 into 256: all full
    ps->tick();
    EXPECT_EQ(ps->liveCount, 256);
    EXPECT_EQ(trails(), 0);
}

TEST_F(ParticlePool, ResetEmptiesTheEnumerationAndALifeOfZeroStopsWithoutFreeing) {
    particletest::serveParticleTables({TypeRow().set(21, 1024).set(18, 512).set(19, 512)});
    auto ps = particletest::makeParticles();
    ps->addParticle(0, 0, 0, 0);
    ps->addParticle(0, 0, 0, 0);
    ps->reset();
    ps->resetEnumeration();
    // A null first record shows that reset alone ends drawing, with no tick in between.
    EXPECT_EQ(ps->vlptr_enumerate(), nullptr);

    ps->addParticle(0, 0, 0, 0);
    const int32_t slot = ps->nextCursor;
    // Sets the life to zero by hand. The tick must then neither move the particle, count it nor
    // draw it.
    poolLife(*ps, slot) = 0;
    const int32_t x = (*ps->particles)[slot * ParticleSystem3D::RECORD_INTS];
    ps->tick();
    EXPECT_EQ((*ps->particles)[slot * ParticleSystem3D::RECORD_INTS], x);  // not moved
    EXPECT_EQ(ps->liveCount, 0);
    EXPECT_TRUE(particletest::drawRecords(*ps).empty());
    // Gives every other slot some life, so that none is free and the search has to fall back on
    // the least life, which is the zero.
    for (int32_t i = 0; i < 256; ++i) {
        if (i != slot) {
            poolLife(*ps, i) = 100;
        }
    }
    EXPECT_EQ(ps->getNext(), slot);  // kept, and the least life
}

TEST_F(ParticlePool, ALongLifeDrawsItsBirthColourAndSize) {
    // 4096 ticks: shifting the share of life in 32 bits wrapped here.
    particletest::serveParticleTables({TypeRow().set(2, 4096 * 1024).set(9, particletest::RED)});
    auto ps = particletest::makeParticles();
    ps->addParticle(0, 0, 0, 0);
    auto recs = particletest::drawRecords(*ps);
    ASSERT_EQ(recs.size(), 1u);
    EXPECT_EQ(recs[0][5], particletest::GREEN);
    EXPECT_EQ(recs[0][1], 2048);
    ps->tick();
    recs = particletest::drawRecords(*ps);
    // After one tick the share of life left is 1023.75 / 1024, cut to 1023. Green becomes 255 *
    // 1023 / 1024, cut to 254 or 0xFE, and red is still below 1.
    EXPECT_EQ(recs[0][5], int32_t(0xFF00FE00));  // 1/1024 of the way to red
}

TEST_F(ParticlePool, RandomDrawsPerParticleArePinned) {
    particletest::serveParticleTables({
        TypeRow(),                                           // colour, damping, speed
        TypeRow().set(10, particletest::ANIM).set(11, 512),  // + phase, row
        TypeRow().set(22, 1024).set(24, 100),                // + three offsets
        TypeRow().set(24, 100),                              // no direction: no offsets
        TypeRow().set(10, particletest::ANIM).set(21, 5).set(24, 1).set(3, 2),
    });
    auto ps = particletest::makeParticles();
    // Each particle draws three numbers, two more if animated and three more if it has a direction
    // to jitter. The last type has all of these and a burst of two: 2 * (3 + 2 + 3) = 16.
    const int32_t draws[] = {3, 5, 6, 3, 16};
    for (int32_t type = 0; type < 5; ++type) {
        // The draws are counted by comparing states: the same seed is set again and advanced by
        // the expected number of calls, which must end in the same state as the burst did.
        FM::setRandomSeed(99);
        ps->addParticle(type, 0, 0, 0);
        const int64_t after = FM::getRandomState();
        FM::setRandomSeed(99);
        for (int32_t i = 0; i < draws[type]; ++i) {
            FM::getRandom();
        }
        EXPECT_EQ(after, FM::getRandomState()) << "type " << type;
    }
}

TEST_F(ParticlePool, ABurstLargerThanThePoolIsCutToThePoolWithOneLine) {
    struct Case {
        int32_t count;
        size_t drawn;
        bool logged;
    };
    // The limit applies to the absolute value, so -256 fits and 257 does not. INT32_MIN has no
    // positive counterpart in 32 bits and must still be cut to 256.
    const Case cases[] = {{256, 256, false},
                          {-256, 256, false},
                          {257, 256, true},
                          {-100000, 256, true},
                          {INT32_MIN, 256, true}};
    std::vector<TypeRow> rows;
    for (const Case& c : cases) {
        rows.push_back(TypeRow().set(3, c.count));
    }
    particletest::serveParticleTables(rows);
    auto ps = particletest::makeParticles();
    size_t lines = 0;
    for (const Case& c : cases) {
        lines += c.logged ? 1 : 0;
    }
    // Three of the five sizes are over the limit, and each logs its line while the system is being
    // constructed.
    EXPECT_EQ(logged.size(), lines) << ::testing::PrintToString(logged);
    for (size_t i = 0; i < std::size(cases); ++i) {
        EXPECT_TRUE(ps->isTypeUsable(int32_t(i))) << cases[i].count;
        ps->reset();
        ps->addParticle(int32_t(i), 0, 0, 0);
        // A second burst into a full pool replaces particles, so the number drawn stays at 256.
        ps->addParticle(int32_t(i), 0, 0, 0);
        EXPECT_EQ(particletest::drawRecords(*ps).size(), cases[i].drawn) << cases[i].count;
    }
    EXPECT_EQ(logged.size(), lines) << "logged at construction only";
}

// Counts the slots asked for: each is a search of the ring.
class CountingParticles : public ParticleSystem3D {
  public:
    // tick and addParticle reach this override because getNext is virtual. The search itself is
    // left to the base class, so the pool behaves as usual.
    int32_t getNext() override {
        ++asked;
        return ParticleSystem3D::getNext();
    }
    int64_t asked = 0;
};

TEST_F(ParticlePool, TheTrailsOfOneTickMakeAtMostAPoolOfParticles) {
    // 255 long-lived particles each trail a whole pool living one tick, which
    // trails them back: unbounded, one tick would make 255 x 256 particles.
    particletest::serveParticleTables(
        {TypeRow().set(2, 1 << 30).set(3, 255).set(14, 1).set(15, INT32_MIN),
         TypeRow().set(2, 1).set(3, 256).set(14, 0).set(15, INT32_MIN)});
    auto ps = jnew<CountingParticles>(particletest::SPRITES, particletest::TYPES);
    ps->addParticle(0, 0, 0, 0);
    for (int32_t tick = 0; tick < 4; ++tick) {
        // The limit holds per tick, so the count starts again each time. This also drops the 255
        // requests of the opening burst.
        ps->asked = 0;
        ps->tick();
        EXPECT_LE(ps->asked, ParticleSystem3D::MAX_PARTICLES()) << "tick " << tick;
    }
}

TEST_F(ParticlePool, RefusedTypesEmitNothing) {
    struct Case {
        const char* what;
        TypeRow row;
    };
    const std::vector<Case> cases = {
        {"life 0", TypeRow().set(2, 0)},
        {"negative life", TypeRow().set(2, -1024)},
        {"sprite row past the table", TypeRow().set(0, 2)},
        {"negative sprite row", TypeRow().set(0, -1)},
        {"trail type past the table", TypeRow().set(14, 99)},
        {"empty animation table", TypeRow().set(10, particletest::EMPTY_ANIM)},
        {"missing animation table", TypeRow().set(10, 469)},
    };
    // The refused rows come first, so a case's index is also its type index. The usable row added
    // after them has index cases.size().
    std::vector<TypeRow> rows;
    for (const Case& c : cases) {
        rows.push_back(c.row);
    }
    rows.push_back(TypeRow().set(14, 2));  // trails a refused type: emits itself only
    particletest::serveParticleTables(rows);
    auto ps = particletest::makeParticles();
    for (size_t i = 0; i < cases.size(); ++i) {
        EXPECT_FALSE(ps->isTypeUsable(int32_t(i))) << cases[i].what;
        ps->addParticle(int32_t(i), 0, 0, 0);
        EXPECT_TRUE(particletest::drawRecords(*ps).empty()) << cases[i].what;
    }
    // One line per refused type. The last row logs nothing, since trailing a refused type does not
    // make a type refused itself.
    EXPECT_EQ(logged.size(), cases.size());
    // Just below the table, just past it and far beyond it. 1 << 30 times the 25 columns no longer
    // fits in 32 bits, so a check made on that product could wrap.
    for (int32_t outside : {-1, int32_t(rows.size()), 1 << 30}) {
        ps->addParticle(outside, 0, 0, 0);
        ps->tick();
        EXPECT_TRUE(particletest::drawRecords(*ps).empty());
    }
    EXPECT_EQ(logged.size(), cases.size() + 1);  // outside the table: one line
    // Its life is above the trail threshold of 0, so the tick does reach the trail. The single
    // record is the particle itself, the refused trail type having added nothing.
    ps->addParticle(int32_t(cases.size()), 0, 0, 0);
    ps->tick();
    EXPECT_EQ(particletest::drawRecords(*ps).size(), 1u);
}

TEST_F(ParticlePool, ASpriteTableNotSixWideRefusesEveryType) {
    // A width of 5 spoils the sprite table for all types, even this otherwise usable default row.
    particletest::serveParticleTables({TypeRow()}, 5);
    auto ps = particletest::makeParticles();
    ps->addParticle(0, 0, 0, 0);
    EXPECT_TRUE(particletest::drawRecords(*ps).empty());
    EXPECT_FALSE(logged.empty());
}

}  // namespace

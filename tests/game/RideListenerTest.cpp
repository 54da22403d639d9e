// The game object as the physics listener: contact counters, the track
// clamp, dust, friction, the wheel spin and the ground without a height map.
// The terrain is a scripted double whose projection answers a set depth, so
// every case is one call of the hook on a real bike system.
#include <gtest/gtest.h>

#include <utility>
#include <vector>

#include "../menu/MenuFixture.h"
#include "BikeFixtures.h"
#include "MathStatics.h"
#include "TableStore.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {
namespace {

using game3d::Game3d;
using verletphysics3d::VerletSystem3d;

// A terrain whose projection answers `depth` and, on contact, moves the
// point to (x, surfaceY) and gives the contact vector (700, 300).
class ScriptedGround : public java::lang::Object, public virtual game::IHeightMap {
  public:
    VX_CLASS_ID("test.ScriptedGround")
    int32_t getNumFragments() override { return 1; }
    int32_t getPosX(int32_t) override { return 0; }
    int32_t getPosY(int32_t) override { return 0; }
    int32_t getDirectHeight(int32_t, int32_t) override { return 0; }
    int32_t getDirectHeightLength(int32_t) override { return 0; }
    void getBounds(int32_t, const IntArray&) override {}
    void freeMemory() override {}
    void setHeight(int32_t, int32_t, int32_t, int32_t) override {}
    void setHeights(int32_t, int32_t, int32_t, int32_t, int32_t, bool, bool) override {}
    int32_t getAt(int32_t) override { return surfaceY; }
    bool getTangentAt(int32_t, const Vec2&) override { return false; }
    int32_t project(const Vec2& pos, const Vec2&, const Vec2& tangent, int32_t stiffness,
                    const IntArray&) override {
        seenX.push_back(pos->x);
        stiffnesses.push_back(stiffness);
        if (depth < 0) {
            pos->set(pos->x, surfaceY);
            if (tangent != nullptr) {
                tangent->set(700, 300);
            }
        }
        return depth;
    }
    void checkActive(const IntArray&, int32_t, const IntArray&) override {}
    int32_t project(int32_t, const Vec2&, const Vec2&, const Vec2&, int32_t) override { return 0; }
    int32_t getFragmentHeightAt(int32_t, int32_t) override { return 0; }
    void getFragmentTangentAt(int32_t, int32_t, const Vec2&) override {}

    int32_t depth = 0;
    int32_t surfaceY = 2048;
    std::vector<int32_t> seenX;
    std::vector<int32_t> stiffnesses;
};

// Counts the particles asked for.
class CountingParticles : public java::lang::Object, public virtual render3d::IParticleSystem3D {
  public:
    VX_CLASS_ID("test.CountingParticles")
    int32_t getMaxParticles() override { return 0; }
    IntArray getParticleDefinitions() override { return nullptr; }
    void reset() override {}
    void addParticle(int32_t, const Vec&) override {}
    void addParticle(int32_t type, int32_t x, int32_t y, int32_t) override {
        added.push_back({type, x, y});
    }
    void addParticle(int32_t, const Vec&, const Vec&) override {}
    void tick() override {}
    void resetEnumeration() override {}
    IntArray vlptr_enumerate() override { return nullptr; }

    std::vector<std::vector<int32_t>> added;
};

class Listener : public ::testing::Test {
  protected:
    void SetUp() override {
        setUpMathStatics();
        setUpBikeStatics();
        ASSERT_TRUE(copyBundleTables(store, VX_BUNDLE_DIR));
        vxtest::setUpFramework();
        game = jnew<Game3d>();
        ground = jnew<ScriptedGround>();
        game->heightMap = ground;
        dust = jnew<CountingParticles>();
        game->particleSystem = dust;
        bike = jnew<game3d::Bike>(0, game3d::Bike::Renderer(), 0, 0, 0);
        (*game->bikes)[0] = bike;
        game->player = bike;
        system = bike->bike;
        parts = JavaPtr<JArray<int32_t>>(
            new JArray<int32_t>(system->getNumParts() * VerletSystem3d::PART_STRIDE));
        flags = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(system->getNumParts()));
    }
    void TearDown() override { VerletSystem3d::setListener(nullptr); }

    // Only part 0 takes part, with flags f, at (x, y).
    void onePart(int32_t f, int32_t x = 100000, int32_t y = 1000) {
        for (int32_t i = 0; i < flags->length; ++i) {
            (*flags)[i] = 0;
        }
        (*flags)[0] = f;
        (*parts)[0] = x;
        (*parts)[1] = y;
        (*parts)[3] = x;
        (*parts)[4] = y;
    }
    int32_t& userData(int32_t slot) { return (*system->getUserData())[slot]; }
    void satisfy() { game->onSatisfy(system, parts, flags); }

    TableStore store;
    JavaPtr<Game3d> game;
    JavaPtr<ScriptedGround> ground;
    JavaPtr<CountingParticles> dust;
    JavaPtr<game3d::Bike> bike;
    JavaPtr<VerletSystem3d> system;
    JavaPtr<JArray<int32_t>> parts;
    JavaPtr<JArray<int32_t>> flags;
};

TEST_F(Listener, ContactCountersCountAirTicksDownAndContactsUpToFive) {
    struct Case {
        int32_t flag;
        int32_t slot;
        int32_t start;
        int32_t airTicks;
        int32_t afterAir;
        int32_t afterContact;
    };
    const Case cases[] = {
        {Game3d::PART_REAR, game3d::Bike::UD_REAR_CONTACT, 3, 2, 1, 2},
        {Game3d::PART_REAR, game3d::Bike::UD_REAR_CONTACT, 3, 5, -2, 1},
        {Game3d::PART_FRONT, game3d::Bike::UD_FRONT_CONTACT, 2, 2, 0, 1},
        {Game3d::PART_FRONT, game3d::Bike::UD_FRONT_CONTACT, 5, 0, 5, 5},
        {Game3d::PART_REAR, game3d::Bike::UD_REAR_CONTACT, 4, 0, 4, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("flag " + std::to_string(c.flag) + " from " + std::to_string(c.start));
        userData(c.slot) = c.start;
        onePart(Game3d::PART_COLLIDES | c.flag);
        ground->depth = 0;  // exactly at the surface is no contact
        for (int32_t n = 0; n < c.airTicks; ++n) {
            satisfy();
        }
        EXPECT_EQ(userData(c.slot), c.afterAir);
        ground->depth = -10;
        satisfy();
        EXPECT_EQ(userData(c.slot), c.afterContact);
    }
    // Many contacts never pass five.
    userData(game3d::Bike::UD_REAR_CONTACT) = 0;
    onePart(Game3d::PART_COLLIDES | Game3d::PART_REAR);
    for (int32_t n = 0; n < 9; ++n) {
        satisfy();
    }
    EXPECT_EQ(userData(game3d::Bike::UD_REAR_CONTACT), 5);
    EXPECT_EQ(userData(game3d::Bike::UD_TANGENT_X), 700);
    EXPECT_EQ(userData(game3d::Bike::UD_TANGENT_Y), 300);
    EXPECT_EQ((*parts)[1], ground->surfaceY);
    EXPECT_EQ(ground->stiffnesses.back(), 850);
}

TEST_F(Listener, TheTrackClampMovesAPartBackBeforeTheTerrainTestAndTheDefaultsKeepEveryX) {
    onePart(Game3d::PART_COLLIDES, -7000);
    game->trackMinX = -100;  // x >= -3200
    game->trackMaxX = 100;
    satisfy();
    EXPECT_EQ((*parts)[0], -3200);
    EXPECT_EQ(ground->seenX.back(), -3200);
    onePart(Game3d::PART_COLLIDES, 9000);
    satisfy();
    EXPECT_EQ((*parts)[0], 3200);
    // The default limits are the whole int range: times 32 they would wrap.
    game->trackMinX = Game3d::NO_TRACK_MIN;
    game->trackMaxX = Game3d::NO_TRACK_MAX;
    for (int32_t x : {-2000000000, -7000, 0, 123456, 2000000000}) {
        onePart(Game3d::PART_COLLIDES, x);
        satisfy();
        EXPECT_EQ((*parts)[0], x);
        EXPECT_EQ(ground->seenX.back(), x);
    }
}

TEST_F(Listener, DustRisesOnlyFromUnflaggedVisiblePartsSunkDeeperThan128) {
    struct Case {
        int32_t flag;
        int32_t depth;
        bool visible;
        bool dust;
    };
    const Case cases[] = {{0, -129, true, true},
                          {0, -128, true, false},
                          {0, -500, false, false},
                          {Game3d::PART_REAR, -500, true, false},
                          {Game3d::PART_FRONT, -500, true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE("depth " + std::to_string(c.depth));
        dust->added.clear();
        system->setVisible(c.visible);
        ground->depth = c.depth;
        onePart(Game3d::PART_COLLIDES | c.flag, 64000);
        satisfy();
        ASSERT_EQ(dust->added.size(), c.dust ? 1u : 0u);
        if (c.dust) {
            EXPECT_EQ(dust->added[0], (std::vector<int32_t>{Game3d::PARTICLE_DUST, 2000, 64}));
        }
    }
    // A part without the collision flag never reaches the terrain.
    ground->seenX.clear();
    onePart(Game3d::PART_REAR);
    satisfy();
    EXPECT_TRUE(ground->seenX.empty());
}

TEST_F(Listener, WithoutAHeightMapASunkPartComesHalfWayUpAndRubs) {
    game->heightMap = nullptr;
    for (int32_t y : {-1001, -2, -1, 0, 40}) {
        onePart(0, 500, y);
        satisfy();
        EXPECT_EQ((*parts)[1], y < 0 ? y - y / 2 : y) << y;
    }
    // The rub is (1024, 0, 1024): sideways as along, not the terrain's
    // tenfold sideways grip. The system's own part 0 slips 1000 each way.
    system->friction = 512;
    system->additiveFriction = 0;
    int32_t* own = system->parts->data;
    for (int32_t c = 0; c < 3; ++c) {
        own[c] = 5000;
        own[c + 3] = 4000;
    }
    onePart(0, 500, -100);
    satisfy();
    EXPECT_EQ(own[0], 4500);  // half the slip taken off x
    EXPECT_EQ(own[1], 5000);  // none off y
    EXPECT_EQ(own[2], 4500);  // and half off z, as off x
}

TEST_F(Listener, TheWheelsSpinByTheDistanceTravelledAndTheSideOffsetMovesThemDrawn) {
    for (int32_t x : {0, 32768, -50000, 1 << 30}) {
        for (int32_t row : {1, 2, 3}) {
            JavaPtr<core::Point3D> at = jnew<core::Point3D>();
            at->set(x, 0, 100);
            JavaPtr<core::Matrix33> turned = jnew<core::Matrix33>();
            turned->setIdentity();
            userData(game3d::Bike::UD_OFFSET_Z) = 4000;
            EXPECT_FALSE(game->preDraw(system, row, at, turned));
            JavaPtr<core::Matrix33> expected = jnew<core::Matrix33>();
            expected->setIdentity();
            if (row != 3) {
                expected->setRotationZ(-x >> 5);
            }
            EXPECT_TRUE(turned->isEqual(expected)) << x << " row " << row;
            EXPECT_EQ(at->z, 4100);
        }
    }
}

// In a ride with a ghost every system of each bike (the bike, the rider, the
// crash copy) is drawn at its bike's side offset, so each rider sits on its
// own bike.
TEST_F(Listener, EverySystemOfEachBikeIsDrawnAtItsBikesOffset) {
    JavaPtr<game3d::Bike> ghost = jnew<game3d::Bike>(1, game3d::Bike::Renderer(), 0, 0, 0);
    (*game->bikes)[1] = ghost;
    bike->setOffsetZ(4000);
    ghost->setOffsetZ(-6000);
    for (const auto& [b, offset] : {std::pair{bike, 4000}, std::pair{ghost, -6000}}) {
        for (const auto& s : {b->bike, b->rider, b->crashCopy}) {
            for (int32_t row : {0, 1, 3}) {
                JavaPtr<core::Point3D> at = jnew<core::Point3D>(100000, 2000, 100);
                JavaPtr<core::Matrix33> turned = jnew<core::Matrix33>();
                turned->setIdentity();
                EXPECT_FALSE(game->preDraw(s, row, at, turned));
                EXPECT_EQ(at->z, 100 + offset)
                    << "bike " << offset << " system " << s->getIdx() << " row " << row;
            }
        }
    }
}

// A wheel's part is its contact point: its mesh is drawn on its hub, a
// rolling radius (32768 / 2 pi) up the bike's tilted up axis, for the bike
// and its crash copy alike; the frame and the rider stay where they are.
TEST_F(Listener, TheWheelsAreDrawnOnTheirHubsARollingRadiusUpTheBike) {
    constexpr int32_t HUB = 5215;
    JavaPtr<core::Matrix33> tilt = jnew<core::Matrix33>();
    tilt->setRotationZ(100);  // about 35 degrees nose up
    struct Case {
        JavaPtr<VerletSystem3d> body;
        int32_t row;
        bool lifted;
    };
    const Case cases[] = {{bike->bike, 0, false},     {bike->bike, 1, true},
                          {bike->bike, 2, true},      {bike->crashCopy, 1, true},
                          {bike->crashCopy, 2, true}, {bike->crashCopy, 0, false},
                          {bike->rider, 1, false}};
    for (const Case& c : cases) {
        JavaPtr<core::Point3D> at = jnew<core::Point3D>(100000, 2000, 0);
        JavaPtr<core::Matrix33> turned = jnew<core::Matrix33>();
        turned->set(tilt);
        game->preDraw(c.body, c.row, at, turned);
        const int32_t dx = c.lifted ? (tilt->axisY->x * HUB) >> 10 : 0;
        const int32_t dy = c.lifted ? (tilt->axisY->y * HUB) >> 10 : 0;
        EXPECT_EQ(at->x, 100000 + dx) << "system " << c.body->getIdx() << " row " << c.row;
        EXPECT_EQ(at->y, 2000 + dy) << "system " << c.body->getIdx() << " row " << c.row;
    }
}

}  // namespace
}  // namespace vx::test

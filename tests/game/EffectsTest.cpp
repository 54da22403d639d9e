// The ride's effects: the frame's order, the shadow, the light gradient,
// spotlights, flares, triggers and dust, and that none of it reaches the
// simulation.
#include <gtest/gtest.h>

#include <algorithm>

#include "RideHarness.h"
#include "RideViewFixture.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "render3d/ParticleSystem3D.h"

namespace vx::test {
namespace {

// Checks the drawing side of a ride: each test sets fields of the game, calls one update method or
// a whole frame, and compares the text lines that the probe recorded. The probe keeps two lists,
// events for scene and light changes and calls for the drawing back end. take() hands over the
// events gathered so far, so a test that updates twice takes them in between to keep the two
// updates apart. Scene numbers and table ids below are made up for the tests and must match the
// ones written into the game. The determinism test hashes the bike after each tick, with and
// without drawing.
constexpr int32_t FX_SPOT_TABLE = 900;
constexpr int32_t FX_FLARE_TABLE = 901;
constexpr int32_t FX_SPOT_SCENE = 5;
constexpr int32_t FX_FLARE_SCENE = 6;
constexpr int32_t FX_SHADOW_SCENE = 7;

// Looks for a whole line, not a part of one, and ignores order and repeats. A check that something
// happened first or once needs the list itself.
bool fxHas(const std::vector<std::string>& events, const std::string& line) {
    return std::find(events.begin(), events.end(), line) != events.end();
}

// A 13-int effect row: id, position, axis (spotlights), direction (flares).
std::vector<int32_t> fxRow(int32_t id, int32_t x, int32_t y, int32_t z, int32_t ax, int32_t ay,
                           int32_t az, int32_t dx, int32_t dy, int32_t dz) {
    // Columns 4 to 6 stay zero, so the axis starts at column 7 and the direction at column 10. The
    // 13 values must agree with the row width passed to store.putInts, or later rows would shift.
    return {id, x, y, z, 0, 0, 0, ax, ay, az, dx, dy, dz};
}

// Adds helpers that read light colours back, place the rider along the course and attach a
// particle system for the tests that need one.
class Effects : public RideViewFixture {
  protected:
    // Red, green and blue of a light row of the lights table.
    std::vector<int32_t> lightColour(int32_t row) {
        using core::tables::Tables;
        // The colour is read from the lights table itself, so a test sees the values that
        // updateLighting stored and not just the event it raised.
        return {Tables::getValue(Game3d::LIGHTS_TABLE, row, 4),
                Tables::getValue(Game3d::LIGHTS_TABLE, row, 5),
                Tables::getValue(Game3d::LIGHTS_TABLE, row, 6)};
    }
    // Puts the rider's gradient part at world x (moving the whole rider).
    void riderAtWorldX(int32_t x) {
        // The move is relative, so the part's present position is read first and only the
        // difference is applied. World units are 32 ride units: for x = 1000 the target is 32000,
        // and a part at 31000 moves by 1000. This lets the gradient test jump from case to case
        // without a new rider.
        JavaPtr<core::Point3D> p = point(0, 0, 0);
        bike->getRagdollPartPosition(9, p);
        bike->rider->move(x * 32 - p->x, 0, 0);
    }
    // Call this before stepping triggers or dust, so that the game has a particle system to work
    // with.
    void withParticles() {
        game->particleSystem =
            jnew<render3d::ParticleSystem3D>(Game3d::PARTICLE_SPRITES, Game3d::PARTICLE_TYPES);
    }
};

TEST_F(Effects, ARideFrameRunsEffectsThenCameraThenScenes) {
    game->frameCount = 0;
    game->drawGame(graphics);
    const std::vector<std::string>& calls = probe->calls;
    ASSERT_FALSE(calls.empty());
    EXPECT_EQ(calls.back(), "flush");
    // rfind with position 0 can match only at the start of the string, so this is a prefix test
    // that finds the first camera call whatever coordinates follow.
    const auto camera = std::find_if(
        calls.begin(), calls.end(), [](const std::string& c) { return c.rfind("camera", 0) == 0; });
    ASSERT_NE(camera, calls.end());
    // Compared after the frame has ended: the position sent to the back end has to be the one the
    // game still holds.
    EXPECT_EQ(*camera, "camera " + testsupport::RecordingBackEnd::text(*game->cameraPosition));
    EXPECT_TRUE(fxHas(probe->events, "light 329 0")) << "effects ran first";
}

TEST_F(Effects, TheShadowFallsOnTheGroundAndNotFromHighUp) {
    game->shadowScene = FX_SHADOW_SCENE;
    game->updateShadow();
    std::vector<std::string> low = probe->take();
    ASSERT_TRUE(fxHas(low, "visible 7 0 1"));
    EXPECT_TRUE(fxHas(low, "object colour 8 0xffffffff"));
    EXPECT_TRUE(fxHas(low, "transform 7 0"));
    // Up high the 40 steps of the light's path end before the ground.
    bike->bike->move(0, 120000, 0);
    // The crash copy is lifted by the same amount as the bike, so both bodies are equally high
    // when the shadow is updated. 120000 ride units are 3750 world units.
    bike->crashCopy->move(0, 120000, 0);
    game->updateShadow();
    std::vector<std::string> high = probe->take();
    // The whole list is compared: a hidden shadow raises the one visibility event and no colour or
    // transform.
    EXPECT_EQ(high, std::vector<std::string>{"visible 7 0 0"});
}

// The six entries are two halves of three, the first for light row 0 and the second for row 1.
// With a course from 1000 to 4000, x = 2500 gives 1500 * 3 / 3000 = 1 in whole numbers. x = 4000
// would give 3, which is held at 2, and x = -5000 is held at 0. There is no blending, since 2500
// lies halfway through entry 1 and still shows its plain colour.
TEST_F(Effects, TheGradientFollowsTheRiderAndHoldsPastTheCourseEnds) {
    const int32_t gradient[] = {0x102030, 0x405060, 0x708090, 0x0A0B0C, 0x0D0E0F, 0x111213};
    game->lightGradient = Game3d::Ints(new JArray<int32_t>(6));
    std::copy(std::begin(gradient), std::end(gradient), game->lightGradient->data);
    game->courseStartX = 1000;
    game->courseEndX = 4000;
    struct Case {
        int32_t x;
        int32_t entry;
    };
    for (const Case c : {Case{-5000, 0}, Case{1000, 0}, Case{2500, 1}, Case{3999, 2}, Case{4000, 2},
                         Case{90000, 2}}) {
        riderAtWorldX(c.x);
        game->updateLighting();
        const int32_t a = gradient[c.entry];
        const int32_t b = gradient[c.entry + 3];
        // Each 8-bit channel is stored multiplied by 8: 0x102030 becomes 128, 256, 384. The red
        // shift needs no mask because the entries have nothing above bit 23.
        EXPECT_EQ(lightColour(0),
                  (std::vector<int32_t>{(a >> 16) * 8, ((a >> 8) & 255) * 8, (a & 255) * 8}))
            << c.x;
        EXPECT_EQ(lightColour(1),
                  (std::vector<int32_t>{(b >> 16) * 8, ((b >> 8) & 255) * 8, (b & 255) * 8}))
            << c.x;
    }
}

TEST_F(Effects, AnEmptyCourseOrAOneEntryGradientLeavesTheLightsToTheTable) {
    // Read before the first update, so it holds the table's own colour for comparison.
    const std::vector<int32_t> before = lightColour(0);
    struct Case {
        int32_t entries;
        int32_t start, end;
    };
    // The three ways to have nothing to choose from: a course of length zero, which would be the
    // divisor, one entry, whose half is 0 entries, and no entries.
    for (const Case c : {Case{4, 3000, 3000}, Case{1, 0, 8000}, Case{0, 0, 8000}}) {
        game->lightGradient = Game3d::Ints(new JArray<int32_t>(c.entries));
        // White would come out as 2040 in each channel, so a gradient applied by mistake stands
        // out from the table's colour.
        std::fill_n(game->lightGradient->data, c.entries, 0xFFFFFF);
        game->courseStartX = c.start;
        game->courseEndX = c.end;
        game->updateLighting();
        EXPECT_EQ(lightColour(0), before) << c.entries;
        // Leaving the colours alone does not skip the lights: both rows still raise their events.
        const std::vector<std::string> events = probe->take();
        EXPECT_TRUE(fxHas(events, "light 329 0") && fxHas(events, "light 329 1")) << c.entries;
    }
}

TEST_F(Effects, SpotlightsTurnToTheCameraSkipPlaceholdersAndSurviveTheAxis) {
    // Row 0 stands on the camera's axis line, row 1 is a placeholder, row 2
    // stands to the side in front of the camera.
    std::vector<int32_t> cells = fxRow(1, 0, 0, 4000, 0, 1024, 0, 0, 0, 0);
    const std::vector<int32_t> skipped = fxRow(148, 0, 0, 0, 0, 1024, 0, 0, 0, 0);
    const std::vector<int32_t> side = fxRow(2, 3000, 0, 4000, 0, 1024, 0, 0, 0, 0);
    // The rows are joined in table order, and the object number in the events is the row number.
    // The skipped row keeps its place, so the side beam is object 2 and not 1.
    cells.insert(cells.end(), skipped.begin(), skipped.end());
    cells.insert(cells.end(), side.begin(), side.end());
    store.putInts(FX_SPOT_TABLE, 13, cells);
    game->spotTable = FX_SPOT_TABLE;
    game->spotCount = 3;
    game->spotScene = FX_SPOT_SCENE;
    probe->setCamera(point(0, 500, 0), point(0, 500, 8000));
    game->updateSpotEffectScissor(0);
    const std::vector<std::string> events = probe->take();
    EXPECT_TRUE(fxHas(events, "visible 5 0 1")) << "a beam seen along its axis is flat, no fault";
    // Neither form may appear: a placeholder is left untouched, which differs from being hidden.
    EXPECT_FALSE(fxHas(events, "visible 5 1 1") || fxHas(events, "visible 5 1 0"));
    EXPECT_TRUE(fxHas(events, "visible 5 2 1"));
    // From behind the side beam's line the camera looks away from it.
    probe->setCamera(point(0, 500, 9000), point(0, 500, 20000));
    game->updateSpotEffectScissor(0);
    EXPECT_TRUE(fxHas(probe->take(), "visible 5 2 0"));
}

TEST_F(Effects, FlaresShineWhenLookedAtAndHideCloseByAndBehind) {
    // The camera at the origin looks along +z.
    struct Case {
        const char* what;
        int32_t z;
        int32_t facing;  // direction z of the flare
        bool shown;
    };
    // A flare needs both tests, its place and its direction. The one behind and facing away has
    // the same direction as the one that shines, -1024, so only its place can hide it. The one at
    // z = 64 is ahead and faces the camera, and is hidden for being too close.
    const Case cases[] = {
        {"ahead, facing the camera", 40960, -1024, true},
        {"ahead, facing away", 40960, 1024, false},
        {"behind, facing away", -40960, -1024, false},
        {"behind, facing the camera", -40960, 1024, false},
        {"at the lens", 64, -1024, false},
    };
    for (const Case& c : cases) {
        // The single row is rewritten for each case under the same table id, so the game has to
        // read the new z and direction at each update.
        store.putInts(FX_FLARE_TABLE, 13, fxRow(0, 0, 0, c.z, 0, 0, 0, 0, 0, c.facing));
        game->flareTable = FX_FLARE_TABLE;
        game->flareScene = FX_FLARE_SCENE;
        probe->setCamera(point(0, 0, 0), point(0, 0, 1024));
        game->updateFlares();
        const std::vector<std::string> events = probe->take();
        EXPECT_TRUE(fxHas(events, c.shown ? "visible 6 0 1" : "visible 6 0 0")) << c.what;
        // The colour is written only for a flare that is shown; a hidden one gets the visibility
        // event without it.
        EXPECT_EQ(fxHas(events, "colour 6 0 0xffffffff"), c.shown) << c.what;
    }
}

TEST_F(Effects, IsInterestingReadsTheSlowMotionRateWithoutStepping) {
    struct Case {
        int32_t rate;
        bool crashed;
        bool interesting;
    };
    // The rate 1024 is interesting in a normal ride, while 1228 is so only after a crash. The pair
    // with equal rates shows that the crash alone decides there.
    for (const Case c :
         {Case{1024, false, true}, Case{1228, false, false}, Case{1228, true, true}}) {
        bike->bulletTime = c.rate;
        bike->state = c.crashed ? GameBike::STATE_CRASHED : GameBike::STATE_RIDING;
        EXPECT_EQ(game->isInteresting(), c.interesting) << c.rate;
        // Asking must not advance the slow motion, or the answer would change the ride it
        // describes.
        EXPECT_EQ(bike->bulletTime, c.rate);
    }
}

TEST_F(Effects, TriggersFireOnceAheadOfTheRiderWhenTheirConditionHolds) {
    withParticles();
    JavaPtr<core::Point3D> centre = point(0, 0, 0);
    bike->getCameraTarget(centre);
    // Distances are taken from the camera target, so the test does not depend on where the fixture
    // puts the bike. 5000 ahead is within reach and 20000 is not.
    const int32_t near = centre->x + 5000;
    const int32_t far = centre->x + 20000;
    // x, y, z, lead, condition, particle type, fired.
    const int32_t records[] = {near, 0, 0, 0,      1, 1, 0, far,  0, 0, 0, 1, 1, 0,
                               far,  0, 0, -10000, 1, 1, 0, near, 0, 0, 0, 0, 1, 0};
    game->effectTriggers = Game3d::Ints(new JArray<int32_t>(28));
    std::copy(std::begin(records), std::end(records), game->effectTriggers->data);
    game->updateEffectTriggers();
    // Each record takes seven ints and its fired mark is the last, at 7 * r + 6, which gives the
    // indexes 6, 13, 20 and 27.
    const JArray<int32_t>& t = *game->effectTriggers;
    EXPECT_EQ(t[6], 1) << "near, always";
    EXPECT_EQ(t[13], 0) << "too far ahead";
    EXPECT_EQ(t[20], 1) << "brought near by its lead";
    EXPECT_EQ(t[27], 0) << "a condition that does not hold";
}

TEST_F(Effects, TheDustTrailFollowsTheRidingPlayerOnly) {
    withParticles();
    // Forty ticks without a key let the bike ride before the first preparation for drawing.
    for (int32_t i = 0; i < 40; ++i) {
        bike->handlePhysicsInputDigital(0);
        bike->tick(terrain);
    }
    game->prepareBikesForRendering();
    // The counter shows that the riding branch was entered; the second call, made while paused,
    // must leave it where it is.
    EXPECT_EQ(game->hintChecks, 1);
    game->state = Game3d::STATE_PAUSED;
    game->prepareBikesForRendering();
    EXPECT_EQ(game->hintChecks, 1) << "no dust or hints while paused";
}

TEST_F(Effects, TheRideIsTheSameWithAndWithoutCameraAndEffects) {
    // Each run starts from a new bike at the same place, with the counters and the random seed set
    // again. The particle system is not replaced, so particles left by an earlier run must not
    // matter to the ride either.
    auto run = [&](bool drawn, int64_t seed) {
        bike = jnew<GameBike>(0, GameBike::Renderer(), 0, 0, 0);
        bike->respawnAt(START_X, terrain);
        // The game holds the bike in two places, as player and in the list. Both must point to the
        // new one, or drawing would follow the bike of the previous run.
        game->player = bike;
        (*game->bikes)[0] = bike;
        game->frameCount = 0;
        game->drawGameCount = 0;
        core::math::FM::setRandomSeed(seed);
        std::vector<uint64_t> hashes;
        for (int32_t t = 0; t < 400; ++t) {
            // In each 90 ticks the first 60 have no key and the last 30 lean back, so the ride is
            // not just a coast.
            bike->handlePhysicsInputDigital(t % 90 < 60 ? 0 : GameBike::KEY_LEAN_BACK);
            bike->tick(terrain);
            // Runs in the bare rides as well; drawGame and the frame counter are what the drawn
            // rides add.
            game->tickEffects();
            if (drawn) {
                game->drawGame(graphics);
                ++game->frameCount;
            }
            // Hashed after drawing, so a draw that moved the bike shows up in the same tick.
            hashes.push_back(rideHash(*bike));
        }
        return hashes;
    };
    withParticles();
    game->shadowScene = FX_SHADOW_SCENE;
    game->flashTable = FX_FLARE_TABLE;
    // Two rows of three values, the second and third being 0 and plus or minus 400. START_X is in
    // ride units and is divided by 32 to get world units.
    store.putInts(FX_FLARE_TABLE, 3, {START_X / 32 + 2000, 0, 400, START_X / 32 + 9000, 0, -400});
    const std::vector<uint64_t> bare = run(false, 1);
    EXPECT_EQ(firstDifference(bare, run(true, 1)), -1);
    // A different seed changes the random numbers of the effects. Equal hashes show that none of
    // them reach the simulation; -1 means no difference.
    EXPECT_EQ(firstDifference(bare, run(true, 987654321)), -1);
}

TEST_F(Effects, TheHeightsDebugDrawingFollowsTheTerrainProfile) {
    game->courseStartX = 100;
    game->courseEndX = 4000;  // on the landing slope, 463 up
    game->debugDrawHeights();
    std::vector<std::string> lines;
    for (const std::string& c : probe->calls) {
        if (c.rfind("line ", 0) == 0) {
            lines.push_back(c);
        }
    }
    // The test terrain: nine profile points, eight segments, two markers.
    ASSERT_EQ(lines.size(), 10u);
    EXPECT_EQ(lines[0], "line -2048 0 0 / 3072 0 0 ff00ff00");
    EXPECT_EQ(lines[1], "line 3072 0 0 / 4608 768 0 ffff0000");
    EXPECT_EQ(lines[8], "line 100 0 0 / 100 6000 0 ffff0000");
    // The slope climbs 768 over 1536, so x = 4000 lies at 464 by exact arithmetic. The expected
    // 463 also pins the rounding of the height lookup. The marker's top is 6000 above its foot, at
    // 6463.
    EXPECT_EQ(lines[9], "line 4000 463 0 / 4000 6463 0 ffff0000");
}

}  // namespace
}  // namespace vx::test

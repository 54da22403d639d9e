// Rides through the game object: set-up in its modes, the ghost, the finish
// line, a crash by bike kind, the exit store and the resume of a left ride
// (damaged stores refused). The bundle's own bike tables with a small
// mission table of our own, the test terrain as every level's ground, the
// recording back end as the renderer and record stores in a temp dir.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "../framework/TextFixture.h"
#include "BikeFixtures.h"
#include "BundleWorld.h"
#include "MathStatics.h"
#include "RecordingBackEnd.h"
#include "RideHarness.h"
#include "TableStore.h"
#include "core/RM.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "game/Gesture.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"
#include "java/io/AppPaths.h"
#include "javax/microedition/rms/RecordStore.h"
#include "sound/IQZSound.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {
namespace {

using game3d::Game3d;
using GameBike = game3d::Bike;

constexpr int32_t RIDE_MISSION_COLUMNS = 18;
// Mission 0: time goal on level 0, a show run, bike and character free.
// Mission 1: the same on another stage. Mission 2: a score goal.
std::vector<int32_t> rideMissionCells() {
    std::vector<int32_t> cells(Game3d::MISSIONS * RIDE_MISSION_COLUMNS, 0);
    for (int32_t m = 0; m < Game3d::MISSIONS; ++m) {
        int32_t* row = cells.data() + m * RIDE_MISSION_COLUMNS;
        row[Game3d::MISSION_GOAL] = m == 2 ? 2 : 1;
        row[Game3d::MISSION_LEVEL] = 0;
        row[Game3d::MISSION_START_TABLE] = -1;
        row[Game3d::MISSION_STAGE] = m == 1 ? 1 : 0;
        row[Game3d::MISSION_SHOW_RUN] = 1;
        row[Game3d::MISSION_TUTORIAL] = -1;
        row[Game3d::MISSION_BIKE] = -1;
        row[Game3d::MISSION_CHARACTER] = -1;
        row[Game3d::MISSION_DEMO] = -1;
        row[Game3d::MISSION_INTRO_TEXT] = -1;
        row[Game3d::MISSION_SUCCESS_TEXT] = -1;
    }
    return cells;
}

// The game with the test terrain as every level's ground and a log of the
// calls the ride makes into the menus.
class RideGame : public Game3d {
  public:
    VX_CLASS(RideGame, Game3d, "vaultrix.test.RideGame")
    RideGame* VELMinvokeconstructor(const JavaPtr<game::IHeightMap>& ground) {
        Game3d::VELMinvokeconstructor();
        terrain = ground;
        return this;
    }
    void initMissionUnpatched(int32_t m) override {
        Game3d::initMissionUnpatched(m);
        heightMap = terrain;
    }
    void changeMenu(int32_t menu, int32_t) override {
        log.push_back("menu " + std::to_string(menu));
    }
    void pushMenu(int32_t menu) override { log.push_back("push " + std::to_string(menu)); }
    void pushHiddenMenu(int32_t menu) override { log.push_back("hide " + std::to_string(menu)); }
    void changeState(int32_t s) override {
        if (s != state) {
            states.push_back(s);
        }
        Game3d::changeState(s);
    }
    void setMenuCaller(int32_t, int32_t) override {}
    int32_t getOption(int32_t option) override { return options[option]; }
    // Sounds reach the canvas's sound object only where a test asks.
    void playSound(int32_t id) override {
        if (realSounds) {
            Game3d::playSound(id);
        }
    }
    void startGestureOverlay(int32_t trick, int32_t picture) override {
        log.push_back("overlay " + std::to_string(trick) + " " + std::to_string(picture));
    }
    void stopGestureOverlay() override { log.push_back("overlay off"); }
    void startIntro() override {
        ++intros;
        Game3d::startIntro();
    }
    // Runs after every physics tick of the ride clock: the tick's hash of
    // both bikes.
    void tickEffects() override {
        if (hashTicks && player != nullptr) {
            uint64_t h = rideHash(*player);
            if (ghost != nullptr) {
                h = h * 1099511628211ull ^ rideHash(*ghost);
            }
            tickHashes.push_back(h);
        }
    }
    // One physics tick as the ride clock runs it.
    void physicsTick() {
        handlePhysicsInput();
        tickBikes();
    }

    JavaPtr<game::IHeightMap> terrain;
    std::vector<std::string> log;
    std::vector<int32_t> states;
    int32_t options[8] = {0, 0, 1, 0, 1, 0, 0, 0};
    int32_t intros = 0;
    bool realSounds = false;
    bool hashTicks = false;
    std::vector<uint64_t> tickHashes;
};

class Ride : public BundleWorld {
  protected:
    Ride() : BundleWorld("ride") {}
    void SetUp() override {
        BundleWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        store.putInts(Game3d::MISSION_TABLE, RIDE_MISSION_COLUMNS, rideMissionCells());
        std::vector<int32_t> level(22, 0);
        level[7] = TEST_TERRAIN;
        store.putInts(Game3d::LEVEL_TABLE, 22, level);
        terrain = jnew<game::HeightMapInts>(true);
        terrain->setHeight(TEST_TERRAIN, 1024, 0, 0);
        game = jnew<RideGame>(terrain);
        game->renderer = jnew<testsupport::RecordingBackEnd>();
    }
    // A store's bytes as the next launch reads them.
    std::vector<uint8_t> storeBytes(int32_t storeId) {
        core::RM::forgetRMS();
        javax::microedition::rms::RecordStore::forgetAllStores();
        nameStores();
        return rideVector(core::RM::getRMS(storeId, false));
    }
    // The player rides mission m interactively for ticks ticks in state 9.
    void rideInteractive(int32_t m, int32_t ticks) {
        game->initGame(Game3d::RIDE_INTERACTIVE, m);
        game->changeState(Game3d::STATE_RIDE);
        for (int32_t t = 0; t < ticks; ++t) {
            game->physicsTick();
        }
    }

    // Pauses and leaves the ride as the program does when it ends, then
    // resumes the stored ride in a new game object that keeps `best` as
    // mission m's finished ride (its ghost).
    void leaveAndResume(int32_t m, const RideBytes& best) {
        game->changeState(Game3d::STATE_PAUSED);
        game->onExitGame();
        const std::vector<uint8_t> stored = storeBytes(Game3d::STORE_INTERRUPTED_RIDE);
        ASSERT_FALSE(stored.empty());

        game = jnew<RideGame>(terrain);
        game->renderer = jnew<testsupport::RecordingBackEnd>();
        game->keepFinishedRide(m, best, true);
        game->lostRide = rideBytes(stored);
        game->resumeLostGame();
    }

    JavaPtr<game::IHeightMap> terrain;
    JavaPtr<RideGame> game;
};

TEST_F(Ride, AMissionWithoutADemoPlaysANullRecording) {
    game->initGame(Game3d::RIDE_DEMO, 0);
    ASSERT_NE(game->player, nullptr);
    EXPECT_TRUE(game->demoReplayMode);
    EXPECT_FALSE(game->isInterActive());
    EXPECT_FALSE(game->player->hasPlayback());
    EXPECT_FALSE(game->player->isRecording());
    EXPECT_EQ(game->ghost, nullptr);
    game->changeState(Game3d::STATE_RIDE_STEPPED);
    for (int32_t t = 0; t < 50; ++t) {
        game->physicsTick();
    }
    EXPECT_FALSE(game->rideFinished);
}

// A bike that stands at a set x, for the finish-line arithmetic.
class PinnedBike : public GameBike {
  public:
    VX_CLASS(PinnedBike, Bike, "vaultrix.test.PinnedBike")
    PinnedBike* VELMinvokeconstructor() {
        GameBike::VELMinvokeconstructor();
        return this;
    }
    void getCameraTarget(const Vec& p) override { p->set(x, 0, 0); }
    bool isCrashed() override { return false; }
    bool isPlaybackFinished() override { return false; }
    void setCrossedFinishLine() override { ++crossings; }
    void forceBrake(const HeightMap&) override {}
    void handleAnimationInput(int32_t) override {}
    void tick(const HeightMap&) override {}

    int32_t x = 0;
    int32_t crossings = 0;
};

TEST_F(Ride, TheFinishLineIsComparedIn64Bits) {
    JavaPtr<PinnedBike> bike = jnew<PinnedBike>();
    game->player = bike;
    struct Case {
        int32_t line;
        int32_t x;
        bool crossed;
    };
    // Without a start table the line is at INT_MAX: nothing behind it has
    // crossed, however far back (32 bits wrapped these to "crossed").
    const Case cases[] = {{Game3d::NO_FINISH_LINE, -1, false},
                          {Game3d::NO_FINISH_LINE, INT32_MIN, false},
                          {Game3d::NO_FINISH_LINE, INT32_MAX, false},
                          {5000, 5000, false},
                          {5000, 5001, true},
                          {INT32_MIN, 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.line) + " at " + std::to_string(c.x));
        game->finishLineX = c.line;
        bike->x = c.x;
        bike->crossings = 0;
        EXPECT_EQ(game->checkFinish(bike), c.crossed);
        EXPECT_EQ(bike->crossings, c.crossed ? 1 : 0);
    }
}

TEST_F(Ride, TheMenuDemoRestartsOnlyPastARealFinishLine) {
    JavaPtr<PinnedBike> bike = jnew<PinnedBike>();
    game->state = Game3d::STATE_MENUS;
    const int32_t cases[][3] = {// line, x, restarted
                                {Game3d::NO_FINISH_LINE, -1, 0},
                                {Game3d::NO_FINISH_LINE, -2000000000, 0},
                                {1000, 999, 0},
                                {1000, 1001, 1}};
    for (const auto& c : cases) {
        game->initGame(Game3d::RIDE_DEMO, 0);
        (*game->bikes)[0] = bike;
        game->player = bike;
        game->mission = 0;
        game->finishLineX = c[0];
        bike->x = c[1];
        game->physicsTick();
        EXPECT_EQ(game->player != bike, c[2] == 1) << c[0] << " at " << c[1];
    }
}

TEST_F(Ride, AHiddenGhostStillMeetsTheFinishAndOnlyThePlayersOwnCrashEndsTheGame) {
    rideInteractive(0, 150);
    game->setGameFinished(-1);
    ASSERT_NE(game->getGhost(0), nullptr);
    game->options[Game3d::OPTION_GHOST] = 0;
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    ASSERT_NE(game->ghost, nullptr);
    EXPECT_EQ((*game->bikes)[1], game->ghost);
    EXPECT_FALSE(game->ghost->isVisible());
    // The mission's crash rule finishes rides (mission 0); the ghost and a
    // watched ride only stop.
    ASSERT_TRUE(game->crashFinishesMission());
    game->onDeactivate(game->ghost->rider);
    EXPECT_FALSE(game->rideFinished);
    EXPECT_EQ(game->ghost->getState(), GameBike::STATE_STOPPED);
    game->onDeactivate(game->player->rider);
    EXPECT_TRUE(game->rideFinished);
    EXPECT_TRUE(game->finishedByCrash);

    game->initGame(Game3d::RIDE_LAST, 0);
    game->onDeactivate(game->player->rider);
    EXPECT_FALSE(game->rideFinished);
    EXPECT_EQ(game->player->getState(), GameBike::STATE_STOPPED);

    // The hidden ghost is still checked at the line.
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    game->changeState(Game3d::STATE_RIDE);
    game->finishLineX = 2000;
    for (int32_t t = 0; t < 200 && !game->ghost->finishLineCrossed; ++t) {
        game->physicsTick();
    }
    EXPECT_TRUE(game->ghost->finishLineCrossed);
    EXPECT_FALSE(game->ghost->isVisible());
}

// The result screen's "needed for a medal" line (condition 38) stands over
// the figure the ride fell short of; a ride its crash ended has none to show,
// whatever rides behind the result screen, and the next ride starts
// uncrashed.
TEST_F(Ride, OnlyARideItsCrashDidNotEndShowsTheLineNeededForAMedal) {
    constexpr int32_t NOT_CRASHED = 37, NEEDED_FOR_A_MEDAL = 38;
    rideInteractive(0, 150);
    EXPECT_TRUE(game->evaluateCondition(NOT_CRASHED));
    ASSERT_TRUE(game->crashFinishesMission());
    game->onDeactivate(game->player->rider);
    ASSERT_TRUE(game->rideFinished);
    EXPECT_EQ(game->medalResult, 0);
    EXPECT_TRUE(game->awardTextShown);  // "You crashed: no medal this time."
    EXPECT_FALSE(game->evaluateCondition(NOT_CRASHED));
    EXPECT_FALSE(game->evaluateCondition(NEEDED_FOR_A_MEDAL));
    // The demo that starts behind the result screen once the crashed bike
    // lies still is set up anew; the judged ride's result stays as it was.
    game->startIntro();
    ASSERT_TRUE(game->demoReplayMode);
    EXPECT_FALSE(game->evaluateCondition(NOT_CRASHED));
    EXPECT_FALSE(game->evaluateCondition(NEEDED_FOR_A_MEDAL));

    // Stopped short of the line, a ride earns no medal and names the figure.
    rideInteractive(0, 150);
    EXPECT_TRUE(game->evaluateCondition(NOT_CRASHED));
    game->setGameFinished(-1);
    ASSERT_EQ(game->medalResult, 0);
    EXPECT_FALSE(game->awardTextShown);
    EXPECT_TRUE(game->evaluateCondition(NEEDED_FOR_A_MEDAL));

    // Judged at the line and crashed after it: the crash judges nothing, and
    // the line shows over the figure the judged ride fell short of.
    rideInteractive(0, 0);
    game->finishLineX = 2000;
    for (int32_t t = 0; t < 200 && !game->rideFinishLineCrossed; ++t) {
        game->physicsTick();
    }
    ASSERT_TRUE(game->rideFinishLineCrossed);
    game->onDeactivate(game->player->rider);
    ASSERT_TRUE(game->finishedByCrash);
    ASSERT_EQ(game->medalResult, 0);
    EXPECT_TRUE(game->evaluateCondition(NEEDED_FOR_A_MEDAL));
}

// A ghost rides the bike and character its ride was recorded on (header
// bytes 4 and 8), drawn with their ghost models, whatever the player chose
// since. A recording whose bike or character is no row of the tables is
// refused, as a ghost and as a replay, and never ridden on row 0.
TEST_F(Ride, AGhostRidesWhatItWasRecordedOnAndARecordingOfAnUnknownBikeIsRefused) {
    using core::tables::Tables;
    game->options[Game3d::OPTION_BIKE] = 2;
    game->options[Game3d::OPTION_CHARACTER] = 1;
    rideInteractive(0, 150);
    game->setGameFinished(-1);
    ASSERT_NE(game->getGhost(0), nullptr);
    game->options[Game3d::OPTION_BIKE] = 0;
    game->options[Game3d::OPTION_CHARACTER] = 0;
    testing::internal::CaptureStderr();
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    std::string log = testing::internal::GetCapturedStderr();
    ASSERT_NE(game->ghost, nullptr);
    EXPECT_EQ(game->ghost->getBikeParams(), 2);
    EXPECT_EQ(game->ghost->getRiderParams(), 1);
    EXPECT_EQ(game->ghost->bikeMeshTable, Tables::getValue(GameBike::BIKES, 2, 2));
    EXPECT_EQ(game->ghost->characterMeshTable, Tables::getValue(GameBike::CHARACTERS, 1, 1));
    EXPECT_EQ(game->player->getBikeParams(), 0);
    EXPECT_EQ(log.find("is not a row"), std::string::npos) << log;

    for (auto [offset, why] :
         {std::pair{4, "the bike is not a row of the bikes table"},
          std::pair{8, "the character is not a row of the characters table"}}) {
        SCOPED_TRACE(offset);
        const Game3d::Bytes recorded = game->getGhost(0);
        ASSERT_NE(recorded, nullptr);
        Game3d::Bytes strange(new JArray<signed char>(recorded->length));
        for (int32_t i = 0; i < recorded->length; ++i) {
            (*strange)[i] = (*recorded)[i];
        }
        core::RM::writeIntToBytes(strange, offset, 7);
        game->keepFinishedRide(0, strange, true);
        testing::internal::CaptureStderr();
        game->initGame(Game3d::RIDE_INTERACTIVE, 0);
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(game->ghost, nullptr);
        EXPECT_NE(log.find(why), std::string::npos) << log;
        testing::internal::CaptureStderr();
        game->initGame(Game3d::RIDE_LAST, 0);
        log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(game->player->hasPlayback());
        EXPECT_NE(log.find(why), std::string::npos) << log;
        EXPECT_EQ(log.find("riding row 0"), std::string::npos) << log;
        game->keepFinishedRide(0, recorded, true);
    }
}

TEST_F(Ride, LeavingAPausedRideStoresItsRecordingAndARideJudgedAtTheLineNothing) {
    rideInteractive(0, 120);
    game->changeState(Game3d::STATE_PAUSED);
    game->onExitGame();
    const std::vector<uint8_t> stored = storeBytes(Game3d::STORE_INTERRUPTED_RIDE);
    ASSERT_FALSE(stored.empty());
    EXPECT_EQ(stored, rideVector(game->player->getReplay()));

    core::RM::deleteRecordStore(Game3d::STORE_INTERRUPTED_RIDE);
    game = jnew<RideGame>(terrain);
    game->renderer = jnew<testsupport::RecordingBackEnd>();
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    game->changeState(Game3d::STATE_RIDE);
    game->finishLineX = 2000;
    for (int32_t t = 0; t < 200 && !game->rideFinishLineCrossed; ++t) {
        game->physicsTick();
    }
    ASSERT_TRUE(game->rideFinishLineCrossed);
    game->changeState(Game3d::STATE_PAUSED);
    game->onExitGame();
    EXPECT_TRUE(storeBytes(Game3d::STORE_INTERRUPTED_RIDE).empty());
    EXPECT_TRUE(game->rideFinished);
    ASSERT_NE(game->getGhost(0), nullptr);
    EXPECT_EQ(rideVector(game->getGhost(0)), rideVector(game->getReplay(0)));
}

// Big-endian int at byte off of a recording.
void putRideInt(std::vector<uint8_t>& bytes, size_t off, int32_t v) {
    for (int k = 0; k < 4; ++k) {
        bytes[off + k] = static_cast<uint8_t>(static_cast<uint32_t>(v) >> (24 - 8 * k));
    }
}

TEST_F(Ride, ADamagedInterruptedRideIsDroppedAtEachStartAndOtherStoresStay) {
    rideInteractive(0, 100);
    game->setGameFinished(-1);
    const std::vector<uint8_t> good = rideVector(game->getReplay(0));
    ASSERT_GE(good.size(), 36u);
    struct Damage {
        const char* name;
        std::vector<uint8_t> bytes;
    };
    std::vector<Damage> damages = {{"0 bytes", {}},
                                   {"16 bytes", {good.begin(), good.begin() + 16}},
                                   {"31 bytes", {good.begin(), good.begin() + 31}}};
    auto changed = [&](const char* name, size_t off, int32_t v) {
        std::vector<uint8_t> b = good;
        putRideInt(b, off, v);
        damages.push_back({name, b});
    };
    changed("mission 7", GameBike::HEADER_MISSION, 7);
    changed("bike 99", GameBike::HEADER_BIKE, 99);
    changed("marker not negative", GameBike::HEADER_FORMAT, 0);
    damages.push_back({"no end record", {good.begin(), good.end() - 4}});
    const std::vector<uint8_t> options = {1, 2, 3, 4, 5};
    const std::vector<uint8_t> progress = {9, 8, 7};
    for (const Damage& d : damages) {
        SCOPED_TRACE(d.name);
        game = jnew<RideGame>(terrain);
        game->renderer = jnew<testsupport::RecordingBackEnd>();
        game->saveStore(Game3d::STORE_OPTIONS, rideBytes(options));
        game->saveStore(1, rideBytes(progress));
        game->saveStore(Game3d::STORE_INTERRUPTED_RIDE, rideBytes(d.bytes));
        game->lostRide = rideBytes(d.bytes);
        testing::internal::CaptureStderr();
        game->resumeLostGame();
        const std::string logged = testing::internal::GetCapturedStderr();
        EXPECT_NE(logged.find("interrupted ride"), std::string::npos);
        EXPECT_EQ(game->state, Game3d::STATE_MENUS);
        EXPECT_EQ(game->log, (std::vector<std::string>{"menu 3"}));
        EXPECT_EQ(game->lostRide, nullptr);
        EXPECT_TRUE(storeBytes(Game3d::STORE_INTERRUPTED_RIDE).empty());
        EXPECT_EQ(storeBytes(Game3d::STORE_OPTIONS), options);
        EXPECT_EQ(storeBytes(1), progress);
    }
}

TEST_F(Ride, AResumedRideAndItsGhostStandWhereTheRideWasLeft) {
    rideInteractive(0, 260);
    game->setGameFinished(-1);
    const RideBytes best = game->getGhost(0);
    ASSERT_NE(best, nullptr);
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    game->changeState(Game3d::STATE_RIDE);
    std::vector<uint64_t> ghostHashes;
    constexpr int32_t LEFT_AT = 180;
    for (int32_t t = 0; t < LEFT_AT; ++t) {
        game->physicsTick();
        ghostHashes.push_back(rideHash(*game->ghost));
    }
    ASSERT_NO_FATAL_FAILURE(leaveAndResume(0, best));
    EXPECT_EQ(game->state, Game3d::STATE_PAUSED);
    EXPECT_EQ(game->log, (std::vector<std::string>{"push 19", "push 27"}));
    EXPECT_TRUE(storeBytes(Game3d::STORE_INTERRUPTED_RIDE).empty());
    ASSERT_NE(game->ghost, nullptr);
    EXPECT_TRUE(game->player->isRecording());
    // The ghost has ridden exactly the ticks the ride had when it was left.
    EXPECT_EQ(rideHash(*game->ghost), ghostHashes[LEFT_AT - 1]);
}

// How a frame's clock runs: the rate the player's bike gives, or another
// amount added to the clock instead (slow motion, bunched frames).
struct RideClockSchedule {
    const char* name;
    int64_t seed;
    int32_t (*extra)(int32_t frame);  // added to the accumulator after the rate
};

TEST_F(Ride, BothBikesGiveOnePerTickHashWhateverTheFramesAndTheSeed) {
    rideInteractive(0, 200);
    game->setGameFinished(-1);
    const RideBytes best = game->getGhost(0);
    ASSERT_NE(best, nullptr);
    const RideClockSchedule schedules[] = {
        {"pinned 1228", 1, [](int32_t) { return 0; }},
        {"other seed", 987654321, [](int32_t) { return 0; }},
        {"slow motion", 1, [](int32_t f) { return f % 40 < 30 ? 76 - 1228 : 0; }},
        {"bunched", 1, [](int32_t f) { return f % 6 == 5 ? 5 * 1024 - 1228 : -1228; }},
    };
    constexpr size_t TICKS = 300;
    std::vector<uint64_t> reference;
    for (const RideClockSchedule& c : schedules) {
        SCOPED_TRACE(c.name);
        core::math::FM::setRandomSeed(c.seed);
        game = jnew<RideGame>(terrain);
        game->renderer = jnew<testsupport::RecordingBackEnd>();
        game->keepFinishedRide(0, best, true);
        game->initGame(Game3d::RIDE_INTERACTIVE, 0);
        game->changeState(Game3d::STATE_RIDE);
        game->hashTicks = true;
        for (int32_t f = 0; game->tickHashes.size() < TICKS && f < 5000; ++f) {
            game->timeAccumulator = std::max(0, game->timeAccumulator + c.extra(f));
            game->tickGame();
        }
        ASSERT_GE(game->tickHashes.size(), TICKS);
        game->tickHashes.resize(TICKS);
        if (reference.empty()) {
            reference = game->tickHashes;
        } else {
            EXPECT_EQ(firstDifference(game->tickHashes, reference), -1);
        }
    }
}

TEST_F(Ride, TheMenuDemoPlaysOnlyMissionsOfTheStageThatHaveADemo) {
    // Stage 1 holds missions 1 and 4; missions 2 and 3 between them belong
    // to stage 0, and mission 5 of stage 1 has no demo.
    std::vector<int32_t> cells = rideMissionCells();
    auto cell = [&](int32_t m, int32_t column) -> int32_t& {
        return cells[m * RIDE_MISSION_COLUMNS + column];
    };
    for (int32_t m = 0; m < Game3d::MISSIONS; ++m) {
        cell(m, Game3d::MISSION_STAGE) = m == 1 || m == 4 || m == 5 ? 1 : 0;
        cell(m, Game3d::MISSION_DEMO) = m == 5 ? -1 : 900 + m;
    }
    store.putInts(Game3d::MISSION_TABLE, RIDE_MISSION_COLUMNS, cells);
    game->currentStage = 1;
    std::vector<int32_t> seen(Game3d::MISSIONS, 0);
    for (int64_t seed = 1; seed <= 40; ++seed) {
        core::math::FM::setRandomSeed(seed * 7919);
        game->startIntro();
        ASSERT_GE(game->mission, 0);
        ++seen[game->mission];
    }
    EXPECT_GT(seen[1], 0);
    EXPECT_GT(seen[4], 0);
    EXPECT_EQ(seen[1] + seen[4], 40);
    // Without a stage, or with a stage without demos, any mission may play.
    game->currentStage = 7;
    std::vector<int32_t> any(Game3d::MISSIONS, 0);
    for (int64_t seed = 1; seed <= 60; ++seed) {
        core::math::FM::setRandomSeed(seed * 104729);
        game->startIntro();
        ++any[game->mission];
    }
    EXPECT_GT(any[0] + any[2] + any[3] + any[6], 0);
    EXPECT_TRUE(game->demoReplayMode);
    // Only the rows the table holds may play; with none, no demo starts.
    store.putInts(Game3d::MISSION_TABLE, RIDE_MISSION_COLUMNS,
                  std::vector<int32_t>(cells.begin(), cells.begin() + 2 * RIDE_MISSION_COLUMNS));
    for (int64_t seed = 1; seed <= 20; ++seed) {
        core::math::FM::setRandomSeed(seed * 104729);
        game->startIntro();
        EXPECT_LT(game->mission, 2);
    }
    store.putInts(Game3d::MISSION_TABLE, RIDE_MISSION_COLUMNS, {});
    game->mission = -1;
    game->startIntro();
    EXPECT_EQ(game->mission, -1);
}

// A bike in big air that takes every input and records it.
class InputBike : public GameBike {
  public:
    VX_CLASS(InputBike, Bike, "vaultrix.test.InputBike")
    InputBike* VELMinvokeconstructor() {
        GameBike::VELMinvokeconstructor();
        return this;
    }
    void tick(const HeightMap&) override {}
    void getCameraTarget(const Vec& p) override { p->set(0, 0, 0); }
    bool isCrashed() override { return false; }
    bool hasBigAir() override { return true; }
    int32_t getState() override { return STATE_RIDING; }
    int32_t getActiveTrick() override { return -1; }
    bool queryStateTransition(int32_t) override { return false; }
    bool isAnimationQueued(int32_t) override { return false; }
    bool isTrickInputPossible() override { return true; }
    bool isTrickInputActive() override { return trickInputStarts > 0; }
    void startTrickInput() override { ++trickInputStarts; }
    void resetTrickInput() override { ++trickInputResets; }
    void handlePhysicsInputAnalogLean(int32_t v) override { leans.push_back(v); }
    void handlePhysicsInputDigital(int32_t) override {}

    int32_t trickInputStarts = 0;
    int32_t trickInputResets = 0;
    std::vector<int32_t> leans;
};

// Counts the finger-trail particles.
class TrailParticles : public java::lang::Object, public virtual render3d::IParticleSystem3D {
  public:
    VX_CLASS_ID("test.TrailParticles")
    int32_t getMaxParticles() override { return 0; }
    IntArray getParticleDefinitions() override { return nullptr; }
    void reset() override {}
    void addParticle(int32_t, const Vec&) override {}
    void addParticle(int32_t type, int32_t x, int32_t y, int32_t) override {
        points.push_back({type, x, y});
    }
    void addParticle(int32_t, const Vec&, const Vec&) override {}
    void tick() override {}
    void resetEnumeration() override {}
    IntArray vlptr_enumerate() override { return nullptr; }

    std::vector<std::vector<int32_t>> points;
};

TEST_F(Ride, TiltLeansTheBikeOnlyUnderTiltControl) {
    JavaPtr<InputBike> bike = jnew<InputBike>();
    JavaPtr<JArray<int32_t>> axes(new JArray<int32_t>(3));
    (*axes)[0] = -345;
    EXPECT_TRUE(game->handleAcceleration(axes));
    game->options[Game3d::OPTION_TILT] = 1;
    game->handleInputAnalog(bike);
    game->options[Game3d::OPTION_TILT] = 0;
    game->handleInputAnalog(bike);
    EXPECT_EQ(bike->leans, (std::vector<int32_t>{-345, GameBike::NO_ANALOG_LEAN}));
}

TEST_F(Ride, AGestureStartsTrickInputLeavesATrailAndEndsAtTheRelease) {
    JavaPtr<InputBike> bike = jnew<InputBike>();
    JavaPtr<TrailParticles> trail = jnew<TrailParticles>();
    game->player = bike;
    game->overlayParticles = trail;
    game->gesture = jnew<game::Gesture>(Game3d::TRICK_COUNT);
    EXPECT_TRUE(game->handleGestures(Game3d::TOUCH_PRESS, 10, 20));
    EXPECT_EQ(bike->trickInputStarts, 1);
    EXPECT_TRUE(game->handleGestures(Game3d::TOUCH_DRAG, 60, 20));
    EXPECT_TRUE(game->handleGestures(Game3d::TOUCH_DRAG, 110, 20));
    EXPECT_TRUE(game->gesture->isTracking());
    EXPECT_EQ(trail->points,
              (std::vector<std::vector<int32_t>>{{Game3d::PARTICLE_TRAIL, 60, 20},
                                                 {Game3d::PARTICLE_TRAIL, 110, 20}}));
    EXPECT_TRUE(game->handleGestures(Game3d::TOUCH_RELEASE, 160, 20));
    EXPECT_EQ(bike->trickInputResets, 1);
    EXPECT_FALSE(game->handleGestures(4, 0, 0));
    EXPECT_FALSE(game->handleGestures(0, 0, 0));
}

// A bike that is in the air or on the ground as the test says, and keeps the
// tricks its rider asks for.
class TrickBike : public InputBike {
  public:
    VX_CLASS(TrickBike, InputBike, "vaultrix.test.TrickBike")
    TrickBike* VELMinvokeconstructor() {
        InputBike::VELMinvokeconstructor();
        return this;
    }
    bool isTrickInputPossible() override { return airborne; }
    void handleTrickInputAnalog(int32_t trick) override { tricks.push_back(trick); }

    bool airborne = true;
    std::vector<int32_t> tricks;
};

// Whatever the touch before it left behind (a stroke cut short by a landing,
// a tap that gave no direction, a stroke on the ground), a stroke in the air
// is coded from its own press point: a trick drawn downwards is the trick
// whose template is "down", not a left-down step from the old stroke's end.
TEST_F(Ride, AStrokeStartsAtItsOwnPressWhateverTheTouchBefore) {
    JavaPtr<TrickBike> bike = jnew<TrickBike>();
    game->player = bike;
    game->unlockedTricks = (1 << Game3d::TRICK_COUNT) - 1;
    game->gesture = jnew<game::Gesture>(Game3d::TRICK_COUNT);
    const char* templates[2] = {"0", "2"};  // trick 0 right, trick 1 down
    for (int t = 0; t < 2; ++t) {
        (*game->gesture->templates)[t] = game::Gesture::Codes(new JArray<signed char>(1));
        (*(*game->gesture->templates)[t])[0] = static_cast<signed char>(templates[t][0] - '0');
    }
    auto touch = [&](int32_t type, int32_t x, int32_t y) { game->handleGestures(type, x, y); };
    // Presses at (x, y), drags `samples` steps of (dx, dy), releases at the end.
    auto stroke = [&](int32_t x, int32_t y, int32_t dx, int32_t dy, int samples, bool landHalfWay) {
        touch(Game3d::TOUCH_PRESS, x, y);
        for (int k = 1; k <= samples; ++k) {
            if (landHalfWay && k == samples / 2) {
                bike->airborne = false;
            }
            touch(Game3d::TOUCH_DRAG, x + k * dx, y + k * dy);
        }
        touch(Game3d::TOUCH_RELEASE, x + samples * dx, y + samples * dy);
    };
    struct Case {
        const char* before;
        std::function<void()> draw;
    };
    const Case cases[] = {
        {"a stroke right that lands half way", [&] { stroke(200, 100, 8, 0, 24, true); }},
        {"a tap in the air", [&] { stroke(300, 50, 1, 0, 2, false); }},
        {"a landing, then a stroke on the ground",
         [&] {
             stroke(200, 100, 8, 0, 24, true);
             stroke(40, 60, 8, 0, 24, false);
         }},
    };
    for (const Case& c : cases) {
        bike->airborne = true;
        c.draw();
        bike->airborne = true;
        bike->tricks.clear();
        stroke(100, 200, 0, 8, 13, false);
        EXPECT_EQ(bike->tricks, std::vector<int32_t>{1}) << c.before;
        EXPECT_EQ(std::string(game->gesture->getLastGestureAsString()->val()), "2") << c.before;
    }
}

TEST_F(Ride, TheTutorialOverlayStartsOnlyWhileItsMaskHasABit) {
    JavaPtr<InputBike> bike = jnew<InputBike>();
    game->player = bike;
    (*game->bikes)[0] = bike;
    game->state = Game3d::STATE_RIDE;
    game->tutorialRow = 0;
    game->tutorialType = 1;
    game->tutorialGesturesPending = 0;
    game->tickBikes();
    EXPECT_TRUE(game->log.empty());
    EXPECT_EQ(game->overlayTrick, -1);
    game->tutorialGesturesPending = 0x14;
    game->tickBikes();
    EXPECT_EQ(game->overlayTrick, 2);
    EXPECT_EQ(game->tutorialGesturesPending, 0x10);
    ASSERT_EQ(game->log.size(), 1u);
    EXPECT_EQ(game->log[0].rfind("overlay 2 ", 0), 0u);
}

// Mission 0 with tutorial 0 (tricks 0 and 1): the demo behind the menus
// lends no trick (the trick book lists what isTrickUnlocked answers); the
// player's ride of it does.
TEST_F(Ride, OnlyTheRiddenTutorialLendsItsTricks) {
    std::vector<int32_t> cells = rideMissionCells();
    cells[Game3d::MISSION_TUTORIAL] = 0;
    store.putInts(Game3d::MISSION_TABLE, RIDE_MISSION_COLUMNS, cells);
    const int32_t lent = core::tables::Tables::getValue(Game3d::TUTORIAL_TABLE, 0, 1);
    ASSERT_NE(lent & 3, 0);
    game->unlockedTricks = 0;
    game->initGame(Game3d::RIDE_DEMO, 0);
    for (int32_t t = 0; t < 2; ++t) {
        EXPECT_FALSE(game->isTrickUnlocked(t)) << "the demo lent trick " << t;
    }
    game->initGame(Game3d::RIDE_INTERACTIVE, 0);
    for (int32_t t = 0; t < 2; ++t) {
        EXPECT_EQ(game->isTrickUnlocked(t), ((lent >> t) & 1) != 0) << t;
    }
}

// Once a ride is over the demo behind the menus has its own mission: the
// after-ride menu's conditions ask about the mission the player chose.
TEST_F(Ride, TheAfterRideConditionsAskAboutTheChosenMissionNotTheDemos) {
    constexpr int32_t HAS_REPLAY = 12;
    ASSERT_NE(game->lastRides, nullptr);
    (*game->lastRides)[0] = JavaPtr<JArray<signed char>>(new JArray<signed char>(4));
    game->initGame(Game3d::RIDE_DEMO, 1);  // the demo rides mission 1
    game->selectedMission = 0;
    EXPECT_EQ(game->mission, 1);
    EXPECT_TRUE(game->evaluateCondition(HAS_REPLAY));
    game->selectedMission = 1;
    game->mission = 0;
    EXPECT_FALSE(game->evaluateCondition(HAS_REPLAY));
}

// The crash script: a trick animation asked for on the ground every 150
// ticks (from tick 30) crashes the rider; mission 1 respawns after a crash.
void crashScriptTick(RideGame& g, int32_t t) {
    if (t % 150 == 30) {
        g.player->handleAnimationInput(
            core::tables::Tables::getValue(Game3d::TRICK_TABLE, 3, GameBike::TRICK_ANIMATION));
    }
    g.physicsTick();
}

TEST_F(Ride, AReplayAfterAnotherMissionKeepsItsHashesThroughACrash) {
    game->initGame(Game3d::RIDE_INTERACTIVE, 1);
    game->changeState(Game3d::STATE_RIDE);
    std::vector<uint64_t> ridden;
    int32_t respawns = 0;
    for (int32_t t = 0; t < 450; ++t) {
        const bool crashed = game->player->isCrashed();
        crashScriptTick(*game, t);
        respawns += crashed && !game->player->isCrashed() ? 1 : 0;
        ridden.push_back(rideHash(*game->player));
    }
    ASSERT_GE(respawns, 1);
    game->setGameFinished(-1);
    // Mission 0, whose crashes end the ride, is ridden next.
    rideInteractive(0, 50);
    game->setGameFinished(-1);
    game->changeState(Game3d::STATE_MENUS);
    game->initGame(Game3d::RIDE_LAST, 1);
    // Watched in state 9 as ridden: state 10 skips the landing's clears of
    // the bike's measurements, which the hash counts.
    game->changeState(Game3d::STATE_RIDE);
    std::vector<uint64_t> replayed;
    for (int32_t t = 0; t < 450; ++t) {
        game->physicsTick();
        replayed.push_back(rideHash(*game->player));
    }
    EXPECT_EQ(firstDifference(replayed, ridden), -1);
    EXPECT_FALSE(game->rideFinished);
}

TEST_F(Ride, AfterTwoRespawnsAResumedGhostStandsWhereTheRideWasLeft) {
    game->initGame(Game3d::RIDE_INTERACTIVE, 1);
    game->changeState(Game3d::STATE_RIDE);
    for (int32_t t = 0; t < 700; ++t) {
        crashScriptTick(*game, t);
    }
    game->setGameFinished(-1);
    const RideBytes best = game->getGhost(1);
    ASSERT_NE(best, nullptr);
    game->changeState(Game3d::STATE_MENUS);
    game->initGame(Game3d::RIDE_INTERACTIVE, 1);
    game->changeState(Game3d::STATE_RIDE);
    ASSERT_NE(game->ghost, nullptr);
    // Left a while after the second respawn, well inside the ghost's ride.
    std::vector<uint64_t> ghostHashes;
    int32_t respawns = 0;
    int32_t leftAt = 0;
    for (int32_t t = 0; t < 650 && (respawns < 2 || t < leftAt); ++t) {
        const bool crashed = game->player->isCrashed();
        crashScriptTick(*game, t);
        if (crashed && !game->player->isCrashed() && ++respawns == 2) {
            leftAt = t + 30;
        }
        ghostHashes.push_back(rideHash(*game->ghost));
    }
    ASSERT_EQ(respawns, 2);
    const int32_t LEFT_AT = static_cast<int32_t>(ghostHashes.size());
    ASSERT_EQ(LEFT_AT, leftAt);
    ASSERT_NO_FATAL_FAILURE(leaveAndResume(1, best));
    ASSERT_EQ(game->state, Game3d::STATE_PAUSED);
    ASSERT_NE(game->ghost, nullptr);
    EXPECT_EQ(rideHash(*game->ghost), ghostHashes[LEFT_AT - 1]);
}

// A qualification run ridden with no keys over the finish line: it is judged
// at the line, braked past it until the bike comes to rest (never rolling
// back behind the line), plays the brake animation, stops and reaches the
// mission-over state. The finish lies on one long segment, flat or 3%
// downhill.
TEST_F(Ride, AFinishedQualificationRunComesToRestPastTheLineAndEndsTheMission) {
    constexpr int32_t FINISH_MISSION = 3;
    constexpr int32_t START_TABLE = 381;
    constexpr int32_t FINISH_X = 20000;  // world units, on the run-out
    constexpr int32_t DOWNHILL = 382;
    store.putInts(START_TABLE, 3, {0, 0, 0, FINISH_X, 0, 0});
    int32_t* row =
        store.getInts(Game3d::MISSION_TABLE)->data + FINISH_MISSION * RIDE_MISSION_COLUMNS;
    row[Game3d::MISSION_START_TABLE] = START_TABLE;
    row[Game3d::MISSION_SHOW_RUN] = 0;
    // The test terrain's kicker and landing, then a 3% downhill run-out.
    store.putInts(DOWNHILL, 2,
                  {-65536, 0, 98304, 0, 147456, 24576, 155648, 24576, 159744, 0, 225280, 0, 229376,
                   16384, 294912, 0, 1310720, -30478});
    JavaPtr<game::HeightMapInts> downhill = jnew<game::HeightMapInts>(true);
    downhill->setHeight(DOWNHILL, 1024, 0, 0);
    for (const JavaPtr<game::IHeightMap>& ground :
         {JavaPtr<game::IHeightMap>(terrain), JavaPtr<game::IHeightMap>(downhill)}) {
        SCOPED_TRACE(ground == terrain ? "flat" : "downhill");
        game = jnew<RideGame>(ground);
        game->renderer = jnew<testsupport::RecordingBackEnd>();
        game->initGame(Game3d::RIDE_INTERACTIVE, FINISH_MISSION);
        game->changeState(Game3d::STATE_RIDE);
        ASSERT_EQ(game->finishLineX, FINISH_X);
        ASSERT_TRUE(game->brakeAtFinish);
        JavaPtr<core::Point3D> at = jnew<core::Point3D>();
        int32_t crossedAt = -1, behindAfterCrossing = 0, t = 0;
        for (; t < 2000 && game->state == Game3d::STATE_RIDE; ++t) {
            game->physicsTick();
            game->player->getCameraTarget(at);
            if (crossedAt < 0 && game->rideFinishLineCrossed) {
                crossedAt = t;
            }
            behindAfterCrossing += crossedAt >= 0 && at->x <= FINISH_X ? 1 : 0;
        }
        ASSERT_GE(crossedAt, 0) << "the finish line is crossed";
        EXPECT_EQ(behindAfterCrossing, 0);
        EXPECT_EQ(game->player->getState(), GameBike::STATE_STOPPED);
        EXPECT_TRUE(game->rideFinished);
        EXPECT_GT(at->x, FINISH_X);
        EXPECT_LT(at->x, FINISH_X + 4000) << "braked to a stop soon after the line";
        EXPECT_LT(t - crossedAt, 300);
        // Mission over: entered once, from the ride, and left for the menus.
        const std::vector<int32_t> tail(game->states.end() - 2, game->states.end());
        EXPECT_EQ(tail, (std::vector<int32_t>{Game3d::STATE_MISSION_OVER, Game3d::STATE_MENUS}));
        EXPECT_NE(std::find(game->log.begin(), game->log.end(), "push 30"), game->log.end());
        EXPECT_NE(game->getReplay(FINISH_MISSION), nullptr);
    }
}

// The canvas's sound object as a log of the calls the ride makes.
class SoundLog : public java::lang::Object, public virtual sound::IQZSound {
  public:
    VX_CLASS_ID("vaultrix.test.SoundLog")
    void initialize(int32_t) override {}
    void shutDown() override {}
    void play(int32_t id) override { calls += "play " + std::to_string(id) + ", "; }
    void forcePlay(int32_t id) override { calls += "force " + std::to_string(id) + ", "; }
    void mute(int32_t, bool) override {}
    void stop() override { calls += "stop, "; }
    void stop(int32_t id) override { calls += "stop " + std::to_string(id) + ", "; }
    void pause() override { calls += "pause, "; }
    void pause(int32_t id) override { calls += "pause " + std::to_string(id) + ", "; }
    void setMute(bool) override {}
    void playSolo(int32_t) override {}
    void externalPause() override {}
    void tick() override {}
    std::string calls;
};

// A bike whose ground contact, throttle, crash, transitions and slow motion
// are set by the test.
class SoundBike : public GameBike {
  public:
    VX_CLASS(SoundBike, Bike, "vaultrix.test.SoundBike")
    bool isRearGrounded() override { return grounded; }
    int32_t getThrottle() override { return throttleSet; }
    bool isCrashed() override { return crashed; }
    bool queryStateTransition(int32_t mask) override { return (transitions & mask) != 0; }
    bool grounded = true;
    int32_t throttleSet = 1;
    bool crashed = false;
    int32_t transitions = 0;
};

TEST_F(Ride, UpdateSoundPlaysAndPausesTheRideSoundsByTheBikesState) {
    struct Case {
        const char* what;
        bool interactive, crossed, levelSound, grounded, crashed;
        int32_t throttle, transitions, bulletTime;
        const char* calls;
    } cases[] = {
        {"a watched ride", false, false, true, true, false, 1, 0, 1228, ""},
        {"past the finish line", true, true, true, true, false, 1, 16, 500,
         "stop 6, stop 5, stop 7, "},
        {"driving on the ground", true, false, true, true, false, 1, 0, 1228,
         "stop 7, play 6, pause 5, play 2, "},
        {"braking on the ground", true, false, true, true, false, -1, 0, 1228,
         "stop 7, pause 6, play 5, play 2, "},
        {"throttle in the air", true, false, true, false, false, 1, 0, 1164,
         "stop 7, pause 6, play 5, play 2, "},
        {"crashed", true, false, true, true, true, 1, 0, 1228,
         "stop 7, pause 6, pause 5, play 2, "},
        {"slow motion", true, false, true, true, false, 1, 0, 1163,
         "play 7, pause 6, pause 5, pause 2, "},
        {"a level without its sounds", true, false, false, true, false, 1, 16 | 4, 1228,
         "stop 7, play 6, pause 5, pause 2, "},
        {"crash and trick transitions", true, false, true, true, false, 1, 16 | 4, 1228,
         "play 3, play 4, stop 7, play 6, pause 5, play 2, "},
    };
    JavaPtr<SoundLog> sounds = jnew<SoundLog>();
    game->setSound(sounds);
    game->realSounds = true;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        JavaPtr<SoundBike> bike = jnew<SoundBike>();
        bike->grounded = c.grounded;
        bike->crashed = c.crashed;
        bike->throttleSet = c.throttle;
        bike->transitions = c.transitions;
        bike->bulletTime = c.bulletTime;
        game->player = bike;
        game->ownReplayMode = !c.interactive;
        game->rideFinishLineCrossed = c.crossed;
        game->levelSoundFlag = c.levelSound;
        sounds->calls.clear();
        game->updateSound();
        EXPECT_EQ(sounds->calls, c.calls);
    }
}

}  // namespace
}  // namespace vx::test

// The game's own content: the missions' demo recordings replay to their
// finish in this build, through the game in state 9 as a watched ride, with
// the hash chains listed for this simulation version; every mission's
// thresholds give no medal to a ride without input and gold to its demo, in
// the game's own judging; the content manifest passes respack's checks.
//
// The demo maker is the disabled test Content.DISABLED_WriteDemos, run by
// hand after a change to a mission, a level or the physics:
//   VX_WRITE_DEMOS=1 build/default/tests/test_game
//     --gtest_also_run_disabled_tests --gtest_filter='Content.DISABLED_WriteDemos'
// (one command line)
// It rides every mission's script (DemoRide.h) and writes the file of the
// mission's demo resource (content/demos/); then set the thresholds of table
// 455 from the printed results (see its header) and list the new hash chains
// below.
#include <gtest/gtest.h>

#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "../framework/TextFixture.h"
#include "BikeFixtures.h"
#include "BundleWorld.h"
#include "DemoRide.h"
#include "Manifest.h"
#include "MathStatics.h"
#include "PackBuilder.h"
#include "RecordingBackEnd.h"
#include "RideHarness.h"
#include "TableStore.h"
#include "core/ActionHandler.h"
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game/HeightMapInts.h"
#include "game3d/BuildFingerprint.h"
#include "game3d/Game3d.h"
#include "game3d/RecordingCheck.h"
#include "java/io/AppPaths.h"
#include "javax/microedition/rms/RecordStore.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace vx::test {
namespace {

using core::tables::Tables;
using game3d::Game3d;
using DemoBytes = JavaPtr<JArray<signed char>>;

constexpr int32_t DEMO_TICK_LIMIT = 6000;
constexpr int32_t TICKS_PER_MINUTE = 60 * 25;

// The hash chain of each demo's playback (rideHash after every tick), per
// simulation version. A changed step gives other chains: it raises the
// version, and the demos are made again and listed under it.
struct DemoChain {
    int32_t version;
    int32_t mission;
    uint64_t hashChain;
};
constexpr DemoChain DEMO_CHAINS[] = {
    // 3: the wheelie couple turned the right way round; the demos ridden
    // with real input (leans and tricks) since; mission 1's made again on
    // the trick school's own kicker, and again on its landing down the
    // quarry's wall.
    {3, 0, 0x9d000837cb2bf255ull}, {3, 1, 0x2b4c833c99cda2d0ull}, {3, 2, 0x210b9bb7c47b9268ull},
    {3, 3, 0x2ddbcee32736aff6ull}, {3, 4, 0x5011d499311d9c7bull}, {3, 5, 0x284ce31a226544b1ull},
    {3, 6, 0x284ce31a226544b1ull},
};

uint64_t chainDemoHash(uint64_t h, uint64_t v) {
    return (h ^ v) * 1099511628211ull;
}

int32_t missionCellOf(int32_t m, int32_t column) {
    return Tables::getValue(Game3d::MISSION_TABLE, m, column);
}

// The manifest's file of a resource id, or "" when it has none.
std::string manifestFileOf(int32_t id) {
    std::ifstream in(std::string(VX_CONTENT_DIR) + "/manifest.json");
    const nlohmann::json manifest = nlohmann::json::parse(in);
    for (const nlohmann::json& entry : manifest.at("resources")) {
        if (entry.value("id", -1) == id) {
            return entry.value("file", "");
        }
    }
    return "";
}

DemoBytes demoBytesFromFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::vector<char> raw((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (raw.empty()) {
        return nullptr;
    }
    DemoBytes bytes(new JArray<signed char>(static_cast<int32_t>(raw.size())));
    std::copy(raw.begin(), raw.end(), bytes->data);
    return bytes;
}

class Content : public DemoRideWorld {
  protected:
    Content() : DemoRideWorld("content") {}
    void SetUp() override {
        DemoRideWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        missions = Tables::getHeight(Game3d::MISSION_TABLE);
        for (int32_t m = 0; m < missions; ++m) {
            const int32_t demo = missionCellOf(m, Game3d::MISSION_DEMO);
            const std::string file = demo >= 0 ? manifestFileOf(demo) : "";
            game->demos.push_back(
                file.empty() ? nullptr
                             : demoBytesFromFile(std::string(VX_CONTENT_DIR) + "/" + file));
        }
    }

    // Plays mission m's demo in state 9 until the bike stops, its playback
    // ends or the limit; the chain of rideHash after each tick.
    uint64_t playDemo(int32_t m, int32_t& ticks) {
        game->initGame(Game3d::RIDE_DEMO, m);
        game->changeState(Game3d::STATE_RIDE);
        uint64_t h = 14695981039346656037ull;
        for (ticks = 0; ticks < DEMO_TICK_LIMIT; ++ticks) {
            if (game->player->getState() == game3d::Bike::STATE_STOPPED ||
                game->player->isPlaybackFinished()) {
                break;
            }
            game->rideTick();
            h = chainDemoHash(h, rideHash(*game->player));
        }
        return h;
    }

    // Plays mission m's demo in state 9 up to the tick its bike crosses the
    // finish line, and judges it there as the game judges the player's ride
    // (its results and the required tricks): the medal, or -1 when the demo
    // never crosses the line.
    int32_t judgeDemoAtTheLine(int32_t m) {
        game->initGame(Game3d::RIDE_DEMO, m);
        game->changeState(Game3d::STATE_RIDE);
        for (int32_t t = 0; t < DEMO_TICK_LIMIT && !game->player->finishLineCrossed; ++t) {
            game->rideTick();
        }
        if (!game->player->finishLineCrossed) {
            return -1;
        }
        game->rideMission = m;
        game->missionGoal = missionCellOf(m, Game3d::MISSION_GOAL);
        game->evaluateMissionSuccess(-1, game->player);
        return game->missionSuccess;
    }

    int32_t missions = 0;
};

TEST_F(Content, EveryDemoReplaysToItsFinishWithItsHashChain) {
    const int32_t version = game3d::BuildFingerprint::SIMULATION_VERSION;
    int32_t listed = 0;
    ASSERT_EQ(missions, 7);
    for (int32_t m = 0; m < missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        ASSERT_NE(game->demos[m], nullptr) << "every mission has its demo";
        ASSERT_EQ(
            game3d::RecordingCheck::check(game->demos[m], game3d::RecordingCheck::NEED_MISSION),
            nullptr);
        int32_t ticks = 0;
        const uint64_t chain = playDemo(m, ticks);
        std::printf("mission %d: demo of %d bytes, %d ticks, %d bytes a minute, chain 0x%016" PRIx64
                    "\n",
                    m, game->demos[m]->length, ticks,
                    ticks > 0 ? game->demos[m]->length * TICKS_PER_MINUTE / ticks : 0, chain);
        EXPECT_EQ(game->player->getState(), game3d::Bike::STATE_STOPPED)
            << "the demo rides to its finish and stops there";
        EXPECT_TRUE(game->player->finishLineCrossed);
        EXPECT_FALSE(game->player->isCrashed());
        for (const DemoChain& c : DEMO_CHAINS) {
            if (c.version == version && c.mission == m) {
                ++listed;
                EXPECT_EQ(chain, c.hashChain) << "a changed step raises the simulation version";
            }
        }
    }
    EXPECT_EQ(listed, missions) << "hash chains listed for simulation version " << version;
}

// Each trick's hint (column 2 of the trick table, shown in the air and in the
// trick book) is a picture of its own.
TEST_F(Content, EveryTrickHasAHintPictureOfItsOwn) {
    std::set<int32_t> hints;
    for (int32_t t = 0; t < Game3d::TRICK_COUNT; ++t) {
        const int32_t hint = Tables::getValue(Game3d::TRICK_TABLE, t, 2);
        EXPECT_TRUE(hints.insert(hint).second) << "trick " << t << " shares hint " << hint;
        EXPECT_EQ(manifestFileOf(hint),
                  "images/hud/hint-" + std::string(t < 10 ? "0" : "") + std::to_string(t) + ".png")
            << "trick " << t;
    }
}

// A ride without any input earns no medal, the mission's demo (which rides
// well) earns gold: the no-input ride judged by the game itself, the demo at
// its finish line as the game judges the player's ride there. The results
// are printed as a table (time in ticks, score in points, distances in FM).
TEST_F(Content, EveryMissionGivesNoMedalToARideWithoutInputAndGoldToItsDemo) {
    ASSERT_EQ(missions, 7);
    std::printf("mission: no input (time, score, farthest, highest: medal) | demo (...)\n");
    for (int32_t m = 0; m < missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        int32_t ticks = 0;
        ASSERT_NE(rideDemo(*game, m, DemoScript{}, DEMO_TICK_LIMIT, ticks), nullptr)
            << "the ride without input ends";
        game3d::Bike& idle = *game->player;
        std::printf("mission %d: %d, %d, %d, %d: %d", m, idle.getTimeTicks(), idle.getScore(),
                    idle.getFarthestJump(), idle.getHighestJump(), game->missionSuccess);
        EXPECT_EQ(game->missionSuccess, 0) << "a ride without input";
        const int32_t demoMedal = judgeDemoAtTheLine(m);
        game3d::Bike& demo = *game->player;
        std::printf(" | %d, %d, %d, %d: %d\n", demo.getTimeTicks(), demo.getScore(),
                    demo.getFarthestJump(), demo.getHighestJump(), demoMedal);
        EXPECT_EQ(demoMedal, 3) << "the demo";
    }
}

TEST_F(Content, TheMissionsCoverEveryGoalAndChainTheirAvailability) {
    ASSERT_EQ(missions, 7);
    bool goals[5] = {};
    bool qualification = false, show = false, tutorial = false, tricks = false, prescribed = false;
    for (int32_t m = 0; m < missions; ++m) {
        SCOPED_TRACE("mission " + std::to_string(m));
        const int32_t goal = missionCellOf(m, 0);
        ASSERT_GE(goal, 1);
        ASSERT_LE(goal, 4);
        goals[goal] = true;
        qualification |= missionCellOf(m, Game3d::MISSION_SHOW_RUN) == 0;
        show |= missionCellOf(m, Game3d::MISSION_SHOW_RUN) != 0;
        const int32_t row = missionCellOf(m, Game3d::MISSION_TUTORIAL);
        tutorial |= row >= 0 && Tables::getValue(Game3d::TUTORIAL_TABLE, row, 0) == 1;
        tricks |= missionCellOf(m, Game3d::MISSION_TRICKS) != 0;
        prescribed |= missionCellOf(m, Game3d::MISSION_BIKE) >= 0 &&
                      missionCellOf(m, Game3d::MISSION_CHARACTER) >= 0;
        // A mission with an intro has its message after a medal, and only then.
        EXPECT_EQ(missionCellOf(m, Game3d::MISSION_INTRO_TEXT) >= 0,
                  missionCellOf(m, Game3d::MISSION_SUCCESS_TEXT) >= 0);
        // Gold beats silver beats bronze in the goal's direction.
        const int32_t sign = goal == 1 ? -1 : 1;
        EXPECT_GT(sign * missionCellOf(m, 10), sign * missionCellOf(m, 11));
        EXPECT_GT(sign * missionCellOf(m, 11), sign * missionCellOf(m, 12));
        // Each mission after the first opens with a medal in the one before.
        const int32_t condition = missionCellOf(m, 14);
        if (m == 0) {
            EXPECT_EQ(condition, 1);
        } else {
            EXPECT_EQ(core::ActionHandler::getCondition(condition), 31);
            EXPECT_EQ(core::ActionHandler::getConditionParam(condition), m - 1);
        }
    }
    EXPECT_TRUE(goals[1] && goals[2] && goals[3] && goals[4]);
    EXPECT_TRUE(qualification && show && tutorial && tricks && prescribed);
    // At least three levels, each with its own terrain and track.
    std::vector<int32_t> levels;
    for (int32_t m = 0; m < missions; ++m) {
        const int32_t level = missionCellOf(m, Game3d::MISSION_LEVEL);
        if (std::find(levels.begin(), levels.end(), level) == levels.end()) {
            levels.push_back(level);
        }
    }
    EXPECT_GE(levels.size(), 3u);
    for (int32_t column : {1, 7}) {
        for (size_t a = 0; a < levels.size(); ++a) {
            for (size_t b = a + 1; b < levels.size(); ++b) {
                EXPECT_NE(Tables::getValue(Game3d::LEVEL_TABLE, levels[a], column),
                          Tables::getValue(Game3d::LEVEL_TABLE, levels[b], column))
                    << "column " << column;
            }
        }
    }
}

TEST(ContentManifest, EveryTablePassesRespacksChecks) {
    using namespace tools::respack;
    try {
        PackBuilder::build(Manifest::read(std::filesystem::path(VX_CONTENT_DIR) / "manifest.json"));
    } catch (const BuildError& e) {
        ADD_FAILURE() << e.what();
    }
}

// The demo maker (run by hand, see the top of this file).
TEST_F(Content, DISABLED_WriteDemos) {
    const bool write = std::getenv("VX_WRITE_DEMOS") != nullptr;
    for (int32_t m = 0; m < missions; ++m) {
        int32_t ticks = 0;
        DemoBytes recording = rideDemo(*game, m, DEMO_TICK_LIMIT, ticks);
        JavaPtr<core::Point3D> at = jnew<core::Point3D>();
        game->player->getCameraTarget(at);
        ASSERT_NE(recording, nullptr)
            << "mission " << m << " did not finish: " << ticks << " at " << at->x << "," << at->y
            << " ticks, game state " << game->getState() << ", bike state "
            << game->player->getState() << ", crossed " << game->rideFinishLineCrossed << ", x "
            << game->cameraPosition->x << ", line " << game->finishLineX << ", active "
            << game->player->bike->isActive() << ", speed " << game->player->bike->getSpeed()
            << ", anim " << game->player->rider->getAnimation();
        game3d::Bike& p = *game->player;
        std::printf(
            "mission %d: %d ticks, %d bytes (%d a minute), bike state %d, crashed %d; "
            "time %d, score %d, farthest %d, highest %d\n",
            m, ticks, recording->length, recording->length * TICKS_PER_MINUTE / ticks, p.getState(),
            p.isCrashed(), p.getTimeTicks(), p.getScore(), p.getFarthestJump(), p.getHighestJump());
        // Missions sharing a demo: the last one's ride is written.
        const std::string file = manifestFileOf(missionCellOf(m, Game3d::MISSION_DEMO));
        if (write && !file.empty()) {
            const std::string path = std::string(VX_CONTENT_DIR) + "/" + file;
            std::ofstream(path, std::ios::binary)
                .write(reinterpret_cast<const char*>(recording->data), recording->length);
        }
    }
}

}  // namespace
}  // namespace vx::test

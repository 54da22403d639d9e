// A crash that does not end the ride, played as a person plays it, headless
// with the game's own bundle: the quarry's race ridden first (its medal opens
// the trick school, the mission after it), then the trick school, where the
// window's left arrow key (the canvas's LEFT: lean back) is held until the
// rider comes off. The rider must get back on the bike where it crashed, on
// the ground, and ride on to the finish and the result; the replay of that
// ride must crash, respawn and finish with it tick for tick.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <tuple>

#include "MenuWalk.h"
#include "core/Point3D.h"
#include "game/IHeightMap.h"
#include "game3d/Bike.h"

namespace {

using namespace menuwalk;
using game3d::Bike;
using shelltest::ShellDirs;

constexpr int32_t RESPAWN_MENU_STAGE_0 = 16;
constexpr int32_t RESPAWN_ACTION_START_MISSION = 25;
constexpr int32_t RESPAWN_ACTION_NEXT_MISSION = 29;
constexpr int32_t RESPAWN_ACTION_REPLAY = 26;
constexpr int32_t RESPAWN_MENU_INTRO = 23;
constexpr int32_t RESPAWN_MENU_BRIEFING = 14;
// The softkey that leads on (ride, start, continue) on every screen.
constexpr int32_t RESPAWN_WT_ON_SOFTKEY = 14;
constexpr int32_t RESPAWN_TRICK_SCHOOL = 1;
constexpr int RESPAWN_MAX_RIDE_FRAMES = 900;
// Physics units: a wheel this far under the ground is in it; the lower
// wheel of a bike put back on the ground stands no higher than this.
constexpr int32_t RESPAWN_SUNK = 256;
constexpr int32_t RESPAWN_ON_GROUND = 2048;

// What a presented frame showed of the player's bike.
struct RespawnSample {
    int32_t state;
    int32_t crashTick;       // the tick of the crash while crashed, else -1
    int32_t wheelX, wheelY;  // the rear wheel's physics position
    int32_t riderX, riderY;  // the rider's pelvis (the ragdoll's while crashed)
};

// Every sample of a ride by the bike's tick counter, and what happened in it.
struct RespawnRide {
    std::map<int32_t, RespawnSample> byTick;
    int32_t crashTick = -1;
    int32_t crashX = 0;
    int32_t respawnTick = -1;
    bool crossed = false;
};

// From the selection screen through the intro (when the mission has one) and
// the briefing to the ride.
bool respawnStartRide(Walk& w, bool leaningBack) {
    auto softkey = [&](int32_t type) { return w.game()->getGuiRoot()->findByWidgetType(type); };
    int32_t at = w.tapOn(softkey(RESPAWN_WT_ON_SOFTKEY));
    if (at == RESPAWN_MENU_INTRO) {
        at = w.tapOn(softkey(RESPAWN_WT_ON_SOFTKEY));
    }
    EXPECT_EQ(at, RESPAWN_MENU_BRIEFING);
    if (at != RESPAWN_MENU_BRIEFING) {
        return false;
    }
    return leaningBack ? w.startRideLeaningBack(softkey(RESPAWN_WT_ON_SOFTKEY))
                       : w.tap(softkey(RESPAWN_WT_ON_SOFTKEY), Game3d::MENU_RIDE, "start");
}

// The result and the award screens, each continued by its softkey, up to the
// after-ride menu.
bool respawnToAfterRideMenu(Walk& w) {
    for (int i = 0; i < 8 && w.menu() != Game3d::MENU_MISSION_OVER_BASE; ++i) {
        if (w.tapOn(w.game()->getGuiRoot()->findByWidgetType(RESPAWN_WT_ON_SOFTKEY)) < 0) {
            return false;
        }
    }
    return w.menu() == Game3d::MENU_MISSION_OVER_BASE;
}

// Runs frames while the game is in `state`, noting the player's bike.
RespawnRide respawnFollow(Walk& w, int32_t state, bool leanUntilCrash) {
    RespawnRide ride;
    JavaPtr<core::Point3D> p = core::Point3D::getLocal(0, 0, 0);
    bool leaning = false;
    for (int f = 0; f < RESPAWN_MAX_RIDE_FRAMES && w.game()->getState() == state; ++f) {
        JavaPtr<Game3d> g = w.game();
        Game3d::BikeRef bike = g->getPlayer();
        if (bike != nullptr) {
            if (leanUntilCrash && f == 0) {
                w.leanBack(true);
                leaning = true;
            }
            const bool crashed = bike->isCrashed();
            if (crashed && leaning) {
                w.leanBack(false);
                leaning = false;
            }
            const int32_t tick = bike->tickCounter;
            RespawnSample& sample = ride.byTick[tick];
            sample.state = bike->getState();
            sample.crashTick = crashed ? tick - bike->getCrashPain() : -1;
            bike->getBikePartPosition(Bike::PART_REAR_WHEEL, p);
            sample.wheelX = p->x;
            sample.wheelY = p->y;
            bike->getRagdollPartPosition(0, p);
            sample.riderX = p->x;
            sample.riderY = p->y;
            if (crashed && ride.crashTick < 0) {
                ride.crashTick = tick - bike->getCrashPain();
                ride.crashX = bike->getCrashPosition();
            } else if (!crashed && ride.crashTick >= 0 && ride.respawnTick < 0) {
                ride.respawnTick = tick;
                // Back on the ground where it crashed, both wheels above it.
                int32_t lowest = INT32_MAX;
                for (int32_t part : {Bike::PART_REAR_WHEEL, Bike::PART_FRONT_WHEEL}) {
                    bike->getBikePartPosition(part, p);
                    const int32_t above = p->y - g->heightMap->getAt(p->x);
                    EXPECT_GE(above, -RESPAWN_SUNK) << "wheel " << part << " is in the ground";
                    lowest = std::min(lowest, above);
                }
                EXPECT_LE(lowest, RESPAWN_ON_GROUND) << "the respawned bike is in the air";
                bike->getShadowCenterBike(p);
                EXPECT_LT(std::abs(p->x - ride.crashX), RESPAWN_ON_GROUND * 8)
                    << "respawned at " << p->x << ", crashed at " << ride.crashX;
                EXPECT_EQ(g->getState(), state) << "the ride goes on";
                EXPECT_EQ(w.menu(), Game3d::MENU_RIDE);
            }
            ride.crossed = ride.crossed || bike->finishLineCrossed;
        }
        if (!w.frame()) {
            break;
        }
    }
    core::Point3D::freeLocal(p);
    if (leaning) {
        w.leanBack(false);
    }
    return ride;
}

TEST(RespawnRide, TheCrashedRiderGetsBackOnRidesToTheFinishAndTheReplayDoesTheSame) {
    ShellDirs dirs;
    copyGameBundle(dirs);
    Walk walk;
    const int status = walk.run(dirs, [&](Walk& w) {
        ASSERT_TRUE(w.passSplash());
        ASSERT_TRUE(w.frames(30));
        ASSERT_TRUE(
            w.tapClick(actionWord(ACTION_PUSH, Game3d::MENU_STAGES), Game3d::MENU_STAGES, "play"));
        ASSERT_TRUE(w.tapClick(actionWord(ACTION_PUSH, RESPAWN_MENU_STAGE_0), RESPAWN_MENU_STAGE_0,
                               "stage 0"));
        // The quarry's race, leaned down the start run and then left to ride
        // itself, earns the medal that opens the trick school.
        ASSERT_TRUE(w.press(w.byClick(actionWord(RESPAWN_ACTION_START_MISSION, 0))));
        ASSERT_TRUE(w.frames(8));
        w.release();
        ASSERT_TRUE(w.waitMenu(Game3d::MENU_CHARACTER_SELECTION));
        ASSERT_TRUE(respawnStartRide(w, true));
        ASSERT_TRUE(w.leanDownTheStartRun());
        ASSERT_TRUE(w.waitMenu(Game3d::MENU_MISSION_OVER));
        ASSERT_GT(w.game()->getMissionMedal(0), 0);
        ASSERT_TRUE(respawnToAfterRideMenu(w));
        ASSERT_TRUE(w.tapClick(actionWord(RESPAWN_ACTION_NEXT_MISSION),
                               Game3d::MENU_CHARACTER_SELECTION, "next mission"));
        ASSERT_TRUE(respawnStartRide(w, false));
        ASSERT_EQ(w.game()->rideMission, RESPAWN_TRICK_SCHOOL);

        const RespawnRide ride = respawnFollow(w, Game3d::STATE_RIDE, true);
        ASSERT_GE(ride.crashTick, 0) << "leaning back hard never crashed";
        ASSERT_GT(ride.respawnTick, ride.crashTick) << "the rider never got back on";
        EXPECT_TRUE(ride.crossed) << "the ride never reached the finish line";
        EXPECT_GT(ride.byTick.rbegin()->second.wheelX, ride.crashX) << "the ride never went on";
        ASSERT_TRUE(w.waitMenu(Game3d::MENU_MISSION_OVER));
        EXPECT_FALSE(w.game()->finishedByCrash);
        // Leaning back hard may flip the bike before it throws the rider, so
        // the score is whatever the ride made of it; the result names it.
        EXPECT_EQ(javaText(localization::Text::t(3)).rfind("Score: ", 0), 0u) << w.describe();

        ASSERT_TRUE(respawnToAfterRideMenu(w));
        ASSERT_TRUE(w.tapClick(actionWord(RESPAWN_ACTION_REPLAY), Game3d::MENU_RIDE, "replay"));
        const RespawnRide replay = respawnFollow(w, Game3d::STATE_RIDE_STEPPED, false);
        EXPECT_EQ(replay.crashTick, ride.crashTick);
        EXPECT_EQ(replay.crashX, ride.crashX);
        EXPECT_GT(replay.respawnTick, replay.crashTick) << "the replay never respawned";
        EXPECT_TRUE(replay.crossed);
        int32_t common = 0;
        for (const auto& [tick, seen] : replay.byTick) {
            auto at = ride.byTick.find(tick);
            if (at == ride.byTick.end()) {
                continue;
            }
            ++common;
            EXPECT_EQ(seen.state, at->second.state) << "tick " << tick;
            EXPECT_EQ(seen.crashTick, at->second.crashTick) << "tick " << tick;
            EXPECT_EQ(std::tuple(seen.wheelX, seen.wheelY, seen.riderX, seen.riderY),
                      std::tuple(at->second.wheelX, at->second.wheelY, at->second.riderX,
                                 at->second.riderY))
                << "tick " << tick;
        }
        EXPECT_GT(common, 20) << "the replay and the ride share too few ticks to compare";
    });
    EXPECT_EQ(status, 0);
}

}  // namespace

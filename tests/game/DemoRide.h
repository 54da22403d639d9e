// The missions' demo rides: the game object without menus (DemoRideGame)
// and its fixture over the bundle's world (DemoRideWorld), the scripted
// input each mission's demo is ridden with, and the ride itself
// through the game in state 9, so that checkFinish, forceBrake and the
// finish animations run as in a watched ride. ContentTest's demo maker
// writes the recordings into content/demos/ (run by hand); its checks replay
// them.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "BundleWorld.h"
#include "RecordingBackEnd.h"
#include "game3d/Bike.h"
#include "game3d/Game3d.h"

namespace vx::test {

class DemoRideGame : public game3d::Game3d {
  public:
    VX_CLASS(DemoRideGame, Game3d, "vaultrix.test.DemoRideGame")
    DemoRideGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    void changeMenu(int32_t, int32_t) override {}
    void pushMenu(int32_t) override {}
    void popMenu() override {}
    void setMenuCaller(int32_t, int32_t) override {}
    void playSound(int32_t) override {}
    // Bike and character 0, no ghost, tilt off.
    int32_t getOption(int32_t) override { return 0; }
    bool isLEFT() override { return (keys & game3d::Bike::KEY_LEAN_BACK) != 0; }
    bool isRIGHT() override { return (keys & game3d::Bike::KEY_LEAN_FORWARD) != 0; }
    bool isDOWN() override { return (keys & game3d::Bike::KEY_BRAKE) != 0; }
    // One physics tick as the game loop runs it in a ride.
    void rideTick() {
        handleTrickInput();
        handlePhysicsInput();
        tickBikes();
        prepareBikesForRendering();
    }
    // The demo recordings a test hands over in place of the bundle's.
    Bytes getDemo(int32_t m) override {
        return m >= 0 && m < static_cast<int32_t>(demos.size()) ? demos[m] : nullptr;
    }
    int32_t keys = 0;
    std::vector<Bytes> demos;
};

// The bundle's world with a demo ride game that draws into the recording
// back end, made in SetUp.
class DemoRideWorld : public BundleWorld {
  protected:
    explicit DemoRideWorld(std::string name) : BundleWorld(std::move(name)) {}
    void SetUp() override {
        BundleWorld::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        game = jnew<DemoRideGame>();
        game->renderer = jnew<testsupport::RecordingBackEnd>();
    }

    JavaPtr<DemoRideGame> game;
};

// What a mission's demo rider does: a key held over a span of ticks, and
// tricks (rows of table 326) asked for in the air, one per jump, in order.
struct DemoScript {
    int32_t keys = 0;
    int32_t keysFrom = 0;
    int32_t keysTo = 0;
    std::vector<int32_t> tricks;
};

inline DemoScript demoScriptOf(int32_t mission) {
    switch (mission) {
        case 0:  // the quarry against the clock: the trick flies farther
        case 1:  // the tutorial: the trick it teaches, over the kicker
            return {0, 0, 0, {0}};
        case 3:  // the dunes' show: the required trick over the gap
            return {0, 0, 0, {2}};
        default:  // the others are ridden as they come
            return {};
    }
}

// Asks for the script's next trick once the bike has big air, as a touch
// gesture's press and release do.
inline void demoTrickInput(DemoRideGame& game, const DemoScript& script, size_t& nextTrick) {
    const JavaPtr<game3d::Bike>& p = game.player;
    if (nextTrick >= script.tricks.size() || !p->hasBigAir() || p->isTrickActive() ||
        !p->isTrickInputPossible()) {
        return;
    }
    p->startTrickInput();
    p->handleTrickInputAnalog(script.tricks[nextTrick++]);
    p->resetTrickInput();
}

// Rides mission m interactively with its script until the game finishes the
// ride (at most limit ticks); the recording, or null when the ride did not
// end. ticks receives the ticks run.
inline JavaPtr<JArray<signed char>> rideDemo(DemoRideGame& game, int32_t mission, int32_t limit,
                                             int32_t& ticks) {
    const DemoScript script = demoScriptOf(mission);
    game.initGame(game3d::Game3d::RIDE_INTERACTIVE, mission);
    game.changeState(game3d::Game3d::STATE_RIDE);
    size_t nextTrick = 0;
    for (ticks = 0; ticks < limit && !game.rideFinished; ++ticks) {
        game.keys = ticks >= script.keysFrom && ticks < script.keysTo ? script.keys : 0;
        demoTrickInput(game, script, nextTrick);
        game.rideTick();
    }
    return game.rideFinished ? game.player->getReplay() : nullptr;
}

}  // namespace vx::test

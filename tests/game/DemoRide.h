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

// What a mission's demo rider does: keys held over spans of ticks (lean back,
// lean forward, brake), and tricks (rows of table 326) asked for in the
// air, in order, each from its tick on, once the bike has big air and no
// trick plays.
struct DemoKeys {
    int32_t from;
    int32_t to;  // exclusive
    int32_t keys;
};
struct DemoTrick {
    int32_t from;
    int32_t trick;
};
struct DemoScript {
    std::vector<DemoKeys> keys;
    std::vector<DemoTrick> tricks;
};

// Each demo rides its mission well (the thresholds of table 455 are set from
// these rides): leaning back (lean < -512 on the rear wheel) drives harder,
// a lean held off the kicker lifts the take-off and turns the bike in the
// air, tricks score in the air and multiply when two share a jump.
constexpr int32_t DEMO_BACK = game3d::Bike::KEY_LEAN_BACK;
constexpr int32_t DEMO_FORWARD = game3d::Bike::KEY_LEAN_FORWARD;

inline DemoScript demoScriptOf(int32_t mission) {
    switch (mission) {
        case 0:  // the quarry against the clock: a wheelie down the start
                 // run, then back again up the kicker for a long, fast flight
            return {{{1, 39, DEMO_BACK}, {49, 62, DEMO_BACK}}, {}};
        case 1:  // the trick school: a two-point trick drawn as the bike
                 // leaves its tall kicker, landed down the quarry's wall
            return {{}, {{0, 2}}};
        case 2:  // the dunes against the clock: a wheelie to the small
                 // kicker, then back again over it and up the big one
            return {{{0, 27, DEMO_BACK}, {32, 56, DEMO_BACK}}, {}};
        case 3:  // the dunes' show: two tricks over the gap, the required one
                 // last, doubled by the jump's multiplier, and a backflip
            return {{{45, 93, DEMO_BACK}}, {{32, 3}, {78, 2}}};
        case 4:  // the long jump: the front held down on the run-up, then
                 // back from the kicker on through the flight
            return {{{2, 32, DEMO_FORWARD}, {42, 98, DEMO_BACK}}, {}};
        case 5:  // the canyon (one demo for the high jump and the clock): a
        case 6:  // wheelie across the plateau, forward to land the drop, back
                 // up the kicker and forward off it, for a high, level flight
            return {{{0, 40, DEMO_BACK},
                     {46, 51, DEMO_FORWARD},
                     {54, 61, DEMO_BACK},
                     {62, 69, DEMO_FORWARD}},
                    {}};
        default:
            return {};
    }
}

inline int32_t demoKeysAt(const DemoScript& script, int32_t tick) {
    int32_t keys = 0;
    for (const DemoKeys& k : script.keys) {
        if (tick >= k.from && tick < k.to) {
            keys |= k.keys;
        }
    }
    return keys;
}

// Asks for the script's next trick once its tick has come and the bike has
// big air, as a touch gesture's press and release do.
inline void demoTrickInput(DemoRideGame& game, const DemoScript& script, int32_t tick,
                           size_t& nextTrick) {
    const JavaPtr<game3d::Bike>& p = game.player;
    if (nextTrick >= script.tricks.size() || tick < script.tricks[nextTrick].from ||
        !p->hasBigAir() || p->isTrickActive() || !p->isTrickInputPossible()) {
        return;
    }
    p->startTrickInput();
    p->handleTrickInputAnalog(script.tricks[nextTrick++].trick);
    p->resetTrickInput();
}

// One physics tick of a scripted ride: the script's keys and tricks of this
// tick, then the game's tick.
inline void demoRideTick(DemoRideGame& game, const DemoScript& script, int32_t tick,
                         size_t& nextTrick) {
    game.keys = demoKeysAt(script, tick);
    demoTrickInput(game, script, tick, nextTrick);
    game.rideTick();
}

// Rides mission m interactively with its script until the game finishes the
// ride (at most limit ticks); the recording, or null when the ride did not
// end. ticks receives the ticks run.
inline JavaPtr<JArray<signed char>> rideDemo(DemoRideGame& game, int32_t mission,
                                             const DemoScript& script, int32_t limit,
                                             int32_t& ticks) {
    game.initGame(game3d::Game3d::RIDE_INTERACTIVE, mission);
    game.changeState(game3d::Game3d::STATE_RIDE);
    size_t nextTrick = 0;
    for (ticks = 0; ticks < limit && !game.rideFinished; ++ticks) {
        demoRideTick(game, script, ticks, nextTrick);
    }
    return game.rideFinished ? game.player->getReplay() : nullptr;
}

inline JavaPtr<JArray<signed char>> rideDemo(DemoRideGame& game, int32_t mission, int32_t limit,
                                             int32_t& ticks) {
    return rideDemo(game, mission, demoScriptOf(mission), limit, ticks);
}

}  // namespace vx::test

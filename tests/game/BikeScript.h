// The fixed input script of the bike's ride tests and benchmark: eight
// cycles of 250 ticks on the test terrain, each starting with a respawn:
// throttle up the kicker, leans on the ground and in the air, analog lean,
// braking before the end of the terrain; a crash in the air in cycle 3 and
// a queued animation in cycle 5.
#pragma once

#include <cstdint>

#include "game3d/Bike.h"

namespace vx::test {

constexpr int32_t BIKE_SCRIPT_TICKS = 2000;
constexpr int32_t BIKE_SCRIPT_CYCLE = 250;

// Feeds tick t's input to the bike (and respawns or crashes it), then steps it.
// Without feedInput only the respawns and crashes happen (a playback brings
// its own input).
inline void bikeScriptTick(game3d::Bike& b, int32_t t, const JavaPtr<game::IHeightMap>& terrain,
                           bool feedInput = true) {
    using Bike = game3d::Bike;
    int32_t cycle = t / BIKE_SCRIPT_CYCLE;
    int32_t u = t % BIKE_SCRIPT_CYCLE;
    if (u == 0) {
        b.respawnAt(0, terrain);
        return;
    }
    if (cycle == 3 && u == 60) {
        b.doCrash();
    }
    if (!feedInput) {
        b.tick(terrain);
        return;
    }
    int32_t keys = 0;
    if (cycle % 2 == 1 && u >= 20 && u < 40) {
        keys |= Bike::KEY_LEAN_BACK;
    }
    if (u >= 48 && u < 53) {
        keys |= cycle % 4 == 2 ? Bike::KEY_LEAN_FORWARD : Bike::KEY_LEAN_BACK;
    }
    if (u >= 105 && u < 170) {
        keys |= Bike::KEY_BRAKE;
    }
    if (u >= 200 && u < 230 && (u / 5) % 2 == 0) {
        keys |= Bike::KEY_BRAKE;
    }
    b.handlePhysicsInputDigital(keys);
    if (u >= 60 && u < 100) {
        b.handlePhysicsInputAnalogLean(((u * 97 + cycle * 331) % 2049) - 1024);
    } else if (u >= 170 && u < 200) {
        b.handlePhysicsInputAnalogLean(cycle % 2 == 0 ? -700 : 900);
    }
    if (cycle == 5 && u == 20) {
        b.handleAnimationInput(0);
    }
    b.tick(terrain);
}

}  // namespace vx::test

// The fixed input script of the trick tests and benchmark: cycles of 500
// ticks on the test terrain, each starting with a respawn, in three kinds:
// 0 a gesture trick that fits the kicker's jump, a wheelie on the run-up
// and a lean back in the air; 1 a long trick asked for late in the jump (a
// botched landing, crashed until a respawn at the crash position); 2 a key-sequence trick
// and a crash on the run-out. About a quarter of the ticks are crashed.
#pragma once

#include <cstdint>

#include "game3d/Bike.h"

namespace vx::test {

constexpr int32_t TRICK_SCRIPT_CYCLE = 500;
constexpr int32_t TRICK_SCRIPT_TICKS = 3 * TRICK_SCRIPT_CYCLE;

// Feeds tick t's input to the bike (and respawns or crashes it), then steps it.
// Without feedInput only the respawns and crashes happen (a playback brings
// its own input).
inline void trickScriptTick(game3d::Bike& b, int32_t t, const JavaPtr<game::IHeightMap>& terrain,
                            bool feedInput = true) {
    using Bike = game3d::Bike;
    int32_t kind = (t / TRICK_SCRIPT_CYCLE) % 3;
    int32_t u = t % TRICK_SCRIPT_CYCLE;
    if (u == 0) {
        b.setUnlockedTricks(0xfffff);
        b.respawnAt(0, terrain);
        return;
    }
    if (u == 250 && b.isCrashed()) {
        b.respawnAt(b.getCrashPosition(), terrain);  // as the game does once the rider rests
        return;
    }
    if (!feedInput) {
        if (kind == 2 && u == 300) {
            b.doCrash();
        }
        b.tick(terrain);
        return;
    }
    int32_t keys = 0;
    if (kind == 0 && u >= 8 && u < 30) {
        keys |= Bike::KEY_LEAN_BACK;  // a wheelie on the run-up
    }
    if (kind == 0 && !b.isGrounded() && u > 40 && u < 60) {
        keys |= Bike::KEY_LEAN_BACK;  // the nose kept up for the landing
    }
    if (u >= 140 && u < 200) {
        keys |= Bike::KEY_BRAKE;
    }
    b.handlePhysicsInputDigital(keys);
    if (b.hasBigAir()) {
        if (kind == 0 && !b.isTrickActive()) {
            b.startTrickInput();
            b.handleTrickInputAnalog(0);  // 18 ticks: lands in time
        } else if (kind == 1 && b.getBigAirTicks() == 0) {
            b.handleTrickInputAnalog(8);  // 36 ticks: touches down early
        }
    }
    b.prepareRendering(Bike::Renderer());  // counts the big-air ticks
    if (kind == 2) {
        static constexpr int32_t SEQUENCE[] = {2, 2, 0, 4, 4, 6};
        b.handleTrickInputDigital(u >= 44 && u < 50 ? SEQUENCE[u - 44] : 0);
        if (u == 300) {
            b.doCrash();
        }
    }
    b.stopTrickInputUnlessStarted();
    b.tick(terrain);
}

}  // namespace vx::test

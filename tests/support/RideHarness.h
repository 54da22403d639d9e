// The determinism harness of recorded rides: drives a bike from a per-tick
// step (the input of that tick plus the game's own calls such as respawns),
// records it, plays the recording back into another bike and compares the
// per-tick state hashes. Shared by every test of recordings, ghosts, demos
// and resumed rides.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "game3d/Bike.h"

namespace vx::test {

using RideBytes = JavaPtr<JArray<signed char>>;
// Runs tick t on the bike: with feedInput the tick's input, always the
// game's own calls (respawn, crash), then exactly one Bike::tick.
using RideStep = std::function<void(game3d::Bike& bike, int32_t t, bool feedInput)>;

// bikeStateHash without the recording's bookkeeping (input word, last
// recorded input, record tick) and the key-sequence entry's tick count, which
// a recording and its playback keep differently (a playback enters no keys)
// while the ride itself is the same.
uint64_t rideHash(game3d::Bike& bike);

struct RecordedRide {
    std::vector<uint64_t> hashes;  // rideHash after each tick
    RideBytes recording;
};

// Starts recording mission on bike, runs ticks steps, stops recording.
RecordedRide recordRide(game3d::Bike& bike, const RideStep& step, int32_t ticks,
                        int32_t mission = 0);
// Hands the recording to bike (setReplay, startPlayBack) and runs ticks
// steps without input; the rideHash after each tick.
std::vector<uint64_t> replayRide(game3d::Bike& bike, const RideBytes& recording,
                                 const RideStep& step, int32_t ticks);
// First index where the two lists differ (or where one ends), -1 when equal.
int32_t firstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b);
// A new byte array holding the bytes.
RideBytes rideBytes(const std::vector<uint8_t>& bytes);
std::vector<uint8_t> rideVector(const RideBytes& bytes);

}  // namespace vx::test

/*
 * Runs a bike tick by tick and fingerprints its state after each one, so that a recording and its
 * playback can be compared. recordRide and replayRide call the same step function, with input fed
 * only while recording, and hash through rideHash; firstDifference then names the first tick at
 * which the two lists part. The last two functions convert recordings to and from plain byte
 * vectors.
 */
#include "RideHarness.h"

#include "BikeFixtures.h"

namespace vx::test {

uint64_t rideHash(game3d::Bike& b) {
    // The fields are zeroed on the bike itself for the hash and put back afterwards, so the caller
    // sees no change. Another field to be left out needs all three steps: save, zero, restore.
    const int32_t input = b.input;
    const int32_t recordedInput = b.recordedInput;
    const int32_t recordTick = b.recordTick;
    const int32_t trickInputTick = b.trickInputTick;
    b.input = 0;
    b.trickInputTick = 0;
    b.recordedInput = 0;
    b.recordTick = 0;
    uint64_t h = bikeStateHash(b);
    b.input = input;
    b.recordedInput = recordedInput;
    b.recordTick = recordTick;
    b.trickInputTick = trickInputTick;
    return h;
}

RecordedRide recordRide(game3d::Bike& bike, const RideStep& step, int32_t ticks, int32_t mission) {
    RecordedRide ride;
    // ticks must not be negative: the cast would turn it into a huge size.
    ride.hashes.reserve(static_cast<size_t>(ticks));
    // Recording starts before the first step, so tick 0 is part of it.
    bike.startRecording(mission);
    for (int32_t t = 0; t < ticks; ++t) {
        step(bike, t, true);
        ride.hashes.push_back(rideHash(bike));
    }
    bike.stopRecording(false);
    ride.recording = bike.getReplay();
    return ride;
}

std::vector<uint64_t> replayRide(game3d::Bike& bike, const RideBytes& recording,
                                 const RideStep& step, int32_t ticks) {
    std::vector<uint64_t> hashes;
    hashes.reserve(static_cast<size_t>(ticks));
    bike.setReplay(recording, 0, game3d::Bike::Renderer(), 0);
    bike.startPlayBack();
    for (int32_t t = 0; t < ticks; ++t) {
        // Without fed input the step still makes the game's own calls, such as respawns, at the
        // same ticks as in the recording.
        step(bike, t, false);
        hashes.push_back(rideHash(bike));
    }
    return hashes;
}

int32_t firstDifference(const std::vector<uint64_t>& a, const std::vector<uint64_t>& b) {
    size_t n = a.size() < b.size() ? a.size() : b.size();
    for (size_t i = 0; i < n; ++i) {
        if (a[i] != b[i]) {
            return static_cast<int32_t>(i);
        }
    }
    // When one list is a prefix of the other, the shorter length is the answer: {5, 7} against {5,
    // 7, 9} gives 2. Two empty lists are equal.
    return a.size() == b.size() ? -1 : static_cast<int32_t>(n);
}

RideBytes rideBytes(const std::vector<uint8_t>& bytes) {
    RideBytes r(new JArray<signed char>(static_cast<int32_t>(bytes.size())));
    for (size_t i = 0; i < bytes.size(); ++i) {
        (*r)[static_cast<int32_t>(i)] = static_cast<signed char>(bytes[i]);
    }
    return r;
}

std::vector<uint8_t> rideVector(const RideBytes& bytes) {
    std::vector<uint8_t> v;
    // A null recording gives an empty vector, just like an array of length 0.
    if (bytes != nullptr) {
        for (int32_t i = 0; i < bytes->length; ++i) {
            // Undoes the signed storage: byte 200 is held as -56 and comes back as 200.
            v.push_back(static_cast<uint8_t>((*bytes)[i]));
        }
    }
    return v;
}

}  // namespace vx::test

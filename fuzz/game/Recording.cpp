// Fuzz target: ride recordings as the loaders meet them. The input is a
// recording: the check in both forms, then playback to its end on a bike
// (setReplay, startPlayBack, ticks), and resumeFromReplay on another. A
// recording the check accepts must play to its end record (never into the
// failure state) and resume; any other must neither crash nor hang.
#include <cstdint>

#include "BikeFixtures.h"
#include "MathStatics.h"
#include "TableStore.h"
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "game/HeightMapInts.h"
#include "game3d/Bike.h"
#include "game3d/RecordingCheck.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game3d::Bike;
using game3d::RecordingCheck;

// Long rides are slow to step: a recording whose records span more ticks
// is checked but not simulated.
constexpr int32_t MAX_SIMULATED_TICKS = 4000;

struct Setup {
    Setup() {
        vx::test::setUpMathStatics();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        game::IHeightMap::IHeightMap_globalStaticCreate();
        Bike::Bike_globalStaticCreate();
        verletphysics3d::VerletSystem3d::setBulletTime(1024);
        if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR)) {
            __builtin_trap();
        }
        terrain = jnew<game::HeightMapInts>(true);
        terrain->setHeight(vx::test::TEST_TERRAIN, 1024, 0, 0);
        verletphysics3d::VerletSystem3d::setListener(jnew<vx::test::BikeContactListener>(terrain));
    }
    vx::test::TableStore store;
    JavaPtr<game::IHeightMap> terrain;
};

// The ticks a checked recording spans: the sum of its deltas.
int32_t spannedTicks(const JavaPtr<JArray<signed char>>& bytes) {
    const bool analog = core::RM::getIntFromBytes(bytes, Bike::HEADER_FORMAT) < 0;
    const int32_t recordSize = analog ? 3 : 2;
    int32_t ticks = 0;
    int32_t pos = Bike::RECORDING_HEADER + recordSize;
    while (pos < bytes->length) {
        ticks += (*bytes)[pos] & 0xff;
        pos += 1 + recordSize;
    }
    return ticks;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static Setup setup;
    JavaPtr<JArray<signed char>> bytes(new JArray<signed char>(static_cast<int32_t>(size)));
    for (size_t i = 0; i < size; ++i) {
        (*bytes)[static_cast<int32_t>(i)] = static_cast<signed char>(data[i]);
    }
    const bool sound = RecordingCheck::check(bytes, 0) == nullptr;
    const bool resumable = RecordingCheck::check(bytes, RecordingCheck::NEED_NEW_LAYOUT) == nullptr;
    RecordingCheck::check(bytes, RecordingCheck::NEED_MISSION);
    const int32_t ticks = sound ? spannedTicks(bytes) : MAX_SIMULATED_TICKS;
    if (ticks >= MAX_SIMULATED_TICKS) {
        return 0;
    }

    JavaPtr<Bike> player = jnew<Bike>();
    player->setReplay(bytes, 0, Bike::Renderer(), 0);
    player->respawnAt(16384, setup.terrain);
    player->startPlayBack();
    for (int32_t t = 0; t <= ticks + 1 && !player->isPlaybackFinished(); ++t) {
        player->tick(setup.terrain);
    }
    if (player->hasPlayback() && (!player->isPlaybackFinished() ||
                                  (sound && player->getState() == Bike::STATE_PLAYBACK_FAILED))) {
        __builtin_trap();  // a playback that does not end, or a sound one that fails
    }

    JavaPtr<Bike> resumed = jnew<Bike>(0, Bike::Renderer(), 0, 0, 0);
    resumed->respawnAt(16384, setup.terrain);
    const char* refused = resumed->resumeFromReplay(bytes, setup.terrain);
    if ((refused == nullptr) != resumable) {
        __builtin_trap();
    }
    if (refused == nullptr) {
        resumed->stopRecording(false);
        if (RecordingCheck::check(resumed->getReplay(), RecordingCheck::NEED_NEW_LAYOUT) !=
            nullptr) {
            __builtin_trap();  // the rewritten recording must stay sound
        }
    }
    return 0;
}

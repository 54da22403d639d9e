// Fuzz target: the game's saved records through its own loaders. The first
// byte picks the store (0 options, 1 progress, 2 highscores with best rides,
// 3 the interrupted ride beside empty highscores); the rest is that store's
// record, put into the saved-data mirror. Whatever the bytes, the loaders
// must neither crash nor hang, every medal reads 0 to 3, and a best ride
// handed out as a ghost has passed the recording check.
#include <cstdint>

#include "BikeFixtures.h"
#include "MathStatics.h"
#include "TableStore.h"
#include "core/RM.h"
#include "game3d/Game3d.h"
#include "game3d/RecordingCheck.h"
#include "verletphysics3d/VerletSystem3d.h"

namespace {

using game3d::Game3d;

class FuzzedSavesGame : public Game3d {
  public:
    VX_CLASS(FuzzedSavesGame, Game3d, "vaultrix.fuzz.FuzzedSavesGame")
    FuzzedSavesGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    using Game3d::checkStoredOptions;
};

struct SavesSetup {
    SavesSetup() {
        vx::test::setUpMathStatics();
        verletphysics3d::VerletSystem3d::VerletSystem3d_globalStaticCreate();
        if (!vx::test::copyBundleTables(store, VX_BUNDLE_DIR)) {
            __builtin_trap();
        }
    }
    vx::test::TableStore store;
};

void nameSavedStores() {
    core::RM::forgetRMS();
    JavaPtr<core::RM::Names> names(new core::RM::Names(4));
    const char* suffixes[4] = {"FUZZ_opt", "FUZZ_prg", "FUZZ_his", "FUZZ_itr"};
    for (int32_t i = 0; i < 4; ++i) {
        (*names)[i] = JavaPtr<java::lang::String>(new java::lang::String(suffixes[i]));
    }
    core::RM::initRMS(names);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static SavesSetup setup;
    if (size == 0) {
        return 0;
    }
    const int32_t store = data[0] & 3;
    JavaPtr<JArray<signed char>> record(new JArray<signed char>(static_cast<int32_t>(size - 1)));
    for (size_t i = 1; i < size; ++i) {
        (*record)[static_cast<int32_t>(i - 1)] = static_cast<signed char>(data[i]);
    }
    nameSavedStores();
    core::RM::setRMS(store, record);
    JavaPtr<FuzzedSavesGame> game = jnew<FuzzedSavesGame>();
    switch (store) {
        case 0:
            game->loadRMS();
            game->checkStoredOptions();
            break;
        case 3:
            game->lostRide = core::RM::getRMS(store, false);
            break;
        default:
            break;
    }
    game->loadProgress();
    game->loadHighscore();
    for (int32_t m = 0; m < Game3d::SAVED_MISSIONS; ++m) {
        const int32_t medal = (*game->missionBests)[m * Game3d::MISSION_RECORD_INTS + 1];
        if (medal < 0 || medal > 3) {
            __builtin_trap();
        }
        JavaPtr<JArray<signed char>> ghost = game->getGhost(m);
        if (ghost != nullptr &&
            game3d::RecordingCheck::check(ghost, game3d::RecordingCheck::NEED_MISSION) != nullptr) {
            __builtin_trap();
        }
    }
    core::RM::forgetRMS();
    return 0;
}

#include "game/StandInGame.h"

namespace game {

StandInGame::~StandInGame() = default;

void StandInGame::internalTick() {
    framesRun.fetch_add(1, std::memory_order_acq_rel);
}

}  // namespace game

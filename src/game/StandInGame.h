// game::StandInGame: the game object until the game proper exists. It draws
// nothing and counts the frames its loop ran; everything else is the
// framework's (timers, statistics, action and condition words).
// Frames are counted on the loop thread and may be read from any thread.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/ActionHandler.h"

namespace game {

class StandInGame : public core::ActionHandler {
  public:
    StandInGame() noexcept = default;
    ~StandInGame() override;

    VX_CLASS(StandInGame, ActionHandler, "game.StandInGame")

    void internalTick() override;

    // Frames whose work ran.
    int32_t getFramesRun() const { return framesRun.load(std::memory_order_acquire); }

    StandInGame* VELMinvokeconstructor() {
        ActionHandler::VELMinvokeconstructor();
        return this;
    }

  private:
    std::atomic<int32_t> framesRun{0};
};

}  // namespace game

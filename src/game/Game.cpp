#include "game/Game.h"

#include <atomic>

#include "core/MainThread.h"
#include "core/Vantlet.h"
#include "game/StandInGame.h"

namespace game {

namespace {
std::atomic<Game::Factory> factoryOverride{nullptr};
}

JavaPtr<core::MainThread> Game::create() {
    Factory factory = factoryOverride.load(std::memory_order_acquire);
    if (factory != nullptr) {
        return factory();
    }
    return jnew<StandInGame>();
}

void Game::setFactory(Factory factory) {
    factoryOverride.store(factory, std::memory_order_release);
    install();
}

void Game::install() {
    core::Vantlet::setGameFactory(&Game::create);
}

}  // namespace game

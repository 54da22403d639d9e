/*
 * Picks the factory that makes the game object and registers that choice with the MIDlet. The hook
 * points at create, not at a factory, so the choice is made when the game is created.
 */
#include "game/Game.h"

#include <atomic>
#include <cstdio>

#include "core/MainThread.h"
#include "core/Vantlet.h"
#include "platform/Log.h"

namespace game {

namespace {
std::atomic<Game::Factory> factoryOverride{nullptr};
std::atomic<Game::Factory> ownGame{nullptr};
}  // namespace

JavaPtr<core::MainThread> Game::create() {
    // The acquire loads pair with the release stores in the setters, so what a setting thread
    // wrote beforehand is visible here.
    Factory factory = factoryOverride.load(std::memory_order_acquire);
    if (factory == nullptr) {
        factory = ownGame.load(std::memory_order_acquire);
    }
    if (factory == nullptr) {
        platform::Log::write("game: no game object to make (the start-up glue sets it)");
        return nullptr;
    }
    return factory();
}

void Game::setFactory(Factory factory) {
    factoryOverride.store(factory, std::memory_order_release);
    install();
}

void Game::setOwnGame(Factory factory) {
    ownGame.store(factory, std::memory_order_release);
}

void Game::install() {
    core::Vantlet::setGameFactory(&Game::create);
}

}  // namespace game

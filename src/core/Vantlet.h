// core::Vantlet: the game's MIDlet, through which the platform's life cycle
// reaches the game. It owns the single game object: the first startApp
// creates it (through the game factory, which the game layer fills at
// start-up: the core cannot name the game's class) and starts its loop;
// pauseApp pauses it;
// destroyApp stops the loop and returns once it has ended, or at once when no
// loop runs, and the MIDlet is reported destroyed either way.
// Threads: startApp comes from the service thread (first start) and the UI
// thread (becoming active), pauseApp and destroyApp from the UI thread, never
// from the loop thread. Concurrent startApp calls create one game: the first
// caller claims creation, any other returns at once without waiting.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "javax/microedition/midlet/MIDlet.h"

namespace core {

class MainThread;

class Vantlet : public javax::microedition::midlet::MIDlet {
  public:
    // Makes the game object (native constructor, then constructor body).
    using GameFactory = JavaPtr<MainThread> (*)();
    // Filled by the game layer before the MIDlet starts (game::Game::install);
    // while it is null, startApp makes no game.
    static void setGameFactory(GameFactory factory);

    Vantlet() noexcept = default;
    ~Vantlet() override;

    VX_CLASS(Vantlet, MIDlet, "core.Vantlet")

    // Blocks until the loop has run onExitGame and exited; with no game, or a
    // game whose start failed, it has nothing to wait for and reports the
    // MIDlet destroyed itself. The flag is not used.
    void destroyApp(bool unconditional) override;
    void pauseApp() override;
    // Creates and starts the game on the first call; later calls leave it
    // alone. An exception from the game's init passes on (the game stays, so
    // that destroyApp still ends the MIDlet).
    void startApp() override;

    Vantlet* VELMinvokeconstructor() {
        MIDlet::VELMinvokeconstructor();
        return this;
    }

    // The game object; null before the first startApp and after destroyApp.
    static JavaPtr<MainThread> getMainThread();
};

}  // namespace core

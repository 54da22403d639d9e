// game::Game: the factory of the single game object, the only place that
// names the game's concrete class. Until the game proper exists it makes the
// stand-in game (StandInGame). The MIDlet (core::Vantlet, a layer below)
// makes the game through a hook that install fills at start-up. A test or a
// demo may replace the factory; set it before the MIDlet starts.
#pragma once

#include "JavaPtr.h"

namespace core {
class MainThread;
}

namespace game {

class Game {
  public:
    using Factory = JavaPtr<core::MainThread> (*)();

    Game() = delete;

    // A new game object (native constructor, then constructor body).
    static JavaPtr<core::MainThread> create();
    // Replaces the factory (and installs it); null restores the game's own.
    static void setFactory(Factory factory);
    // Makes create the MIDlet's game factory.
    static void install();
};

}  // namespace game

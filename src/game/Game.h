// game::Game: the factory of the single game object, the only place that
// names the game's concrete class. Until the game proper exists it makes the
// stand-in game (StandInGame). A test or a demo may replace the factory; set
// it before the MIDlet starts.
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
    // Replaces the factory; null restores the game's own.
    static void setFactory(Factory factory);
};

}  // namespace game

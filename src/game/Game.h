// game::Game: the factory of the single game object. The game object's class
// (game3d::Game3d) lies above this layer, so the start-up glue, which sees
// it, hands its maker to setOwnGame; create makes the game with it. The MIDlet
// (core::Vantlet, a layer below) makes the game through a hook that install
// fills at start-up. A test or a demo may replace the factory; set it before
// the MIDlet starts.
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

    // A new game object (native constructor, then constructor body): the
    // replacement factory's when one is set, else the game's own; null
    // (and a message) when neither is.
    static JavaPtr<core::MainThread> create();
    // Replaces the factory (and installs it); null restores the game's own.
    static void setFactory(Factory factory);
    // The maker of the game proper (the start-up glue sets it).
    static void setOwnGame(Factory factory);
    // Makes create the MIDlet's game factory.
    static void install();
};

}  // namespace game

// The application's links into the runtime: the property table behind
// MIDlet::getAppProperty, the display hooks, the key table, the quit flag the
// canvas reads, the class registry rows, and the maker of the game object
// (game3d::Game3d) behind game::Game::create. The launcher calls
// installApplicationGlue once, first of all, on the UI thread before
// Display::getDisplay and before any other thread runs; a second call changes
// nothing.
#pragma once

namespace stubinfo {

void installApplicationGlue();

}  // namespace stubinfo

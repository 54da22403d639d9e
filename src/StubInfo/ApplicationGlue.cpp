/*
 * Connects the runtime to this application, mostly by storing function addresses that are called
 * later. Registering the classes and installing the game are done at once.
 */
#include "StubInfo/ApplicationGlue.h"

#include "StubInfo/AppProperties.h"
#include "StubInfo/ClassRegistry.h"
#include "StubInfo/KeyTable.h"
#include "StubInfo/RuntimeStatics.h"
#include "game/Game.h"
#include "game3d/Game3d.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "javax/microedition/midlet/MIDlet.h"

namespace stubinfo {

namespace {

// Returns the game as its base type core::MainThread, so game::Game can take the maker without
// naming game3d.
JavaPtr<core::MainThread> makeGame3d() {
    return jnew<game3d::Game3d>();
}

}  // namespace

void installApplicationGlue() {
    using javax::microedition::lcdui::Hooks;
    using javax::microedition::midlet::MIDlet;
    MIDlet::setAppPropertyLookup(&lookupAppProperty);
    Hooks::initCanvasCore = &LCDUI_initCanvasCore;
    Hooks::setCurrentDisplayable = &LCDUI_setCurrentDisplayable;
    Hooks::quitInvoked = &MIDlet::isQuitInvoked;
    Hooks::expectedKeypressID = &expectedKeypressID;
    registerApplicationClasses();
    game::Game::setOwnGame(&makeGame3d);
    game::Game::install();
}

}  // namespace stubinfo

#include "StubInfo/ApplicationGlue.h"

#include "StubInfo/AppProperties.h"
#include "StubInfo/ClassRegistry.h"
#include "StubInfo/KeyTable.h"
#include "StubInfo/RuntimeStatics.h"
#include "game/Game.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "javax/microedition/midlet/MIDlet.h"

namespace stubinfo {

void installApplicationGlue() {
    using javax::microedition::lcdui::Hooks;
    using javax::microedition::midlet::MIDlet;
    MIDlet::setAppPropertyLookup(&lookupAppProperty);
    Hooks::initCanvasCore = &LCDUI_initCanvasCore;
    Hooks::setCurrentDisplayable = &LCDUI_setCurrentDisplayable;
    Hooks::quitInvoked = &MIDlet::isQuitInvoked;
    Hooks::expectedKeypressID = &expectedKeypressID;
    registerApplicationClasses();
    game::Game::install();
}

}  // namespace stubinfo

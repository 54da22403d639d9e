// The application's answers to the runtime's start-up and display hooks. The
// launcher (UI thread) runs VLlibs_staticInit, LCDUI_staticInit and then
// StaticProxy::initialiseAllStatics, once each, after the display exists;
// the display calls LCDUI_initCanvasCore when it is created and
// LCDUI_setCurrentDisplayable from setCurrent; the shell's view swap asks
// openEGLStartStopTransition.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "staticproxy/StaticProxy.h"

namespace javax::microedition::lcdui {
class Display;
class Displayable;
}  // namespace javax::microedition::lcdui

// Number of steps of VLlibs_staticInit.
constexpr int RUNTIME_LIBRARY_SET_UPS = 8;

// The static set-up of the runtime classes this application uses, in order.
void VLlibs_staticInit();
// Its steps, in order (RUNTIME_LIBRARY_SET_UPS of them).
const StaticProxy::SetUp* runtimeLibrarySetUps();

// Empty in this application.
void LCDUI_staticInit();
void LCDUI_initCanvasCore();

// The display path of setCurrent: the immediate one, setCurrentNonLCDUI.
void LCDUI_setCurrentDisplayable(const JavaPtr<javax::microedition::lcdui::Display>& display,
                                 const JavaPtr<javax::microedition::lcdui::Displayable>& d);

// How the shell swaps its GL and image views: 1, a fade, whatever the
// argument (0 would swap without animation).
int32_t openEGLStartStopTransition(int32_t starting);

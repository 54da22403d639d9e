// The lcdui layer's links to the layers above it (the application glue and the
// shell), which the runtime may not include. Each is a plain function pointer,
// constant-initialised to null and filled once at start-up, before the service
// thread starts; a null hook takes the default named on it.
#pragma once

#include <cstdint>

#include "JavaPtr.h"

namespace javax::microedition::lcdui {

class Display;
class Displayable;

struct Hooks {
    // Called once when the display is created. Default: nothing.
    static inline void (*initCanvasCore)() = nullptr;
    // The application's choice of display path for setCurrent.
    // Default: Display::setCurrentNonLCDUI(d).
    static inline void (*setCurrentDisplayable)(const JavaPtr<Display>& display,
                                                const JavaPtr<Displayable>& d) = nullptr;
    // Pushes the software frame buffer to the screen after a canvas flush.
    // Default: nothing (the 3D build shows frames through GL only).
    static inline void (*frameBufferUpdate)() = nullptr;
    // Whether the MIDlet reported itself destroyed (MIDlet::quitInvoked).
    // Default: false.
    static inline bool (*quitInvoked)() = nullptr;
    // The application's key-code table: a key code for a table id.
    // Default: standardKeypressID.
    static inline int32_t (*expectedKeypressID)(int32_t id) = nullptr;
    // The one standard key-code table (defined in Canvas.cpp): the MIDP codes
    // of the digits, "#", "*", clear, the arrows, fire, the soft keys and four
    // extra keys; -1 for an id without a key (and for "up", id 18).
    static int32_t standardKeypressID(int32_t id);
    // Plays the vibration for a duration in milliseconds. Default: a log line.
    static inline void (*vibrate)(int32_t durationMs) = nullptr;
};

}  // namespace javax::microedition::lcdui

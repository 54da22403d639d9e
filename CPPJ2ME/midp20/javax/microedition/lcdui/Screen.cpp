/*
 * Defines the screen base class's destructor, which adds no clean-up of its own.
 */
#include "javax/microedition/lcdui/Screen.h"

namespace javax::microedition::lcdui {

Screen::~Screen() = default;

}  // namespace javax::microedition::lcdui

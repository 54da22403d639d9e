// Screen: the base of the high-level displayables (forms). Title, ticker and
// commands are the displayable's own; a screen is drawn by an internal canvas
// (DisplayableCoreCanvas) that lays out its title, ticker and soft keys.
#pragma once

#include "javax/microedition/lcdui/Displayable.h"

namespace javax::microedition::lcdui {

class Screen : public Displayable {
  public:
    Screen() = default;
    ~Screen() override;

    VX_CLASS(Screen, Displayable, "javax.microedition.lcdui.Screen")
};

}  // namespace javax::microedition::lcdui

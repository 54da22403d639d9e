// core::IQZCanvas: what the game canvas needs of the platform canvas it
// creates by class name: give it its listener, and its off-screen graphics.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::lcdui {
class Graphics;
}  // namespace javax::microedition::lcdui

namespace core {

class GCanvas;

class IQZCanvas : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("core.IQZCanvas")

    virtual void setListener(const JavaPtr<GCanvas>& listener) = 0;
    virtual JavaPtr<javax::microedition::lcdui::Graphics> getOffscreenGraphics() = 0;
};

}  // namespace core

// TouchScreenAreaListener: the owner of touch-screen areas in the registry of
// TouchScreenAreaManager (virtual base Smart). The registry only compares
// listeners by identity; delivering touches to them is not part of this
// runtime, so the interface has no operation of its own.
#pragma once

#include "ClassId.h"
#include "java/lang/Smart.h"

namespace javax::microedition::lcdui {

class TouchScreenAreaListener : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.lcdui.TouchScreenAreaListener")
    ~TouchScreenAreaListener() override = default;
};

}  // namespace javax::microedition::lcdui

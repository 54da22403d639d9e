// DisplayThreadedCallSerially: runs the display's waiting serial calls on a
// thread of its own, started by the repaint thread after a pass that painted.
#pragma once

#include <cstdint>

#include "java/lang/Object.h"
#include "java/lang/Runnable.h"

namespace javax::microedition::lcdui {

class DisplayThreadedCallSerially : public java::lang::Object, public virtual java::lang::Runnable {
  public:
    DisplayThreadedCallSerially() = default;
    ~DisplayThreadedCallSerially() override;

    VX_CLASS_ID("javax.microedition.lcdui.DisplayThreadedCallSerially")
    void* castAsTypeID(int32_t id) override;
    // Drains the serial-call slots in order (Display::runSerialCalls).
    void run() override;
};

}  // namespace javax::microedition::lcdui

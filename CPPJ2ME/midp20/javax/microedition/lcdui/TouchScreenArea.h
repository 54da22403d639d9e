// TouchScreenArea: one registered touch-screen area. The registry keeps it
// with its listener and name; hit-testing is not part of this runtime, so the
// area carries its rectangle (screen pixels) only.
#pragma once

#include <cstdint>

#include "java/lang/Object.h"

namespace javax::microedition::lcdui {

class TouchScreenArea : public java::lang::Object {
  public:
    TouchScreenArea() noexcept = default;
    ~TouchScreenArea() override;

    VX_CLASS(TouchScreenArea, Object, "javax.microedition.lcdui.TouchScreenArea")

    TouchScreenArea* VELMinvokeconstructor(int32_t x, int32_t y, int32_t width, int32_t height);

    int32_t x = 0;
    int32_t y = 0;
    int32_t width = 0;
    int32_t height = 0;
};

}  // namespace javax::microedition::lcdui

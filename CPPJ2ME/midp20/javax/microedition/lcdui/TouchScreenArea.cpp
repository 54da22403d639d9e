/*
 * Fills in the rectangle of a touch area through the runtime's constructor call, which sets up the
 * Object base before the fields.
 */
#include "javax/microedition/lcdui/TouchScreenArea.h"

namespace javax::microedition::lcdui {

TouchScreenArea::~TouchScreenArea() = default;

TouchScreenArea* TouchScreenArea::VELMinvokeconstructor(int32_t left, int32_t top, int32_t w,
                                                        int32_t h) {
    Object::VELMinvokeconstructor();
    x = left;
    y = top;
    width = w;
    height = h;
    return this;
}

}  // namespace javax::microedition::lcdui

/*
 * Forwards a thread's run to the display, which holds the waiting serial calls, and answers type
 * queries with a pointer adjusted to the class asked for, since Runnable is a virtual base.
 */
#include "javax/microedition/lcdui/DisplayThreadedCallSerially.h"

#include "javax/microedition/lcdui/Display.h"

namespace javax::microedition::lcdui {

DisplayThreadedCallSerially::~DisplayThreadedCallSerially() = default;

void* DisplayThreadedCallSerially::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return static_cast<DisplayThreadedCallSerially*>(this);
    }
    if (id == Runnable::getClassTypeID()) {
        return static_cast<Runnable*>(this);
    }
    return Object::castAsTypeID(id);
}

void DisplayThreadedCallSerially::run() {
    Display::runSerialCalls();
}

}  // namespace javax::microedition::lcdui

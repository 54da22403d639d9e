/*
 * Stamps shownAt from the system clock on each showNotify, replacing the earlier time.
 */
#include "javax/microedition/lcdui/Alert.h"

#include "java/lang/System.h"

namespace javax::microedition::lcdui {

Alert::~Alert() = default;

void Alert::showNotify() {
    shownAt = java::lang::System::currentTimeMillis();
}

}  // namespace javax::microedition::lcdui

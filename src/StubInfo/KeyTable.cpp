/*
 * Passes the index unchanged to the runtime's standard key table.
 */
#include "StubInfo/KeyTable.h"

#include "javax/microedition/lcdui/Hooks.h"

int32_t expectedKeypressID(int32_t index) {
    return javax::microedition::lcdui::Hooks::standardKeypressID(index);
}

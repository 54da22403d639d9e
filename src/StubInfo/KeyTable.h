// The application's key-code table: the MIDP key code the runtime reports for
// the index of a device key (digits, "#", "*", clear, the arrows, fire, the
// soft keys and four extra keys): the runtime's standard table, kept in one
// place (javax::microedition::lcdui::Hooks::standardKeypressID). A pure
// function, safe on any thread.
#pragma once

#include <cstdint>

// The key code for index; -1 for an index without a key (the code of "up",
// index 18, as well).
int32_t expectedKeypressID(int32_t index);

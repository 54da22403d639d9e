// Test helper: runs the static set-ups of the math classes in start-up order
// and installs the quarter-wave sine table, computed here from its rule
// round(1024 sin(2 pi i / 1024)), i = 0..256 (the game reads it from its data
// instead). Safe to call from every test.
#pragma once

#include "JArray.h"
#include "JavaPtr.h"

namespace vx::test {

void setUpMathStatics();
// The sine table of the rule above, as a new array.
JavaPtr<JArray<short>> ruleSineTable();

}  // namespace vx::test

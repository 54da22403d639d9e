// debug::Debug: the game's debug log, kept in the build but silent: both
// log calls do nothing. sConsoleMessages is made empty at start-up and never
// filled.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "java/util/Vector.h"

namespace debug {

class Debug : public java::lang::Object {
  public:
    VX_CLASS(Debug, Object, "debug.Debug")

    static void Debug_globalStaticCreate();
    static void log(const JavaPtr<java::lang::String>& message);
    static void log(const JavaPtr<java::lang::String>& message, int32_t value);
    static JavaPtr<java::util::Vector> sConsoleMessages();
};

}  // namespace debug

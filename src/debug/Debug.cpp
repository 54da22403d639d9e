/*
 * Keeps the log calls as empty bodies and hands out a message vector that is created on demand.
 */
#include "debug/Debug.h"

#include "StaticHolder.h"

namespace debug {

namespace {
struct DebugStatics {
    JavaPtr<java::util::Vector> sConsoleMessages;
};
StaticHolder<DebugStatics> debugStatics;
}  // namespace

void Debug::Debug_globalStaticCreate() {
    DebugStatics& s = debugStatics.create();
    // Every access through sConsoleMessages() runs this set-up again, so a vector already present
    // must stay.
    if (s.sConsoleMessages == nullptr) {
        s.sConsoleMessages = jnew<java::util::Vector>();
    }
}

void Debug::log(const JavaPtr<java::lang::String>&) {}

void Debug::log(const JavaPtr<java::lang::String>&, int32_t) {}

JavaPtr<java::util::Vector> Debug::sConsoleMessages() {
    Debug_globalStaticCreate();
    return debugStatics.get().sConsoleMessages;
}

}  // namespace debug

/*
 * Builds one text from the kind of work, the demangled type and the message, and uses that whole
 * text as the key for a shared throttle, which decides whether the line is written now.
 */
#include "core/FailureLog.h"

#include <cxxabi.h>

#include <cstdlib>
#include <string>
#include <typeinfo>

#include "core/LoopClock.h"
#include "core/MainThread.h"
#include "java/lang/String.h"
#include "java/lang/Throwable.h"
#include "platform/Log.h"
#include "platform/LogThrottle.h"

namespace core {

namespace {

platform::LogThrottle& throttle() {
    static auto* shared = new platform::LogThrottle();  // never destroyed: loops may log at exit
    return *shared;
}

std::string typeName(const java::lang::Throwable& failure) {
    const char* mangled = typeid(failure).name();
    int status = 0;
    // The demangler allocates with malloc, so the result is freed below; if it fails, the mangled
    // name serves and free accepts the null.
    char* readable = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string name = status == 0 && readable != nullptr ? readable : mangled;
    std::free(readable);
    return name;
}

}  // namespace

void FailureLog::caught(const char* what, java::lang::Throwable& failure) {
    std::string cause = std::string(what) + " failed: " + typeName(failure);
    JavaPtr<java::lang::String> message = failure.getMessage();
    if (message != nullptr) {
        cause += std::string(": ") + message->val();
    }
    int64_t heldBack = 0;
    // A message with a changing number in it counts as a new cause each time.
    if (!throttle().admit(cause, MainThread::clock().nowMillis(), heldBack)) {
        return;
    }
    if (heldBack > 0) {
        platform::Log::write("%s (%lld more like it held back)", cause.c_str(),
                             static_cast<long long>(heldBack));
    } else {
        platform::Log::write("%s", cause.c_str());
    }
}

}  // namespace core

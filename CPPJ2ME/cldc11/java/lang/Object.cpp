/*
 * Supplies the identity-based defaults that classes inherit; the two shorter waits end in wait(ms,
 * ns), where a total timeout of 0 waits for a notification with no deadline.
 */
#include "java/lang/Object.h"

#include <cstdint>

#include "java/lang/Class.h"
#include "java/lang/String.h"

namespace java::lang {

Object::~Object() = default;

bool Object::equals(const JavaPtr<Object>& other) {
    // The Smart parts are compared because an object has exactly one, whichever pointer type led
    // to it.
    return other.getSmart() != nullptr && other.getSmart() == static_cast<Smart*>(this);
}

JavaPtr<Class> Object::getClass() {
    return JavaPtr<Class>(new Class());
}

int32_t Object::hashCode() {
    return static_cast<int32_t>(reinterpret_cast<uintptr_t>(this));
}

JavaPtr<String> Object::toString() {
    return JavaPtr<String>(new String("OBJECT"));
}

void Object::wait() {
    wait(0);
}

void Object::wait(int64_t ms) {
    wait(ms, 0);
}

void* Object::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    return Smart::castAsTypeID(id);
}

}  // namespace java::lang

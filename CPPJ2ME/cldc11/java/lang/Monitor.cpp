// Placeholder monitor operations of Object until the monitor implementation
// lands: notify does nothing and wait returns at once.
#include "java/lang/Object.h"

namespace java::lang {

void Object::notify() {}

void Object::notifyAll() {}

void Object::wait(int64_t, int32_t) {}

}  // namespace java::lang

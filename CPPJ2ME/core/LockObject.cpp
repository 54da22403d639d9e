#include "LockObject.h"

#include "java/lang/Monitor.h"

LockObject::~LockObject() {
    if (lock != nullptr) {
        java::lang::Monitor::exit(lock.smart);
    }
}

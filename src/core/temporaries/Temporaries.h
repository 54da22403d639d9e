// core::temporaries::Temporaries: grows the pools of temporary math objects.
// A pool is a vector of instances of one class, used as a stack by that
// class's getLocal / freeLocal (see Pool.h); allocate creates the instance for
// a new stack position by class name through the class registry.
// Pools take no locks: the game loop thread (or start-up) uses them.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "java/util/Vector.h"

namespace core::temporaries {

class Temporaries {
  public:
    Temporaries() = delete;

    // Static set-up: the (unused) debugInfo reference.
    static void Temporaries_globalStaticCreate();

    // Element index of pool; when index equals the pool's size a new instance
    // of className is appended first. An index beyond the size, or a class
    // the registry cannot create, is logged (platform::Log, naming the class)
    // and throws java::lang::IllegalStateException; nothing is appended then.
    static JavaPtr<java::lang::Object> allocate(const JavaPtr<java::util::Vector>& pool,
                                                int32_t index,
                                                const JavaPtr<java::lang::String>& className);
};

}  // namespace core::temporaries

/*
 * Answers memory queries from two constants and accepts exit and gc requests without acting on
 * them.
 */
#include "java/lang/Runtime.h"

namespace java::lang {

Runtime::~Runtime() = default;

void Runtime::exit(int32_t) {}

int64_t Runtime::freeMemory() {
    return FREE_MEMORY;
}

void Runtime::gc() {}

int64_t Runtime::totalMemory() {
    return TOTAL_MEMORY;
}

JavaPtr<Runtime> Runtime::getRuntime() {
    return jnew<Runtime>();
}

}  // namespace java::lang

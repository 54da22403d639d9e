// java::lang::Runtime: memory figures and collection that do nothing (there is
// no collector: objects die with their last counted reference). The memory
// figures are fixed constants whatever has been allocated.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {

class Runtime : public Object {
  public:
    static constexpr int64_t FREE_MEMORY = 1048576;
    static constexpr int64_t TOTAL_MEMORY = 2097152;

    Runtime() noexcept = default;
    ~Runtime() override;

    VX_CLASS(Runtime, Object, "java.lang.Runtime")

    virtual void exit(int32_t status);
    virtual int64_t freeMemory();
    virtual void gc();
    virtual int64_t totalMemory();

    // A new Runtime on every call; there is no single instance.
    static JavaPtr<Runtime> getRuntime();
};

}  // namespace java::lang

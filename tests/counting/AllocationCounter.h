// Test helper, linked only into the executables that count allocations
// (physics, game): counts heap allocations (malloc, calloc, realloc and so
// every new) made while counting is on. Under the sanitizers it listens
// through their allocation hooks; otherwise it stands in front of the C
// library's allocator.
#pragma once

#include <cstdint>

namespace vx::test {

class AllocationCounter {
  public:
    AllocationCounter();  // starts counting from 0
    ~AllocationCounter();
    AllocationCounter(const AllocationCounter&) = delete;
    AllocationCounter& operator=(const AllocationCounter&) = delete;

    int64_t count() const;
};

}  // namespace vx::test

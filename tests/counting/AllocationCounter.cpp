/*
 * Counts heap allocations for the executables that link it, through one flag and one total shared
 * by the whole process. Each allocation on any thread passes through noteAllocation, reached from
 * the sanitizer's malloc hook or from the replaced C functions, which then forward to glibc's own
 * entry points. Since the state is global, counters must not overlap: a second one resets the
 * total, and the first to be destroyed stops counting for both.
 */
#include "AllocationCounter.h"

#include <atomic>
#include <cstddef>

#include "platform/Sanitizers.h"

#if defined(VX_ASAN) || defined(VX_TSAN)
#define VX_SANITIZED 1
#endif

namespace {
std::atomic<bool> counting{false};
std::atomic<int64_t> allocations{0};

// Runs inside malloc, so it must not allocate itself, or it would recurse.
void noteAllocation() {
    if (counting.load(std::memory_order_relaxed)) {
        allocations.fetch_add(1, std::memory_order_relaxed);
    }
}
}  // namespace

#ifdef VX_SANITIZED
// Declared here: not every compiler installs the sanitizer headers.
extern "C" int __sanitizer_install_malloc_and_free_hooks(void (*mallocHook)(const volatile void*,
                                                                            size_t),
                                                         void (*freeHook)(const volatile void*));

namespace {
void onMalloc(const volatile void*, size_t) {
    noteAllocation();
}
void onFree(const volatile void*) {}
bool hooked = __sanitizer_install_malloc_and_free_hooks(onMalloc, onFree) != 0;
}  // namespace
#else
extern "C" {
void* __libc_malloc(size_t);
void* __libc_calloc(size_t, size_t);
void* __libc_realloc(void*, size_t);
void __libc_free(void*);

void* malloc(size_t n) {
    noteAllocation();
    return __libc_malloc(n);
}
void* calloc(size_t n, size_t size) {
    noteAllocation();
    return __libc_calloc(n, size);
}
void* realloc(void* p, size_t n) {
    noteAllocation();
    return __libc_realloc(p, n);
}
void free(void* p) {
    __libc_free(p);
}
}
#endif

namespace vx::test {

// The total is cleared before counting starts; the other way round, an allocation made in between
// would be lost.
AllocationCounter::AllocationCounter() {
    allocations.store(0);
    counting.store(true);
}

AllocationCounter::~AllocationCounter() {
    counting.store(false);
}

int64_t AllocationCounter::count() const {
    return allocations.load();
}

}  // namespace vx::test

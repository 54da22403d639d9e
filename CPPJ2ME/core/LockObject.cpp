#include "LockObject.h"

#include <new>

#include "java/lang/Monitor.h"
#include "platform/Sanitizers.h"

#if defined(VX_ASAN)
#include <sanitizer/asan_interface.h>
#define VX_GUARD_POISON(p) ASAN_POISON_MEMORY_REGION((p), sizeof(LockObject))
#define VX_GUARD_UNPOISON(p) ASAN_UNPOISON_MEMORY_REGION((p), sizeof(LockObject))
#else
#define VX_GUARD_POISON(p) static_cast<void>(p)
#define VX_GUARD_UNPOISON(p) static_cast<void>(p)
#endif

namespace {

// The storage of destroyed guards kept by one thread. Trivially destructible
// and constant-initialised, so it is reached without a guard check and stays
// usable while other thread_local objects are destroyed at thread exit.
struct GuardCache {
    void* slots[LockObject::CACHED_PER_THREAD];
    int count;
    // The reaper is registered (it frees the slots when the thread ends).
    bool armed;
    // The reaper has run: storage goes straight back to the heap from now on.
    bool closed;
};

thread_local GuardCache cache{};

// Frees the thread's cached storage when the thread ends. Guards destroyed
// later in the thread's exit (by other thread_local objects) bypass the cache.
struct GuardCacheReaper {
    ~GuardCacheReaper() {
        cache.closed = true;
        while (cache.count > 0) {
            void* storage = cache.slots[--cache.count];
            VX_GUARD_UNPOISON(storage);
            ::operator delete(storage);
        }
    }
};

thread_local GuardCacheReaper reaper;

}  // namespace

LockObject::~LockObject() {
    if (lock != nullptr) {
        java::lang::Monitor::exit(lock.getSmart());
    }
}

void* LockObject::operator new(std::size_t size) {
    if (size == sizeof(LockObject) && cache.count > 0) {
        void* storage = cache.slots[--cache.count];
        VX_GUARD_UNPOISON(storage);
        return storage;
    }
    return ::operator new(size);
}

void LockObject::operator delete(void* storage, std::size_t size) noexcept {
    if (storage == nullptr) {
        return;
    }
    if (size != sizeof(LockObject) || cache.closed || cache.count == CACHED_PER_THREAD) {
        ::operator delete(storage);
        return;
    }
    if (!cache.armed) {
        // The first use of the reaper registers its destructor for this thread.
        static_cast<void>(&reaper);
        cache.armed = true;
    }
    // A cached guard reads as freed memory to the address sanitizer until reused.
    VX_GUARD_POISON(storage);
    cache.slots[cache.count++] = storage;
}

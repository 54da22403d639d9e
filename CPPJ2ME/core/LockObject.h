// LockObject: the guard of a synchronized block. Smart::startSync enters the
// monitor of an object and returns a new guard; the caller holds it in a
// JavaPtr for the extent of the block, and releasing that reference (at the end
// of the block or when an exception leaves it) leaves the monitor. The guard
// keeps a count on the locked object, so the object outlives every block that
// holds its monitor. Re-entry makes no guard: only the outermost block leaves.
//
// Guards are made and destroyed like any object, but their storage is recycled
// through a small per-thread cache instead of the heap: a block entry on a
// free monitor then pays no allocation. A guard destroyed on another thread
// than the one that made it goes to the destroying thread's cache; each
// thread's cache is freed when the thread ends.
#pragma once

#include <cstddef>

#include "JavaPtr.h"
#include "java/lang/Smart.h"

class LockObject : public virtual java::lang::Smart {
  public:
    LockObject() noexcept = default;
    LockObject(const LockObject&) = delete;
    LockObject& operator=(const LockObject&) = delete;
    // Leaves the monitor of lock (when set), then drops the count on it.
    ~LockObject() override;

    // Storage from the calling thread's cache, else from the heap.
    static void* operator new(std::size_t size);
    // Storage back to the calling thread's cache while it has room, else to
    // the heap.
    static void operator delete(void* storage, std::size_t size) noexcept;

    // The most guards' storage one thread keeps for reuse.
    static constexpr int CACHED_PER_THREAD = 8;

    // The Smart part of the locked object; null in a guard that holds nothing.
    JavaPtr<java::lang::Smart> lock;
};

// LockObject: the guard of a synchronized block. Smart::startSync enters the
// monitor of an object and returns a new guard; the caller holds it in a
// JavaPtr for the extent of the block, and releasing that reference (at the end
// of the block or when an exception leaves it) leaves the monitor. The guard
// keeps a count on the locked object, so the object outlives every block that
// holds its monitor. Re-entry makes no guard: only the outermost block leaves.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Smart.h"

class LockObject : public virtual java::lang::Smart {
  public:
    LockObject() noexcept = default;
    LockObject(const LockObject&) = delete;
    LockObject& operator=(const LockObject&) = delete;
    // Leaves the monitor of lock (when set), then drops the count on it.
    ~LockObject() override;

    // The Smart part of the locked object; null in a guard that holds nothing.
    JavaPtr<java::lang::Smart> lock;
};

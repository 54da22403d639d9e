// java::lang::Smart: the counted root of every object and interface. It owns
// the reference count (-9999 while the object is destroyed), the monitor words
// of synchronized blocks and the head of the weak-reference list. Counts are
// atomic: objects pass between the UI, service, game loop and audio threads.
// Every class reaches exactly one Smart part through its virtual base.
#pragma once

#include <atomic>
#include <cstdint>

#include "ClassId.h"

class LockObject;

namespace java::lang {

namespace ref {
class Reference;
}

class Smart {
  public:
    // The count of an object whose destructor is running.
    static constexpr int32_t DYING = -9999;

    Smart() noexcept = default;
    // A copy (an exception thrown by value) is a new object: fresh words.
    Smart(const Smart&) noexcept {}
    Smart& operator=(const Smart&) noexcept { return *this; }
    virtual ~Smart();

    VX_CLASS_ID("java.lang.Smart")
    // The object adjusted to the class or interface with that id, or null.
    virtual void* castAsTypeID(int32_t id);

    // Number of counted references (array slots, fields, locals) now held;
    // DYING during destruction.
    int32_t getRefCount() const { return refCount.load(std::memory_order_acquire); }

    // Enters the object's monitor at the start of a synchronized block: a new
    // guard whose destruction leaves the monitor (wrap it in a JavaPtr for the
    // extent of the block), or null when the calling thread already owns it.
    LockObject* startSync();

    // The monitor words, packed into one word so that every step of the
    // protocol (taking, drawing a ticket, leaving, handing over) is a single
    // atomic operation (java/lang/Monitor.h):
    //   bits 63..32  lockOwner   identity of the owning OS thread; 0 free,
    //                            HANDING_OVER while passed to the next ticket
    //   bits 31..16  nowServing  the ticket now admitted (wrapping)
    //   bits 15..0   nextTicket  the last ticket drawn (wrapping)
    // The whole word is 0 when the monitor is free. Tickets compare only for
    // equality, so they may wrap; up to 65535 threads can queue at once.
    static constexpr uint32_t HANDING_OVER = 0xffffffffu;
    uint32_t lockOwner() const { return static_cast<uint32_t>(monitorWord.load() >> 32); }
    uint16_t nowServing() const { return static_cast<uint16_t>(monitorWord.load() >> 16); }
    uint16_t nextTicket() const { return static_cast<uint16_t>(monitorWord.load()); }

    std::atomic<int32_t> refCount{0};
    std::atomic<uint64_t> monitorWord{0};
    ref::Reference* weakRefs = nullptr;
};

namespace ref {
// Element type of the weak-reference list. Nothing in the system creates one,
// so every list stays empty; clearAll exists for the release step.
class Reference {
  public:
    virtual ~Reference() = default;
    virtual void clear() {}
    void clearAll();
    Reference* next = nullptr;
};
}  // namespace ref

}  // namespace java::lang

// Counting primitives: every JavaPtr operation is made of these.
// Stores smart into *slot (null when object is null) and counts it.
void m_RtypeSetAndAcquire(java::lang::Smart** slot, java::lang::Smart* smart, void* object);
// Takes the referent out of *slot and drops its count; the last one destroys it.
void m_RtypeRelease(java::lang::Smart** slot, bool);
// Null-safe castAsTypeID.
void* recastObj(java::lang::Smart* smart, int32_t id);

namespace vx::detail {

// Adds a count unless the object is being destroyed. Only the destroying
// thread can see DYING (nobody else holds a count then), so undoing the add
// there is safe, and the common path is a single atomic add.
inline void acquire(java::lang::Smart* smart) noexcept {
    if (smart != nullptr &&
        smart->refCount.fetch_add(1, std::memory_order_relaxed) == java::lang::Smart::DYING) {
        smart->refCount.fetch_sub(1, std::memory_order_relaxed);
    }
}

// Runs the destruction of an object whose count reached 0.
void destroy(java::lang::Smart* smart);

// Drops a count; the last one destroys the object. References dropped while the
// object is being destroyed leave the count at DYING.
inline void release(java::lang::Smart* smart) noexcept {
    if (smart == nullptr) {
        return;
    }
    int32_t before = smart->refCount.fetch_sub(1, std::memory_order_acq_rel);
    if (before == 1) {
        destroy(smart);
    } else if (before == java::lang::Smart::DYING) {
        smart->refCount.fetch_add(1, std::memory_order_relaxed);
    }
}

}  // namespace vx::detail

/*
 * Holds the out-of-line part of reference counting: dropping the last count leads to destroy,
 * which marks the object, clears its weak references and then deletes it.
 */
#include "java/lang/Smart.h"

namespace java::lang {

Smart::~Smart() = default;

void* Smart::castAsTypeID(int32_t id) {
    return id == getClassTypeID() ? this : nullptr;
}

void ref::Reference::clearAll() {
    for (Reference* r = this; r != nullptr; r = r->next) {
        r->clear();
    }
}

}  // namespace java::lang

namespace vx::detail {

void destroy(java::lang::Smart* smart) {
    // The mark must come before the destructor: references taken and dropped there then cancel out
    // around DYING instead of reaching 0 and deleting the object twice.
    smart->refCount.store(java::lang::Smart::DYING, std::memory_order_release);
    if (smart->weakRefs != nullptr) {
        smart->weakRefs->clearAll();
    }
    delete smart;
}

}  // namespace vx::detail

void m_RtypeSetAndAcquire(java::lang::Smart** slot, java::lang::Smart* smart, void* object) {
    if (object == nullptr) {
        *slot = nullptr;
        return;
    }
    *slot = smart;
    vx::detail::acquire(smart);
}

void m_RtypeRelease(java::lang::Smart** slot, bool) {
    java::lang::Smart* old = *slot;
    *slot = nullptr;
    // The slot is already null here, so code run by the destruction cannot reach the dying object
    // through it.
    vx::detail::release(old);
}

void* recastObj(java::lang::Smart* smart, int32_t id) {
    return smart == nullptr ? nullptr : smart->castAsTypeID(id);
}

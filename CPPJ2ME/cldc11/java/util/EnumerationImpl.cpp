/*
 * Hands out the elements of an object array in index order, for one pass. position only moves
 * forward, and both methods test it against the array's length, so a null array acts as an empty
 * one.
 */
#include "java/util/EnumerationImpl.h"

#include "java/util/NoSuchElementException.h"

namespace java::util {

static_assert(static_cast<uint32_t>(Enumeration::getClassTypeID()) == 0xf482e887u);
static_assert(static_cast<uint32_t>(EnumerationImpl::getClassTypeID()) == 0xb0602347u);

EnumerationImpl::EnumerationImpl(const JavaPtr<ObjectArray>& array) : snapshot(array) {
    Object::VELMinvokeconstructor();
}

EnumerationImpl::~EnumerationImpl() = default;

void* EnumerationImpl::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == Enumeration::getClassTypeID()) {
        // The cast must come before the conversion to void*, since the Enumeration part may lie at
        // another address than the object.
        return static_cast<Enumeration*>(this);
    }
    return Object::castAsTypeID(id);
}

bool EnumerationImpl::hasMoreElements() {
    return snapshot != nullptr && position < snapshot->length;
}

JavaPtr<java::lang::Object> EnumerationImpl::nextElement() {
    if (!hasMoreElements()) {
        throw NoSuchElementException();
    }
    return (*snapshot)[position++];
}

}  // namespace java::util

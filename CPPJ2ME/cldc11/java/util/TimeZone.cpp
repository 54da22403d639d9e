/*
 * Supplies the default zone as a new TimeZoneImpl, whose constructor stores the name that getID
 * returns; offsets are left to the concrete class.
 */
#include "java/util/TimeZone.h"

#include "java/lang/String.h"
#include "java/util/TimeZoneImpl.h"

namespace java::util {

static_assert(static_cast<uint32_t>(TimeZone::getClassTypeID()) == 0x5b7f85d9u);

TimeZone::~TimeZone() = default;

JavaPtr<TimeZone> TimeZone::getDefault() {
    return JavaPtr<TimeZoneImpl>(
        new TimeZoneImpl(JavaPtr<java::lang::String>(new java::lang::String("GMT"))));
}

JavaPtr<java::lang::String> TimeZone::getID() {
    return id;
}

}  // namespace java::util

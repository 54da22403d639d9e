/*
 * Implements a zone with no offset: the constructor runs Object's construction step, then stores
 * the name in the inherited id, and the queries answer constants whatever their arguments.
 */
#include "java/util/TimeZoneImpl.h"

#include "java/lang/String.h"

namespace java::util {

static_assert(static_cast<uint32_t>(TimeZoneImpl::getClassTypeID()) == 0xe249c799u);

TimeZoneImpl::TimeZoneImpl(const JavaPtr<java::lang::String>& zoneId) {
    Object::VELMinvokeconstructor();
    id = zoneId;
}

TimeZoneImpl::~TimeZoneImpl() = default;

int32_t TimeZoneImpl::getOffset(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t) {
    return 0;
}

int32_t TimeZoneImpl::getRawOffset() {
    return 0;
}

bool TimeZoneImpl::useDaylightTime() {
    return false;
}

}  // namespace java::util

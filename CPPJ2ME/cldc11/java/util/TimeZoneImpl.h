// java::util::TimeZoneImpl: the fixed zone: every offset 0, no daylight time.
#pragma once

#include "JavaPtr.h"
#include "java/util/TimeZone.h"

namespace java::util {

class TimeZoneImpl : public TimeZone {
  public:
    // Complete construction at once, named id.
    explicit TimeZoneImpl(const JavaPtr<java::lang::String>& id);
    ~TimeZoneImpl() override;

    VX_CLASS(TimeZoneImpl, TimeZone, "java.util.TimeZoneImpl")

    int32_t getOffset(int32_t era, int32_t year, int32_t month, int32_t day, int32_t dayOfWeek,
                      int32_t millis) override;
    int32_t getRawOffset() override;
    bool useDaylightTime() override;
};

}  // namespace java::util

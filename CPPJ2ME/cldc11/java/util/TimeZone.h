// java::util::TimeZone: a named time zone. The runtime's only zone is the
// fixed "GMT" of TimeZoneImpl (every offset 0, no daylight time);
// getDefault makes a new one on every call.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace java::util {

class TimeZone : public java::lang::Object {
  public:
    TimeZone() noexcept = default;
    ~TimeZone() override;

    VX_CLASS(TimeZone, Object, "java.util.TimeZone")

    // A new "GMT" zone.
    static JavaPtr<TimeZone> getDefault();

    virtual JavaPtr<java::lang::String> getID();
    // Offset from UTC at the given local date and time, in milliseconds.
    virtual int32_t getOffset(int32_t era, int32_t year, int32_t month, int32_t day,
                              int32_t dayOfWeek, int32_t millis) = 0;
    // Offset from UTC without daylight time, in milliseconds.
    virtual int32_t getRawOffset() = 0;
    virtual bool useDaylightTime() = 0;

    JavaPtr<java::lang::String> id;
};

}  // namespace java::util

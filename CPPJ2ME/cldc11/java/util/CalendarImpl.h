// java::util::CalendarImpl: the runtime's calendar: the proleptic Gregorian
// calendar in closed form (days from and to a civil date), so any 64-bit
// time and any int field values compute in constant time. Times before 1970
// count backwards with floor division, keeping every computed field in its
// range; a month outside 0 to 11 carries into the year; the milliseconds of
// a built time wrap at 64 bits. A built time always has 0 milliseconds
// (field 14 does not enter it).
#pragma once

#include "JavaPtr.h"
#include "java/util/Calendar.h"

namespace java::util {

class CalendarImpl : public Calendar {
  public:
    // Complete construction at once: fields zero and unmarked, the current
    // time, the default zone.
    CalendarImpl();
    ~CalendarImpl() override;

    VX_CLASS(CalendarImpl, Calendar, "java.util.CalendarImpl")

    void computeFields() override;
    void computeTime() override;
};

}  // namespace java::util

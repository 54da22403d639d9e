// java::util::Calendar: splits a time in milliseconds into numbered calendar
// fields (the proleptic Gregorian calendar, counted from 1 January 1970 in
// both directions) and builds a time back from them. Fields are computed
// lazily: setTimeInMillis marks them stale, set marks the time stale, and
// get / getTimeInMillis recompute what is stale through the virtual slots
// computeFields and computeTime. The time carries the zone's raw offset
// (always 0 with the runtime's GMT zone). No lock: users that share a
// calendar guard it.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::util {

class Date;
class TimeZone;

class Calendar : public java::lang::Object {
  public:
    // Field numbers; slots 0, 3, 4, 6 and 8 are only stored and read back.
    static constexpr int32_t YEAR = 1;
    static constexpr int32_t MONTH = 2;         // 0 (January) to 11
    static constexpr int32_t DAY_OF_MONTH = 5;  // 1 to 31
    static constexpr int32_t DAY_OF_WEEK = 7;   // 1 (Sunday) to 7
    static constexpr int32_t AM_PM = 9;
    static constexpr int32_t HOUR = 10;         // 0 to 11
    static constexpr int32_t HOUR_OF_DAY = 11;  // 0 to 23
    static constexpr int32_t MINUTE = 12;
    static constexpr int32_t SECOND = 13;
    static constexpr int32_t MILLISECOND = 14;
    static constexpr int32_t FIELD_COUNT = 15;
    // The two values of AM_PM.
    static constexpr int32_t AM = 0;
    static constexpr int32_t PM = 1;

    Calendar() noexcept = default;
    ~Calendar() override;

    VX_CLASS(Calendar, Object, "java.util.Calendar")

    // A calendar at the current time in the default zone, fields computed.
    static JavaPtr<Calendar> getInstance();

    // The same instant; false for anything that is not a Calendar.
    bool equals(const JavaPtr<java::lang::Object>& other) override;

    virtual bool after(const JavaPtr<java::lang::Object>& other);
    virtual bool before(const JavaPtr<java::lang::Object>& other);
    // ArrayIndexOutOfBoundsException for a field outside 0 to 14.
    virtual int32_t get(int32_t field);
    virtual JavaPtr<Date> getTime();
    virtual int64_t getTimeInMillis();
    virtual JavaPtr<TimeZone> getTimeZone();
    // AM_PM and DAY_OF_WEEK are derived and ignored here; HOUR and
    // HOUR_OF_DAY keep each other and AM_PM in step. Out-of-range values add
    // up when the time is built (day 32 of January is 1 February).
    // ArrayIndexOutOfBoundsException for a field outside 0 to 14.
    virtual void set(int32_t field, int32_t value);
    virtual void setTime(const JavaPtr<Date>& date);
    virtual void setTimeInMillis(int64_t ms);
    virtual void setTimeZone(const JavaPtr<TimeZone>& zone);
    // Fields from time (computing time first when it is stale).
    virtual void computeFields() = 0;
    // Time from the fields.
    virtual void computeTime() = 0;

    JavaPtr<JArray<int32_t>> fieldValues;
    JavaPtr<JArray<bool>> fieldSet;
    int64_t time = 0;  // milliseconds since 1970 UTC plus the zone's raw offset
    JavaPtr<TimeZone> zone;
    bool fieldsStale = false;
    bool fieldsChanged = false;
    bool timeStale = false;

  protected:
    // Field storage with the index checked.
    int32_t& field(int32_t index);
    void markSet(int32_t index);
    int64_t rawOffset();
};

}  // namespace java::util

/*
 * Converts between milliseconds and calendar fields with integer arithmetic alone, without loops
 * over years or months. computeFields peels off milliseconds, seconds, minutes and hours until
 * whole days remain, then civilFromDays turns those into a date. computeTime goes the other way
 * through daysFromCivil and adds the smaller units. Both work on the zone-shifted time held in
 * Calendar and clear the flags they settle.
 */
#include "java/util/CalendarImpl.h"

#include "java/lang/System.h"

#include "java/util/TimeZone.h"

namespace java::util {

static_assert(static_cast<uint32_t>(CalendarImpl::getClassTypeID()) == 0x8649ec3eu);

namespace {

constexpr int64_t MS_PER_SECOND = 1000;
constexpr int64_t MS_PER_MINUTE = 60 * MS_PER_SECOND;
constexpr int64_t MS_PER_HOUR = 60 * MS_PER_MINUTE;
constexpr int64_t MS_PER_DAY = 24 * MS_PER_HOUR;
constexpr int64_t DAYS_PER_ERA = 146097;  // 400 Gregorian years
// Days from 0000-03-01 to 1970-01-01.
constexpr int64_t EPOCH_SHIFT = 719468;

// C++ division rounds towards zero, so a quotient with a remainder and operands of unlike sign is
// lowered by one: -1 / 1000 gives -1, not 0.
int64_t floorDiv(int64_t a, int64_t b) {
    int64_t q = a / b;
    return (a % b != 0 && ((a < 0) != (b < 0))) ? q - 1 : q;
}

// For a positive b the result lies in 0 to b - 1: floorMod(-1, 1000) is 999.
int64_t floorMod(int64_t a, int64_t b) {
    return a - floorDiv(a, b) * b;
}

struct CivilDate {
    int64_t year;
    int32_t month;  // 0 to 11
    int32_t day;    // 1 to 31
};

// Days since 1970-01-01 of the first day of month (0 to 11) of year. Years
// are counted from March so that the leap day ends each counted year.
int64_t daysFromCivil(int64_t year, int32_t month) {
    int64_t y = month < 2 ? year - 1 : year;
    int64_t era = floorDiv(y, 400);
    int64_t yearOfEra = y - era * 400;                            // 0 to 399
    int64_t monthFromMarch = month < 2 ? month + 10 : month - 2;  // 0 to 11
    // Gives the days before the month in a year starting in March: April (1) gives 155 / 5 = 31.
    int64_t dayOfYear = (153 * monthFromMarch + 2) / 5;           // 0 to 365
    int64_t dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // January 1970 counts as year 1969, month 10: era 4, year of era 369, day of year 306, day of
    // era 135080. Then 4 * 146097 + 135080 - 719468 = 0.
    return era * DAYS_PER_ERA + dayOfEra - EPOCH_SHIFT;
}

CivilDate civilFromDays(int64_t days) {
    int64_t z = days + EPOCH_SHIFT;
    int64_t era = floorDiv(z, DAYS_PER_ERA);
    int64_t dayOfEra = z - era * DAYS_PER_ERA;  // 0 to 146096
    // The leap days are taken out before dividing by 365, so the last day of a leap year stays in
    // its year. For day 146096 this is (146096 - 100 + 4 - 1) / 365 = 399, not 400.
    int64_t yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    // Inverts the month formula in daysFromCivil: day 305 gives 9 (December) and day 306 gives 10
    // (January).
    int64_t monthFromMarch = (5 * dayOfYear + 2) / 153;
    int32_t day = static_cast<int32_t>(dayOfYear - (153 * monthFromMarch + 2) / 5 + 1);
    int32_t month =
        static_cast<int32_t>(monthFromMarch < 10 ? monthFromMarch + 2 : monthFromMarch - 10);
    int64_t year = yearOfEra + era * 400 + (month < 2 ? 1 : 0);
    return CivilDate{year, month, day};
}

}  // namespace

CalendarImpl::CalendarImpl() {
    Object::VELMinvokeconstructor();
    // The arrays must exist before computeFields runs, as it writes through both without a null
    // check. setTimeInMillis only marks the fields stale, so they stay zero until then.
    fieldSet = JavaPtr<JArray<bool>>(new JArray<bool>(FIELD_COUNT));
    fieldValues = JavaPtr<JArray<int32_t>>(new JArray<int32_t>(FIELD_COUNT));
    setTimeInMillis(java::lang::System::currentTimeMillis());
    setTimeZone(TimeZone::getDefault());
}

CalendarImpl::~CalendarImpl() = default;

void CalendarImpl::computeFields() {
    if (timeStale) {
        computeTime();
    }
    int64_t t = time;
    JArray<int32_t>& f = *fieldValues;
    f[MILLISECOND] = static_cast<int32_t>(floorMod(t, 1000));
    // Floor division carries the borrow upwards: time -1 leaves 999 ms, 59 s, 59 min, 23 h and day
    // -1, which is 31 December 1969.
    t = floorDiv(t, 1000);
    f[SECOND] = static_cast<int32_t>(floorMod(t, 60));
    t = floorDiv(t, 60);
    f[MINUTE] = static_cast<int32_t>(floorMod(t, 60));
    t = floorDiv(t, 60);
    f[HOUR_OF_DAY] = static_cast<int32_t>(floorMod(t, 24));
    f[HOUR] = f[HOUR_OF_DAY] % 12;
    f[AM_PM] = f[HOUR_OF_DAY] < 12 ? AM : PM;
    int64_t days = floorDiv(t, 24);
    // Day 0, 1 January 1970, is a Thursday (5).
    f[DAY_OF_WEEK] = static_cast<int32_t>(floorMod(days + 4, 7) + 1);
    CivilDate date = civilFromDays(days);
    // Any 64-bit time lies within about 300 million years of 1970.
    f[YEAR] = static_cast<int32_t>(date.year);
    f[MONTH] = date.month;
    f[DAY_OF_MONTH] = date.day;
    for (int32_t index : {YEAR, MONTH, DAY_OF_MONTH, DAY_OF_WEEK, AM_PM, HOUR, HOUR_OF_DAY, MINUTE,
                          SECOND, MILLISECOND}) {
        markSet(index);
    }
    fieldsChanged = false;
    fieldsStale = false;
}

void CalendarImpl::computeTime() {
    JArray<int32_t>& f = *fieldValues;
    int64_t month = f[MONTH];
    // Month 12 of 1999 becomes January 2000, and month -1 becomes December of the year before.
    int64_t year = static_cast<int64_t>(f[YEAR]) + floorDiv(month, 12);
    int64_t days = daysFromCivil(year, static_cast<int32_t>(floorMod(month, 12)));
    // Sums of 64-bit products, wrapping as 64-bit arithmetic does.
    uint64_t t = static_cast<uint64_t>(days) * MS_PER_DAY;
    // The day counts as an offset from the first of the month, so any value works: day 32 adds 31
    // days and day 0 steps back one.
    t += static_cast<uint64_t>(static_cast<int64_t>(f[DAY_OF_MONTH]) - 1) * MS_PER_DAY;
    t += static_cast<uint64_t>(static_cast<int64_t>(f[HOUR_OF_DAY])) * MS_PER_HOUR;
    t += static_cast<uint64_t>(static_cast<int64_t>(f[MINUTE])) * MS_PER_MINUTE;
    t += static_cast<uint64_t>(static_cast<int64_t>(f[SECOND])) * MS_PER_SECOND;
    time = static_cast<int64_t>(t);
    timeStale = false;
}

}  // namespace java::util

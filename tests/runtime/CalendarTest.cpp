// Dates, calendars and zones: fields of known and random instants checked
// against a days-from-civil count written independently here, times built
// from out-of-range fields (no walk, no hang), set's hour rules, and the
// text of a date.
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>

#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/String.h"
#include "java/util/Calendar.h"
#include "java/util/CalendarImpl.h"
#include "java/util/Date.h"
#include "java/util/TimeZone.h"

namespace {

using java::util::Calendar;
using java::util::Date;
using java::util::TimeZone;

// Leap days in years 1 to y of the proleptic Gregorian calendar (floored, so
// it also counts backwards for y <= 0).
int64_t leapDaysThrough(int64_t y) {
    // C++ division truncates toward zero, so one is taken off when a negative dividend leaves a
    // remainder: fdiv(-1, 4) is -1, not 0. This holds for positive divisors, the only ones used
    // here.
    auto fdiv = [](int64_t a, int64_t b) { return a / b - ((a % b != 0) && (a < 0)); };
    return fdiv(y, 4) - fdiv(y, 100) + fdiv(y, 400);
}

bool isLeap(int64_t y) {
    // The tests only ask whether a remainder is zero, so they also hold for negative years, where
    // % can give a negative result.
    return (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
}

// Days from 1970-01-01 to the given date, month 0 to 11, day 1 to 31.
int64_t referenceDays(int64_t year, int month, int day) {
    // Days before each month in a common year; the leap day is added separately.
    static const int before[] = {0, 31, 59, 90, 120, 151, 181, 212, 243, 273, 304, 334};
    // Leap days are counted through the year before, since the year's own is not yet reached on 1
    // January. For 2000: 365 x 30 = 10950, plus 484 - 477 = 7, gives day 10957.
    int64_t days = 365 * (year - 1970) + leapDaysThrough(year - 1) - leapDaysThrough(1969);
    // The leap day counts from March on, so month must be above 1. The table is indexed directly,
    // so month has to be 0 to 11 already.
    days += before[month] + (month > 1 && isLeap(year) ? 1 : 0);
    return days + day - 1;
}

// Milliseconds of that instant, wrapping at 64 bits.
int64_t referenceMillis(int64_t year, int month, int day, int hour, int minute, int second) {
    // The product is taken unsigned because signed overflow is undefined. Years near INT32_MAX go
    // far past 64 bits of milliseconds, and the expected value must wrap instead.
    uint64_t t = static_cast<uint64_t>(referenceDays(year, month, day)) * 86400000u;
    t += static_cast<uint64_t>(hour * 3600000LL + minute * 60000LL + second * 1000LL);
    return static_cast<int64_t>(t);
}

// The time is set explicitly, so nothing depends on the moment getInstance is called.
JavaPtr<Calendar> calendarAt(int64_t ms) {
    JavaPtr<Calendar> c = Calendar::getInstance();
    c->setTimeInMillis(ms);
    return c;
}

// Months count from 0 and weekdays from 1, Sunday, to 7, Saturday. The year is 64 bits wide to
// match the reference functions.
struct Fields {
    int64_t year;
    int month, day, hour, minute, second, weekday;
};

void expectFields(Calendar& c, const Fields& f) {
    EXPECT_EQ(c.get(Calendar::YEAR), f.year);
    EXPECT_EQ(c.get(Calendar::MONTH), f.month);
    EXPECT_EQ(c.get(Calendar::DAY_OF_MONTH), f.day);
    EXPECT_EQ(c.get(Calendar::HOUR_OF_DAY), f.hour);
    EXPECT_EQ(c.get(Calendar::MINUTE), f.minute);
    EXPECT_EQ(c.get(Calendar::SECOND), f.second);
    EXPECT_EQ(c.get(Calendar::DAY_OF_WEEK), f.weekday);
    // The 12-hour field runs from 0 to 11, so noon and midnight both read 0 and only AM_PM tells
    // them apart. Hour 15 reads 3, PM.
    EXPECT_EQ(c.get(Calendar::HOUR), f.hour % 12);
    EXPECT_EQ(c.get(Calendar::AM_PM), f.hour < 12 ? Calendar::AM : Calendar::PM);
}

TEST(Calendar, KnownInstantsGiveTheirFields) {
    const Fields cases[] = {
        {1970, 0, 1, 0, 0, 0, 5},     // a Thursday
        {2000, 1, 29, 0, 0, 0, 3},    // leap day of a year divisible by 400, a Tuesday
        {2100, 2, 1, 0, 0, 0, 2},     // 2100 is no leap year: 1 March, a Monday
        {2009, 10, 11, 15, 4, 5, 4},  // a Wednesday afternoon
        {1969, 11, 31, 23, 59, 59, 4}, {1900, 0, 1, 0, 0, 0, 2},
    };
    for (const Fields& f : cases) {
        SCOPED_TRACE(std::to_string(f.year) + "-" + std::to_string(f.month + 1));
        int64_t ms = referenceMillis(f.year, f.month, f.day, f.hour, f.minute, f.second);
        auto c = calendarAt(ms);
        expectFields(*c, f);
    }
    // One millisecond before the epoch must round down into 1969 with 999 milliseconds, not give
    // -1 within 1970.
    auto lastMilli = calendarAt(-1);
    EXPECT_EQ(lastMilli->get(Calendar::MILLISECOND), 999);
    EXPECT_EQ(lastMilli->get(Calendar::YEAR), 1969);
}

TEST(Calendar, RandomInstantsAgreeWithTheReferenceBothWays) {
    // The fixed seed gives the same instants on each run with a given library, so a failure can be
    // repeated.
    std::mt19937_64 random(20240607);
    for (int i = 0; i < 2000; ++i) {
        Fields f{};
        f.year = std::uniform_int_distribution<int>(1900, 9999)(random);
        f.month = std::uniform_int_distribution<int>(0, 11)(random);
        static const int lengths[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
        // The day is drawn from the real length of the month, so the date exists and its fields
        // must come back unchanged.
        int length = lengths[f.month] + (f.month == 1 && isLeap(f.year) ? 1 : 0);
        f.day = std::uniform_int_distribution<int>(1, length)(random);
        f.hour = std::uniform_int_distribution<int>(0, 23)(random);
        f.minute = std::uniform_int_distribution<int>(0, 59)(random);
        f.second = std::uniform_int_distribution<int>(0, 59)(random);
        int64_t days = referenceDays(f.year, f.month, f.day);
        // Day 0 is a Thursday: (0 + 4) % 7 + 1 = 5. Adding 7 and reducing again mends negative
        // remainders before 1970: day -5 gives -1, then 6, then 7, a Saturday.
        f.weekday = static_cast<int>(((days + 4) % 7 + 7) % 7 + 1);
        int64_t ms = referenceMillis(f.year, f.month, f.day, f.hour, f.minute, f.second);

        auto c = calendarAt(ms + 123);
        SCOPED_TRACE(ms);
        expectFields(*c, f);
        EXPECT_EQ(c->get(Calendar::MILLISECOND), 123);

        // The way back: starting from 1 January 1970, year and month are set while the day is
        // still 1, so no date on the way falls outside its month. The milliseconds are 0, so the
        // result must equal ms without the 123.
        auto built = calendarAt(0);
        built->set(Calendar::YEAR, static_cast<int32_t>(f.year));
        built->set(Calendar::MONTH, f.month);
        built->set(Calendar::DAY_OF_MONTH, f.day);
        built->set(Calendar::HOUR_OF_DAY, f.hour);
        built->set(Calendar::MINUTE, f.minute);
        built->set(Calendar::SECOND, f.second);
        ASSERT_EQ(built->getTimeInMillis(), ms);
    }
}

TEST(Calendar, TimesFromAnyYearOrMonthFinishAndMatchTheReference) {
    // The first pair is what the calendar is given; the second is the same month brought into 0 to
    // 11, since the reference cannot take others.
    struct Case {
        int32_t year, month;
        int64_t referenceYear;
        int referenceMonth;
    };
    // Months outside the range carry into the year, downwards too: 2000 x 12 - 25 = 23975 = 1997 x
    // 12 + 11, December 1997. INT32_MAX months are 178956970 years and 7 months.
    const Case cases[] = {
        {1969, 0, 1969, 0},
        {0, 0, 0, 0},
        {-5, 6, -5, 6},
        {INT32_MAX, 11, INT32_MAX, 11},
        {INT32_MIN, 0, INT32_MIN, 0},
        {2000, -1, 1999, 11},
        {2000, 12, 2001, 0},
        {2000, -25, 1997, 11},
        {1970, INT32_MAX, 1970 + INT32_MAX / 12, INT32_MAX % 12},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.year) + "/" + std::to_string(c.month));
        auto cal = calendarAt(0);
        cal->set(Calendar::YEAR, c.year);
        cal->set(Calendar::MONTH, c.month);
        cal->set(Calendar::DAY_OF_MONTH, 2);
        cal->set(Calendar::HOUR_OF_DAY, 3);
        int64_t expected = referenceMillis(c.referenceYear, c.referenceMonth, 2, 3, 0, 0);
        EXPECT_EQ(cal->getTimeInMillis(), expected);
    }
}

TEST(Calendar, ExtremeTimesKeepFieldsInRangeAndBuildBack) {
    // -86400001 lies one millisecond before 31 December 1969, so it falls on the last millisecond
    // of the 30th.
    for (int64_t ms : {INT64_MIN, INT64_MIN + 999, int64_t{-86400001}, INT64_MAX}) {
        SCOPED_TRACE(ms);
        auto c = calendarAt(ms);
        EXPECT_GE(c->get(Calendar::MONTH), 0);
        EXPECT_LE(c->get(Calendar::MONTH), 11);
        EXPECT_GE(c->get(Calendar::DAY_OF_MONTH), 1);
        EXPECT_GE(c->get(Calendar::HOUR_OF_DAY), 0);
        EXPECT_GE(c->get(Calendar::DAY_OF_WEEK), 1);
        EXPECT_GE(c->get(Calendar::MILLISECOND), 0);
        // This must be read before the set below, which drops the milliseconds from the calendar.
        int32_t millis = c->get(Calendar::MILLISECOND);
        // Giving YEAR its own value changes no field but makes the time be rebuilt from the
        // fields. The result is the start of the same second. INT64_MIN has 192 milliseconds in
        // its second, so there the expected value wraps to INT64_MAX - 191.
        c->set(Calendar::YEAR, c->get(Calendar::YEAR));
        // The second of INT64_MIN starts below it: that time wraps, as 64-bit sums do.
        EXPECT_EQ(c->getTimeInMillis(),
                  static_cast<int64_t>(static_cast<uint64_t>(ms) - static_cast<uint64_t>(millis)));
    }
}

TEST(Calendar, SetFollowsTheHourRules) {
    auto tenAm = calendarAt(referenceMillis(2009, 10, 11, 10, 0, 0));
    // An HOUR of 12 is taken as it stands rather than as 0: in the morning it gives noon, and in
    // the afternoon, below, hour 0.
    tenAm->set(Calendar::HOUR, 12);
    EXPECT_EQ(tenAm->get(Calendar::HOUR_OF_DAY), 12);

    auto threePm = calendarAt(referenceMillis(2009, 10, 11, 15, 0, 0));
    threePm->set(Calendar::HOUR, 12);
    EXPECT_EQ(threePm->get(Calendar::HOUR_OF_DAY), 0);

    auto c = calendarAt(referenceMillis(2009, 10, 11, 8, 0, 0));
    // Setting the 24-hour field carries over to the other two: 15 becomes 3 and PM.
    c->set(Calendar::HOUR_OF_DAY, 15);
    EXPECT_EQ(c->get(Calendar::AM_PM), Calendar::PM);
    EXPECT_EQ(c->get(Calendar::HOUR), 3);

    int64_t before = c->getTimeInMillis();
    // Setting the weekday or AM_PM has no effect: neither the date moves to a Sunday nor 15
    // o'clock to 3.
    c->set(Calendar::DAY_OF_WEEK, 1);
    c->set(Calendar::AM_PM, Calendar::AM);
    EXPECT_EQ(c->getTimeInMillis(), before);
    EXPECT_EQ(c->get(Calendar::HOUR_OF_DAY), 15);
}

TEST(Calendar, OutOfRangeDaysAddUpAndMillisecondsDrop) {
    auto c = calendarAt(referenceMillis(2009, 0, 10, 0, 0, 0) + 456);
    // Counted from 1 January, day 32 is 1 February. Any such set also loses the 456 milliseconds
    // the calendar started with.
    c->set(Calendar::DAY_OF_MONTH, 32);
    EXPECT_EQ(c->get(Calendar::MONTH), 1);
    EXPECT_EQ(c->get(Calendar::DAY_OF_MONTH), 1);
    EXPECT_EQ(c->getTimeInMillis() % 1000, 0);
    // Even a millisecond set directly does not survive into the time.
    c->set(Calendar::MILLISECOND, 789);
    EXPECT_EQ(c->getTimeInMillis() % 1000, 0);
    // Second -1 of 1 February, midnight, borrows through minute, hour, day and month, ending at
    // 23:59:59 on 31 January.
    c->set(Calendar::SECOND, -1);
    EXPECT_EQ(c->get(Calendar::DAY_OF_MONTH), 31);
    EXPECT_EQ(c->get(Calendar::SECOND), 59);
    // Field numbers are checked at both ends, in set as well as in get.
    EXPECT_THROW(c->set(15, 1), java::lang::ArrayIndexOutOfBoundsException);
    EXPECT_THROW(c->get(-1), java::lang::ArrayIndexOutOfBoundsException);
}

TEST(Calendar, ComparesInstantsAndNothingElse) {
    auto early = calendarAt(1000), late = calendarAt(2000), same = calendarAt(1000);
    EXPECT_TRUE(early->before(late));
    EXPECT_TRUE(late->after(early));
    EXPECT_TRUE(early->equals(same));
    EXPECT_FALSE(early->equals(late));
    // The date holds the same instant as early, so the failed equality below comes from the type
    // and not from the time.
    JavaPtr<Date> date = jnew<Date>(int64_t{1000});
    EXPECT_FALSE(early->before(date));
    EXPECT_FALSE(early->equals(date)) << "a date is not a calendar";
    EXPECT_FALSE(date->equals(early));
    late->setTime(date);
    EXPECT_EQ(late->getTime()->getTime(), 1000);
}

TEST(Date, EqualityHashAndText) {
    auto a = jnew<Date>(int64_t{(1LL << 32) + 5});
    // The hash is the low 32 bits alone; mixing in the high word, which is 1, by exclusive or
    // would give 4. Equality still compares all 64 bits, so the date at 5 shares this hash but is
    // not equal.
    EXPECT_EQ(a->hashCode(), 5);
    EXPECT_TRUE(a->equals(jnew<Date>(int64_t{(1LL << 32) + 5})));
    EXPECT_FALSE(a->equals(jnew<Date>(int64_t{5})));
    EXPECT_FALSE(a->equals(nullptr));

    EXPECT_EQ(std::string(jnew<Date>(int64_t{0})->toString()->val()),
              "Thu Jan 01 00:00:00 GMT 1970");
    // Month 10 prints as Nov, and single-digit minutes and seconds are padded to two places.
    EXPECT_EQ(std::string(jnew<Date>(referenceMillis(2009, 10, 11, 15, 4, 5))->toString()->val()),
              "Wed Nov 11 15:04:05 GMT 2009");
    EXPECT_EQ(std::string(jnew<Date>(int64_t{-1})->toString()->val()),
              "Wed Dec 31 23:59:59 GMT 1969");
}

TEST(TimeZone, DefaultIsANewFixedGMTEachTime) {
    JavaPtr<TimeZone> a = TimeZone::getDefault(), b = TimeZone::getDefault();
    // Two calls must give two objects, though they describe the same zone.
    EXPECT_NE(a, b);
    for (const JavaPtr<TimeZone>& z : {a, b}) {
        EXPECT_EQ(std::string(z->getID()->val()), "GMT");
        EXPECT_EQ(z->getRawOffset(), 0);
        // The offset stays 0 when a date is given, as there is no daylight time to add.
        EXPECT_EQ(z->getOffset(1, 2009, 10, 11, 4, 0), 0);
        EXPECT_FALSE(z->useDaylightTime());
    }
    // Calendars don't share a zone object either; each one made here has its own.
    EXPECT_NE(Calendar::getInstance()->getTimeZone(), Calendar::getInstance()->getTimeZone());
}

}  // namespace

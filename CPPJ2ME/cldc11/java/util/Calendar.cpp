/*
 * Keeps one instant in two forms, a millisecond count and an array of fields, and tracks which
 * form is newer. fieldsStale means the time is newer, timeStale means the fields are newer, and
 * fieldsChanged means edited fields have not been brought back into range yet. Reads settle these
 * flags through the subclass's computeFields and computeTime, so code that writes either form
 * directly must set the matching flags.
 */
#include "java/util/Calendar.h"

#include "java/lang/ArrayIndexOutOfBoundsException.h"
#include "java/lang/NullPointerException.h"
#include "java/util/CalendarImpl.h"
#include "java/util/Date.h"
#include "java/util/TimeZone.h"

namespace java::util {

static_assert(static_cast<uint32_t>(Calendar::getClassTypeID()) == 0xccadc4feu);

Calendar::~Calendar() = default;

JavaPtr<Calendar> Calendar::getInstance() {
    JavaPtr<CalendarImpl> calendar(new CalendarImpl());
    calendar->computeFields();
    return calendar;
}

int32_t& Calendar::field(int32_t index) {
    if (index < 0 || index >= FIELD_COUNT) {
        throw java::lang::ArrayIndexOutOfBoundsException();
    }
    return (*fieldValues)[index];
}

void Calendar::markSet(int32_t index) {
    (*fieldSet)[index] = true;
}

int64_t Calendar::rawOffset() {
    return zone == nullptr ? 0 : static_cast<int64_t>(zone->getRawOffset());
}

bool Calendar::after(const JavaPtr<java::lang::Object>& other) {
    JavaPtr<Calendar> calendar(other);
    return calendar != nullptr && getTimeInMillis() > calendar->getTimeInMillis();
}

bool Calendar::before(const JavaPtr<java::lang::Object>& other) {
    JavaPtr<Calendar> calendar(other);
    return calendar != nullptr && getTimeInMillis() < calendar->getTimeInMillis();
}

bool Calendar::equals(const JavaPtr<java::lang::Object>& other) {
    // Neither before nor after would also hold for a non-calendar.
    if (JavaPtr<Calendar>(other) == nullptr) {
        return false;
    }
    return !before(other) && !after(other);
}

int32_t Calendar::get(int32_t index) {
    // After set(), computeFields first builds the time and then splits it again, so day 32 of
    // January reads back as day 1 of February.
    if (fieldsChanged || fieldsStale) {
        computeFields();
    }
    return field(index);
}

JavaPtr<Date> Calendar::getTime() {
    return jnew<Date>(getTimeInMillis());
}

int64_t Calendar::getTimeInMillis() {
    if (timeStale) {
        computeTime();
        timeStale = false;
    }
    // Takes off the zone offset that setTimeInMillis added. The unsigned arithmetic makes an
    // overflow wrap, where signed overflow would be undefined.
    return static_cast<int64_t>(static_cast<uint64_t>(time) - static_cast<uint64_t>(rawOffset()));
}

JavaPtr<TimeZone> Calendar::getTimeZone() {
    return zone;
}

void Calendar::set(int32_t index, int32_t value) {
    field(index);  // checks the index before anything changes
    // The other fields must match the current time before one of them is edited, or the rebuilt
    // time would mix in old values. Only fieldsStale is tested, so several set() calls in a row
    // add up without being normalised in between.
    if (fieldsStale) {
        computeFields();
        fieldsStale = false;
    }
    switch (index) {
        case DAY_OF_WEEK:
        case AM_PM:
            return;
        case HOUR: {
            int32_t hour = value % 12;
            // The half of the day comes from HOUR_OF_DAY: at 15:00, setting HOUR to 4 gives 16.
            bool afternoon = field(HOUR_OF_DAY) > 11;
            if (value == 12) {
                afternoon = !afternoon;
            }
            field(HOUR) = hour;
            field(HOUR_OF_DAY) = hour + (afternoon ? 12 : 0);
            markSet(HOUR);
            markSet(HOUR_OF_DAY);
            break;
        }
        case HOUR_OF_DAY:
            field(HOUR_OF_DAY) = value;
            field(AM_PM) = value > 11 ? PM : AM;
            field(HOUR) = value % 12;
            markSet(AM_PM);
            markSet(HOUR);
            markSet(HOUR_OF_DAY);
            break;
        default:
            field(index) = value;
            markSet(index);
            break;
    }
    fieldsChanged = true;
    timeStale = true;
}

void Calendar::setTime(const JavaPtr<Date>& date) {
    if (date == nullptr) {
        throw java::lang::NullPointerException();
    }
    setTimeInMillis(date->getTime());
}

void Calendar::setTimeInMillis(int64_t ms) {
    time = static_cast<int64_t>(static_cast<uint64_t>(ms) + static_cast<uint64_t>(rawOffset()));
    fieldsStale = true;
    // Clearing timeStale drops field edits that were not yet built into a time.
    timeStale = false;
}

void Calendar::setTimeZone(const JavaPtr<TimeZone>& newZone) {
    zone = newZone;
}

}  // namespace java::util

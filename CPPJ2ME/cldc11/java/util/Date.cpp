/*
 * Holds a millisecond count and compares, hashes and prints it. Only toString needs calendar
 * fields: it loads the count into a fresh Calendar, reads the fields back and formats them with
 * the zone's id. The stored count is not changed by this.
 */
#include "java/util/Date.h"

#include <cstdio>
#include <cstdlib>

#include "java/lang/String.h"
#include "java/util/Calendar.h"
#include "java/util/TimeZone.h"

namespace java::util {

using java::lang::String;

static_assert(static_cast<uint32_t>(Date::getClassTypeID()) == 0x3e8996eu);

namespace {

const char* const DAY_NAMES[] = {"Sun", "Mon", "Tue", "Wed", "Thu", "Fri", "Sat"};
const char* const MONTH_NAMES[] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                   "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The name for a computed field value, "?" for one out of the table.
const char* nameAt(const char* const* names, int32_t count, int32_t index) {
    return index >= 0 && index < count ? names[index] : "?";
}

}  // namespace

Date::~Date() = default;

Date* Date::VELMinvokeconstructor(int64_t ms) {
    Object::VELMinvokeconstructor();
    millis = ms;
    return this;
}

int64_t Date::getTime() {
    return millis;
}

void Date::setTime(int64_t ms) {
    millis = ms;
}

bool Date::equals(const JavaPtr<java::lang::Object>& other) {
    JavaPtr<Date> date(other);
    return date != nullptr && date->millis == millis;
}

int32_t Date::hashCode() {
    // Equal dates get equal hashes, but dates exactly 4294967296 ms apart share one too.
    return static_cast<int32_t>(millis);
}

JavaPtr<String> Date::toString() {
    JavaPtr<Calendar> c = Calendar::getInstance();
    // Replaces the current time that getInstance loaded; the first get() below then recomputes the
    // fields.
    c->setTimeInMillis(millis);
    JavaPtr<TimeZone> zone = c->getTimeZone();
    JavaPtr<String> zoneId = zone == nullptr ? nullptr : zone->getID();
    char text[64];
    // DAY_OF_WEEK starts at 1, so Thursday (5) needs table index 4, while MONTH already starts at
    // 0. A text too long for the array, such as one with a long zone id, is cut off but still ends
    // in 0.
    std::snprintf(text, sizeof text, "%s %s %02d %02d:%02d:%02d %s %d",
                  nameAt(DAY_NAMES, 7, c->get(Calendar::DAY_OF_WEEK) - 1),
                  nameAt(MONTH_NAMES, 12, c->get(Calendar::MONTH)), c->get(Calendar::DAY_OF_MONTH),
                  c->get(Calendar::HOUR_OF_DAY), c->get(Calendar::MINUTE), c->get(Calendar::SECOND),
                  zoneId == nullptr ? "" : zoneId->val(), c->get(Calendar::YEAR));
    JavaPtr<String> result(new String(text));
    result->isLiteral = false;  // built text, not a literal
    return result;
}

}  // namespace java::util

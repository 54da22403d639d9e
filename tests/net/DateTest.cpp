// Header dates: the three forms, two-digit years, month names, missing parts,
// all through the runtime's GMT calendar whatever the machine's zone.
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <string>

#include "HttpTestSupport.h"
#include "java/lang/NumberFormatException.h"

namespace {

using namespace httptest;

// Feeds header dates to a connection without any network and checks the milliseconds that come
// out. dateReply() puts a status line before the given fields and passes the text to the
// connection's reply parser; dateOf() does this for a single Date field. ZoneGuard changes the
// process's time zone around a check, to show that the result does not depend on it.
constexpr int64_t NOV_6_1994 = 784111777000;  // Sun, 06 Nov 1994 08:49:37 UTC
// The fallback for an unreadable date. It differs from 0, which is a valid result for 1 January
// 1970.
constexpr int64_t DEF = -7;

// A connection that received the given header (no socket).
JavaPtr<HttpConnectionImpl> dateReply(const std::string& fields) {
    JavaPtr<HttpConnectionImpl> connection = openHttp("http://h/");
    std::string head = "HTTP/1.1 200 OK\n" + fields;
    connection->acceptReply(reinterpret_cast<const unsigned char*>(head.data()), head.size(),
                            nullptr, 0);
    return connection;
}

int64_t dateOf(const std::string& value) {
    // The field is sent as "Date" and asked for as "date", so each check also relies on names
    // matching in any case.
    return dateReply("Date: " + value + "\n")->getHeaderFieldDate(jstr("date"), DEF);
}

class ZoneGuard {
  public:
    explicit ZoneGuard(const char* zone) {
        const char* old = std::getenv("TZ");
        hadZone_ = old != nullptr;
        if (hadZone_) {
            // Copied because the setenv() below may invalidate the pointer that getenv() returned.
            old_ = old;
        }
        setenv("TZ", zone, 1);
        // Makes the C library read TZ again.
        tzset();
    }
    ~ZoneGuard() {
        if (hadZone_) {
            setenv("TZ", old_.c_str(), 1);
        } else {
            // An unset TZ is not the same as an empty one, so the variable is removed again.
            unsetenv("TZ");
        }
        tzset();
    }

  private:
    bool hadZone_ = false;
    std::string old_;
};

TEST(Date, TheThreeFormsGiveOneInstantInEveryZone) {
    for (const char* zone : {"UTC", "America/New_York", "Asia/Kolkata"}) {
        SCOPED_TRACE(zone);
        // Lives for one pass of the loop, so the old zone is back before the next is set.
        ZoneGuard guard(zone);
        EXPECT_EQ(dateOf("Sun, 06 Nov 1994 08:49:37 GMT"), NOV_6_1994);
        EXPECT_EQ(dateOf("Sunday, 06-Nov-94 08:49:37 GMT"), NOV_6_1994);
        EXPECT_EQ(dateOf("Sun Nov  6 08:49:37 1994"), NOV_6_1994);
    }
}

TEST(Date, YearsMonthsAndMissingParts) {
    struct Case {
        const char* value;
        int64_t millis;
    };
    // Two-digit years from 70 on belong to the 1900s and those below to the 2000s: 70 gives 1970
    // and 69 gives 2069. That is 36160 days after 1970, times 86400000 ms, or 3124224000000.
    const Case cases[] = {
        {"Sunday, 06-Nov-1994 08:49:37 GMT", NOV_6_1994},  // a four-digit year stays
        {"Sun, 06 Nov 94 08:49:37 GMT", NOV_6_1994},       // two digits widen in form A too
        {"Thu, 01 Jan 70 00:00:00 GMT", 0},
        {"Tue, 01 Jan 69 00:00:00 GMT", 3124224000000},  // 2069
        {"Tuesday, 01-Jan-69 00:00:00 GMT", 3124224000000},
        {"Sun, 06 NOV 1994 08:49:37 GMT", NOV_6_1994},
        {"Sun, 06 nov 1994 08:49:37 GMT", NOV_6_1994},
        {"Sun, 06 Nvm 1994 08:49:37 GMT", DEF},
        {"Sun, 06 November 1994 08:49:37 GMT", DEF},
        {"Sun,06-Nov-1994-08:49:37", DEF},  // no blank
        {"Sun Nov 6 1994", DEF},            // form C without a time
        {"Sun, 06 Nov 1994 08-49-37 GMT", DEF},
        {"Sun, 06 Nov GMT", DEF},
        {"Sunday, 06 Nov 94 08:49:37 GMT", DEF},  // form B without '-'
        {"", DEF},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        EXPECT_EQ(dateOf(c.value), c.millis);
    }
}

TEST(Date, OnlyTheFirstMatchingFieldIsRead) {
    JavaPtr<HttpConnectionImpl> connection =
        dateReply("date: nonsense\nDate: Sun, 06 Nov 1994 08:49:37 GMT\n");
    EXPECT_EQ(connection->getHeaderFieldDate(jstr("DATE"), DEF), DEF);
    // The first field wins even when it is unreadable, and getDate() falls back to 0.
    EXPECT_EQ(connection->getDate(), 0);
}

TEST(Date, TheThreeDateGettersAndAnOutOfRangeNumber) {
    JavaPtr<HttpConnectionImpl> connection = dateReply(
        "Expires: Sun, 06 Nov 1994 08:49:37 GMT\n"
        "Last-Modified: Thu, 01 Jan 1970 00:00:01 GMT\n"
        "Date: Sun, 99999999999 Nov 1994 08:49:37 GMT\n");
    EXPECT_EQ(connection->getExpiration(), NOV_6_1994);
    EXPECT_EQ(connection->getLastModified(), 1000);
    // The day exceeds the int32_t maximum of 2147483647. Such a number throws instead of giving
    // the fallback.
    EXPECT_THROW(connection->getDate(), java::lang::NumberFormatException);
}

}  // namespace

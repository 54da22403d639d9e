// The URL parts of an HTTP connection, read without connecting, and the URLs
// that fail before any byte goes out.
#include <gtest/gtest.h>

#include <string>

#include "HttpTestSupport.h"
#include "java/io/IOException.h"
#include "java/lang/NumberFormatException.h"

namespace {

using namespace httptest;

struct UrlCase {
    const char* url;
    const char* protocol;
    const char* host;
    int32_t port;
    const char* file;
    const char* query;
    const char* ref;
};

TEST(Url, PartsOfTheUrl) {
    // In the first case the file is the last path segment up to the ';', so "/a/b.html;x" gives
    // "b.html". User info before '@' is not part of the host. A missing port becomes 80 or 443 by
    // scheme, and only the first '?' starts the query, so "b?x?y" gives "x?y".
    const UrlCase cases[] = {
        {"https://h:8443/a/b.html;x?q=1#top", "https", "h", 8443, "b.html", "q=1", "top"},
        {"https://user:pw@h:8443/a/b.html;x?q=1#top", "https", "h", 8443, "b.html", "q=1", "top"},
        {"http://user@h/a/b.html", "http", "h", 80, "b.html", "<null>", "<null>"},
        {"http://h", "http", "h", 80, "<null>", "<null>", "<null>"},
        {"https://h", "https", "h", 443, "<null>", "<null>", "<null>"},
        {"http://h/a/b.html", "http", "h", 80, "b.html", "<null>", "<null>"},
        {"http://h/a/", "http", "h", 80, "", "<null>", "<null>"},
        {"http://h/one", "http", "h", 80, "one", "<null>", "<null>"},
        {"http://h?q=1", "http", "h", 80, "<null>", "q=1", "<null>"},
        {"http://h#top", "http", "h", 80, "<null>", "<null>", "top"},
        {"http://h/a/b?x?y", "http", "h", 80, "b", "x?y", "<null>"},
    };
    for (const UrlCase& c : cases) {
        SCOPED_TRACE(c.url);
        JavaPtr<HttpConnectionImpl> connection = openHttp(c.url);
        ASSERT_TRUE(connection != nullptr);
        // The URL comes back exactly as given, including the user info that getHost() leaves out.
        EXPECT_EQ(text(connection->getURL()), c.url);
        EXPECT_EQ(text(connection->getProtocol()), c.protocol);
        EXPECT_EQ(text(connection->getHost()), c.host);
        EXPECT_EQ(connection->getPort(), c.port);
        EXPECT_EQ(text(connection->getFile()), c.file);
        EXPECT_EQ(text(connection->getQuery()), c.query);
        EXPECT_EQ(text(connection->getRef()), c.ref);
        EXPECT_EQ(text(connection->getRequestMethod()), "GET");
        EXPECT_TRUE(connection->getSecurityInfo() == nullptr);
    }
}

TEST(Url, OnlyHttpUrlsAreTakenAnywhereInTheText) {
    EXPECT_TRUE(openHttp("see https://h/x") != nullptr);
    // Text with neither scheme in it gives null instead of an exception, so callers have to check
    // the result.
    EXPECT_TRUE(openHttp("ftp://h/x") == nullptr);
}

TEST(Url, APortBeyondTheIntRangeFailsTheOpen) {
    // Here the digits are valid but exceed 2147483647, so opening already throws. A port without
    // digits, such as "abc" below, opens and reads as 0.
    EXPECT_THROW(openHttp("http://h:99999999999/"), java::lang::NumberFormatException);
}

TEST(Url, UrlsThatCannotBeSentFailTheAttempt) {
    loopback::clearProxyVariables();
    // A port that is no number, a missing host and a blank in the path: all three open normally,
    // and the error shows only at the first response operation, which leaves the connection in its
    // setup state.
    for (const char* url : {"http://127.0.0.1:abc/", "http://", "http://127.0.0.1/a b"}) {
        SCOPED_TRACE(url);
        JavaPtr<HttpConnectionImpl> connection = openHttp(url);
        ASSERT_TRUE(connection != nullptr);
        EXPECT_THROW(connection->getResponseCode(), java::io::IOException);
        EXPECT_EQ(connection->getState(), HttpConnectionImpl::STATE_SETUP);
    }
    EXPECT_EQ(openHttp("http://127.0.0.1:abc/")->getPort(), 0) << "parseInt reads no digit as 0";
}

}  // namespace

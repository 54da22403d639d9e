// The transfer's limits against a scripted server on 127.0.0.1: silence and
// stalls end an attempt after the inactivity limit (300 ms here), a steady
// trickle that outlasts the limit as a whole never does; refused ports fail
// at once; only http and https are spoken, redirects included; the body limit
// holds.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "HttpTestSupport.h"
#include "java/io/IOException.h"

namespace {

using namespace httptest;

// Takes its times from the steady clock, which a change of the system time does not move.
// Fractions of a millisecond are cut off.
int64_t elapsedMillisSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() -
                                                                 start)
        .count();
}

// Holds the connection open without a byte until the client goes away.
void waitForClientToLeave(loopback::Stream& stream) {
    // The request must have been read first: unread bytes would end this wait at once. The 5000 ms
    // bound lets the server's thread finish even if the client never leaves.
    stream.peerClosedWithin(5000);
}

TEST(Transfer, SilenceAndAStallMidBodyFailTheAttempt) {
    Limits limits(300);
    loopback::Server silent([](loopback::Stream& stream) {
        loopback::readRequest(stream);
        waitForClientToLeave(stream);
    });
    JavaPtr<HttpConnectionImpl> connection = openHttp(silent.url());
    EXPECT_THROW(connection->getResponseCode(), java::io::IOException);
    // A failed attempt puts the connection back into its setup state instead of closing it, so the
    // caller may try again.
    EXPECT_EQ(connection->getState(), HttpConnectionImpl::STATE_SETUP);

    loopback::Server stalling([](loopback::Stream& stream) {
        loopback::readRequest(stream);
        // Announces 100 bytes but sends 4. The head is complete and says 200, yet opening the
        // stream must throw rather than hand out the partial body.
        stream.write("HTTP/1.1 200 OK\r\nContent-Length: 100\r\n\r\nhalf");
        waitForClientToLeave(stream);
    });
    EXPECT_THROW(openHttp(stalling.url())->openInputStream(), java::io::IOException);
}

TEST(Transfer, AChunkEvery400MillisIsNeverCutOffByASecondsLimit) {
    // Four gaps of 400 ms outlast the limit together; each leaves 600 ms to
    // spare for a busy machine's late wake-ups (100 ms were not enough).
    Limits limits(1000);
    loopback::Server trickle([](loopback::Stream& stream) {
        loopback::readRequest(stream);
        stream.write("HTTP/1.1 200 OK\r\nTransfer-Encoding: chunked\r\nConnection: close\r\n\r\n");
        for (int i = 0; i < 4; ++i) {
            // Serves as the pause between chunks and as the check that the client is still there.
            // Four pauses make 1600 ms, more than the limit of 1000, so the test passes only if
            // each arriving chunk starts the count anew.
            if (stream.peerClosedWithin(400)) {
                return;  // the client gave up: the test fails below
            }
            stream.write("1\r\n" + std::to_string(i) + "\r\n");
        }
        stream.write("0\r\n\r\n");
    });
    EXPECT_EQ(readAll(openHttp(trickle.url())->openInputStream()), "0123");
}

TEST(Transfer, APortNothingListensOnFailsAtOnce) {
    loopback::clearProxyVariables();
    int port;
    {
        // Borrows a port from the system: the server is bound to a free one and, at the end of the
        // block, closes it again. The number then most likely has no listener.
        loopback::Server closed(always(""));
        port = closed.port();
    }
    auto start = std::chrono::steady_clock::now();
    JavaPtr<HttpConnectionImpl> connection =
        openHttp("http://127.0.0.1:" + std::to_string(port) + "/");
    EXPECT_THROW(connection->getResponseCode(), java::io::IOException);
    // Half the inactivity limit is a generous bound for a slow machine, yet it still tells a
    // refusal reported at once from one noticed only when the limit ran out.
    EXPECT_LT(elapsedMillisSince(start), HttpConnectionImpl::DEFAULT_INACTIVITY_LIMIT_MS / 2);
}

TEST(Transfer, OnlyHttpIsSpokenRedirectsIncluded) {
    std::filesystem::path secret =
        std::filesystem::temp_directory_path() / ("vx_http_secret_" + std::to_string(getpid()));
    // The temporary stream is closed at the end of this statement, so the file is complete before
    // the request. It has to exist: otherwise the attempt would fail merely because there is
    // nothing to read.
    std::ofstream(secret) << "secret";
    std::string fileUrl = "file://" + secret.string();
    JavaPtr<HttpConnectionImpl> local = openHttp(fileUrl + "#http://");
    ASSERT_TRUE(local != nullptr);
    EXPECT_THROW(local->openInputStream(), java::io::IOException);

    loopback::Server toFile(
        always(loopback::reply("302 Found", "Location: " + fileUrl + "\r\n", "")));
    EXPECT_THROW(openHttp(toFile.url())->openInputStream(), java::io::IOException);
    std::filesystem::remove(secret);

    loopback::Server loop(always(loopback::reply("302 Found", "Location: /again\r\n", "")));
    EXPECT_THROW(openHttp(loop.url())->getResponseCode(), java::io::IOException);
    // Every reply redirects to /again and closes its connection, so each request is accepted
    // separately. The tenth redirect is still followed; the one in the eleventh reply is not, and
    // the attempt throws.
    EXPECT_EQ(loop.accepted(), 11) << "the first request and 10 redirects";
}

TEST(Transfer, ARedirectToAPathGivesTheFinalReplyOnly) {
    loopback::Server server([](loopback::Stream& stream) {
        loopback::Request request = loopback::readRequest(stream);
        // The blank after /old makes this match the whole path and not just its beginning. The
        // redirected request for /new takes the other branch.
        if (request.line().rfind("GET /old ", 0) == 0) {
            stream.write(loopback::reply("301 Moved", "Location: /new\r\nX-First: 1\r\n", "moved"));
        } else {
            stream.write(loopback::reply("200 OK", "X-Final: 2\r\n", "final"));
        }
    });
    JavaPtr<HttpConnectionImpl> connection = openHttp(server.url("/old"));
    EXPECT_EQ(connection->getResponseCode(), 200);
    // X-First came only with the 301. The fields of a reply that was redirected must be dropped,
    // not merged with those of the final one.
    EXPECT_TRUE(connection->getHeaderField(jstr("X-First")) == nullptr);
    EXPECT_EQ(text(connection->getHeaderField(jstr("X-Final"))), "2");
    EXPECT_EQ(readAll(connection->openInputStream()), "final");
    EXPECT_EQ(text(connection->getFile()), "old") << "the URL parts stay those of the request";
}

TEST(Transfer, TheBodyLimitHolds) {
    // The second argument is the body limit in bytes. It is inclusive: a body of 1000 bytes passes
    // and one of 1001 fails.
    Limits limits(HttpConnectionImpl::DEFAULT_INACTIVITY_LIMIT_MS, 1000);
    loopback::Server atLimit(always(loopback::reply("200 OK", "", std::string(1000, 'a'))));
    EXPECT_EQ(readAll(openHttp(atLimit.url())->openInputStream()).size(), 1000u);
    loopback::Server overLimit(always(loopback::reply("200 OK", "", std::string(1001, 'a'))));
    EXPECT_THROW(openHttp(overLimit.url())->openInputStream(), java::io::IOException);
}

}  // namespace

// close() from another thread ends a waiting attempt: while the server is
// silent, and while the body streams in (the delivery handshake). The closed
// connection stays closed.
#include <gtest/gtest.h>

#include <atomic>
#include <latch>
#include <string>
#include <thread>

#include "../HttpTestSupport.h"
#include "java/io/IOException.h"

namespace {

using namespace httptest;

// Runs the first response operation on its own thread; closes from this one
// once the server says the request is in.
void expectCloseEndsTheAttempt(loopback::Server::Handler serve, std::latch& requestIn) {
    loopback::Server server(std::move(serve));
    JavaPtr<HttpConnectionImpl> connection = openHttp(server.url());
    std::atomic<bool> threw{false};
    std::thread requester([&] {
        try {
            connection->getResponseCode();
        } catch (const java::io::IOException&) {
            threw.store(true);
        }
    });
    requestIn.wait();
    connection->close();
    requester.join();
    EXPECT_TRUE(threw.load());
    EXPECT_EQ(connection->getState(), HttpConnectionImpl::STATE_CLOSED);
    EXPECT_THROW(connection->openInputStream(), java::io::IOException);
}

TEST(Close, FromAnotherThreadEndsASilentWait) {
    std::latch requestIn(1);
    expectCloseEndsTheAttempt(
        [&](loopback::Stream& stream) {
            loopback::readRequest(stream);
            requestIn.count_down();
            stream.peerClosedWithin(5000);
        },
        requestIn);
}

TEST(Close, FromAnotherThreadEndsAStreamingBody) {
    std::latch requestIn(1);
    expectCloseEndsTheAttempt(
        [&](loopback::Stream& stream) {
            loopback::readRequest(stream);
            stream.write("HTTP/1.1 200 OK\r\nContent-Length: 1000000000\r\n\r\n");
            std::string chunk(16384, 'x');
            int sent = 0;
            while (sent < 8 && stream.write(chunk)) {
                ++sent;
            }
            requestIn.count_down();  // the body is streaming (or the client left)
            while (sent < 1000 && stream.write(chunk)) {
                ++sent;
            }
        },
        requestIn);
}

}  // namespace

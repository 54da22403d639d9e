// Helpers of the HTTP connection tests: open a connection through the
// Connector, read a whole body, and set the transfer limits for one test.
#pragma once

#include <string>

#include "JavaStrings.h"
#include "LoopbackServer.h"
#include "java/io/InputStream.h"
#include "java/lang/String.h"
#include "javax/microedition/io/Connector.h"
#include "javax/microedition/io/HttpConnectionImpl.h"

namespace httptest {

using javax::microedition::io::HttpConnectionImpl;
using vx::test::jstr;
using vx::test::text;

inline JavaPtr<HttpConnectionImpl> openHttp(const std::string& url) {
    HttpConnectionImpl::install();  // what the program's start-up does
    return JavaPtr<HttpConnectionImpl>(javax::microedition::io::Connector::open(jstr(url.c_str())));
}

// Every byte of the stream until -1.
inline std::string readAll(const JavaPtr<java::io::InputStream>& in) {
    std::string out;
    for (int32_t b = in->read(); b >= 0; b = in->read()) {
        out.push_back(static_cast<char>(b));
    }
    return out;
}

// Sets the inactivity limit and the body limit for the life of the guard.
class Limits {
  public:
    explicit Limits(int64_t inactivityMs,
                    int64_t bodyBytes = HttpConnectionImpl::DEFAULT_BODY_LIMIT) {
        HttpConnectionImpl::setInactivityLimitMillis(inactivityMs);
        HttpConnectionImpl::setBodyLimit(bodyBytes);
    }
    ~Limits() {
        HttpConnectionImpl::setInactivityLimitMillis(
            HttpConnectionImpl::DEFAULT_INACTIVITY_LIMIT_MS);
        HttpConnectionImpl::setBodyLimit(HttpConnectionImpl::DEFAULT_BODY_LIMIT);
    }
    Limits(const Limits&) = delete;
    Limits& operator=(const Limits&) = delete;
};

// A server that answers every connection with the same reply.
inline loopback::Server::Handler always(std::string answer) {
    return [answer](loopback::Stream& stream) {
        loopback::readRequest(stream);
        stream.write(answer);
    };
}

}  // namespace httptest

// The Connector: the HTTP branch first (a recording fake transport that
// takes URLs holding "http://" or "https://" anywhere), then the sensor
// manager.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "SensorTestSupport.h"
#include "javax/microedition/io/Connector.h"
#include "javax/microedition/io/HttpConnection.h"
#include "javax/microedition/io/HttpConnectionImpl.h"

namespace {

using namespace sensortest;
using javax::microedition::io::Connection;
using IoConnector = javax::microedition::io::Connector;
using javax::microedition::io::HttpConnectionImpl;

class FakeHttpConnection : public java::lang::Object, public virtual Connection {
  public:
    VX_CLASS_ID("vaultrix.test.FakeHttpConnection")
    void* castAsTypeID(int32_t id) override {
        // Its own id lets a test recognise the fake behind a plain Connection pointer. The
        // Connection id needs the static_cast, since that virtual base may lie at another address
        // than the object.
        return id == getClassTypeID()               ? this
               : id == Connection::getClassTypeID() ? static_cast<Connection*>(this)
                                                    : Object::castAsTypeID(id);
    }
    void close() override {}
};

struct HttpCall {
    std::string url;
    int32_t mode;
    bool timeouts;
    // Lets the tests compare whole calls and lists of calls at once.
    bool operator==(const HttpCall&) const = default;
};
std::vector<HttpCall> httpCalls;

JavaPtr<Connection> fakeHttpTransport(const JavaPtr<java::lang::String>& url, int32_t mode,
                                      bool timeouts) {
    // Recorded before the URL is judged, so calls that the transport turns down are in the list as
    // well.
    httpCalls.push_back({vx_sensor_text(url), mode, timeouts});
    if (url == nullptr ||
        (url->indexOf(sstr("http://")) < 0 && url->indexOf(sstr("https://")) < 0)) {
        // Null means the URL is not for HTTP, and the Connector then goes on to the sensor branch.
        return nullptr;
    }
    return JavaPtr<Connection>(new FakeHttpConnection());
}

class Connector : public SensorFixture {
  protected:
    void SetUp() override {
        SensorFixture::SetUp();
        HttpConnectionImpl::install();  // what the program's start-up does
        httpCalls.clear();
        // The hook is shared by the whole program, so the one found here is kept and TearDown puts
        // it back for later tests.
        previous = HttpConnectionImpl::setOpenHook(&fakeHttpTransport);
    }
    void TearDown() override {
        HttpConnectionImpl::setOpenHook(previous);
        SensorFixture::TearDown();
    }
    HttpConnectionImpl::OpenHook previous = nullptr;
};

TEST_F(Connector, HttpUrlsGoToTheHttpBranchOnly) {
    const char* urls[] = {"http://example.org/score", "see https://example.org",
                          "http://sensor:plane_angle;context_type=device;model=iPhone"};
    for (const char* url : urls) {
        JavaPtr<Connection> connection = IoConnector::open(sstr(url), 1, true);
        EXPECT_TRUE(JavaPtr<FakeHttpConnection>(connection) != nullptr) << url;
    }
    EXPECT_EQ(openCount(), 0) << "the sensor branch was never asked";
    EXPECT_EQ(httpCalls.back(), (HttpCall{urls[2], 1, true}));
}

TEST_F(Connector, OtherUrlsGoToTheSensorBranch) {
    JavaPtr<Connection> tiltConnection = IoConnector::open(sstr(TILT_URL));
    EXPECT_TRUE(JavaPtr<jms::SensorConnection>(tiltConnection) != nullptr);
    EXPECT_EQ(openCount(), 1);
    // Checked before the further opens below, since those would add calls of their own.
    EXPECT_EQ(httpCalls, (std::vector<HttpCall>{{TILT_URL, 3, false}}))
        << "open(url) is read and write without time-outs";
    EXPECT_TRUE(IoConnector::open(sstr(TILT_URL), 2, false) == nullptr)
        << "the mode reaches the sensor branch";
    EXPECT_TRUE(IoConnector::open(sstr("sensor:plane_angle")) == nullptr);
    EXPECT_TRUE(IoConnector::open(sstr("ftp://example.org")) == nullptr);
    EXPECT_TRUE(IoConnector::open(nullptr) == nullptr);
    // The first connection is still held and counts as one; the failed opens have added none.
    EXPECT_EQ(openCount(), 1);
}

TEST_F(Connector, WithoutAFakeHttpUrlsOpenTheRealConnection) {
    // Takes the fake away, so the real HTTP code decides. It must turn down the tilt URL too, or
    // the sensor branch would not be reached.
    HttpConnectionImpl::setOpenHook(nullptr);
    EXPECT_TRUE(JavaPtr<HttpConnectionImpl>(IoConnector::open(sstr("http://example.org"))) !=
                nullptr);
    EXPECT_TRUE(JavaPtr<jms::SensorConnection>(IoConnector::open(sstr(TILT_URL))) != nullptr);
}

TEST_F(Connector, RequestMethodNamesAreLiterals) {
    // Runs ahead of the first use of the names, so they are set when POST() and HEAD() are read.
    javax::microedition::io::HttpConnection::HttpConnection_staticInit();
    EXPECT_TRUE(*javax::microedition::io::HttpConnection::POST() == sstr("POST"));
    EXPECT_EQ(vx_sensor_text(javax::microedition::io::HttpConnection::HEAD()), "HEAD");
}

}  // namespace

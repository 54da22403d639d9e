// javax::microedition::io::HttpConnectionImpl: the HTTP and HTTPS client of
// the Connector. A caller sets the method and request fields, may write a
// body, and the first operation that needs the response (an "attempt") sends
// the request through platform::HttpClient on the caller's thread and waits
// until the whole response arrived; from then on status, fields and body come
// from memory. States: 0 setup, 1 connected, 2 closed. A failed attempt
// (network error, 10 s without received bytes, a body above 64 MiB, a bad
// request field) leaves state 0 and the operation throws IOException; the
// next response operation tries again with the same request and body.
//
// openConnection answers through a hook; the real connection is its default,
// and tests may install a fake in its place. install() makes it the
// Connector's network branch (done at start-up by the class set-up of
// HttpConnection).
//
// Threads: one caller thread drives the connection; close() may come from any
// other thread and ends a waiting attempt at the next poll step. The flags the
// two share are sequentially consistent atomics: the transfer sets delivering
// before it tests closing, close sets closing before it waits for delivering
// to clear, so nothing is appended once close passed that wait.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/io/HttpsConnection.h"

namespace java::io {
class DataInputStream;
class DataOutputStream;
class InputStream;
class OutputStream;
}  // namespace java::io
namespace java::util {
class Hashtable;
}
namespace platform {
class HttpClient;
}

namespace javax::microedition::io {

class HttpInputStream;
class HttpOutputStream;

class HttpConnectionImpl : public java::lang::Object, public virtual HttpsConnection {
  public:
    using OpenHook = JavaPtr<Connection> (*)(const JavaPtr<java::lang::String>& url, int32_t mode,
                                             bool timeouts);

    static constexpr int32_t STATE_SETUP = 0;
    static constexpr int32_t STATE_CONNECTED = 1;
    static constexpr int32_t STATE_CLOSED = 2;
    static constexpr int64_t DEFAULT_INACTIVITY_LIMIT_MS = 10000;
    static constexpr int64_t DEFAULT_BODY_LIMIT = 64LL * 1024 * 1024;

    VX_CLASS_ID("javax.microedition.io.HttpConnectionImpl")
    void* castAsTypeID(int32_t id) override;

    // A new connection for a URL containing "http://" or "https://", through
    // the hook (the real connection unless a test installed another); null
    // for any other URL, also for null. NumberFormatException for a port
    // beyond the int range.
    static JavaPtr<Connection> openConnection(const JavaPtr<java::lang::String>& url, int32_t mode,
                                              bool timeouts);
    // Makes openConnection the Connector's network branch. Idempotent.
    static void install();
    // Installs the transport; null restores the real one. Returns the previous
    // hook (null when it was the real one).
    static OpenHook setOpenHook(OpenHook hook);

    // Test seams, any thread: the inactivity limit in milliseconds and the
    // largest body in bytes of attempts that start afterwards.
    static void setInactivityLimitMillis(int64_t ms);
    static void setBodyLimit(int64_t bytes);

    HttpConnectionImpl();
    ~HttpConnectionImpl() override;
    // State 0, method GET, no fields, the URL parsed. NumberFormatException
    // for a port beyond the int range.
    HttpConnectionImpl* VELMinvokeconstructor(const JavaPtr<java::lang::String>& url);

    void close() override;
    JavaPtr<java::io::DataOutputStream> openDataOutputStream() override;
    JavaPtr<java::io::OutputStream> openOutputStream() override;
    JavaPtr<java::io::DataInputStream> openDataInputStream() override;
    JavaPtr<java::io::InputStream> openInputStream() override;
    StringRef getEncoding() override;
    // Content-Length read as a 64-bit number; -1 when absent or unreadable.
    int64_t getLength() override;
    StringRef getType() override;
    int64_t getDate() override;
    int64_t getExpiration() override;
    StringRef getFile() override;
    StringRef getHeaderField(int32_t n) override;
    StringRef getHeaderField(StringArg name) override;
    // Milliseconds of an HTTP date in one of its three forms (the zone text
    // is not applied: the runtime's calendar is GMT); def when the field is
    // absent or a part is missing. NumberFormatException for a number beyond
    // the int range.
    int64_t getHeaderFieldDate(StringArg name, int64_t def) override;
    int32_t getHeaderFieldInt(StringArg name, int32_t def) override;
    StringRef getHeaderFieldKey(int32_t n) override;
    StringRef getHost() override;
    int64_t getLastModified() override;
    int32_t getPort() override;
    StringRef getProtocol() override;
    StringRef getQuery() override;
    StringRef getRef() override;
    StringRef getRequestMethod() override;
    StringRef getRequestProperty(StringArg key) override;
    int32_t getResponseCode() override;
    StringRef getResponseMessage() override;
    StringRef getURL() override;
    void setRequestMethod(StringArg method) override;
    void setRequestProperty(StringArg key, StringArg value) override;
    JavaPtr<java::lang::Object> getSecurityInfo() override;

    // The output stream's flush: takes the bytes as the request body while a
    // request exists (true); false otherwise, and the bytes stay in the stream.
    bool sendData(const JavaPtr<JArray<signed char>>& bytes);

    // Fuzz and test seam: takes the given bytes as a received reply header
    // (lines ending in LF) and a body, as an attempt would, and enters state 1.
    void acceptReply(const unsigned char* header, size_t headerSize, const unsigned char* body,
                     size_t bodySize);

    int32_t getState() const { return state.load(); }

  private:
    class Capture;

    void parseUrl();
    // The start check of every response operation: an attempt in state 0,
    // then IOException unless connected.
    void requireResponse();
    void initiateConnectionStart();
    bool initiateConnection();
    void closeConnection();
    void resetResponse();
    // Drops both streams; state unchanged (a failed attempt's tear-down).
    void dropStreams();
    int32_t findHeader(StringArg name);

    std::atomic<int32_t> state{STATE_SETUP};
    StringRef requestMethod;
    StringRef url;
    StringRef protocol;
    StringRef user;
    StringRef password;
    StringRef host;
    StringRef directory;
    StringRef file;
    StringRef parameters;
    StringRef query;
    StringRef ref;
    int32_t port = 0;
    JavaPtr<java::util::Hashtable> requestProperties;
    JavaPtr<HttpOutputStream> outputStream;
    JavaPtr<HttpInputStream> inputStream;
    StringRef statusLine;
    JavaPtr<JArray<StringRef>> headerKeys;
    JavaPtr<JArray<StringRef>> headerValues;
    JavaPtr<java::lang::Object> securityInfo;
    std::atomic<bool> closing{false};
    std::atomic<bool> delivering{false};
    std::atomic<bool> finished{false};
    std::atomic<int64_t> lastActivity{0};

    // The request of the current attempt: it exists from the moment its
    // fields are set until the tear-down; its body outlives it so that a
    // retry sends the same bytes.
    std::atomic<bool> requestExists{false};
    std::vector<unsigned char> requestBody;
    std::unique_ptr<platform::HttpClient> transfer;
    // Guards the swap of the response fields and streams between an
    // attempt's start and a close() from another thread.
    std::mutex fieldsLock;
};

}  // namespace javax::microedition::io

// javax::microedition::io::HttpConnection: an HTTP request and its response.
// Dates are int64 milliseconds since 1970. The request-method names GET, HEAD
// and POST are literal strings made by HttpConnection_staticInit (the
// runtime's static set-up, which also makes HTTP the Connector's network
// branch) or on first use.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "StaticHolder.h"
#include "javax/microedition/io/ContentConnection.h"

namespace java::lang {
class String;
}

namespace javax::microedition::io {

class HttpConnection : public virtual ContentConnection {
  public:
    using StringRef = JavaPtr<java::lang::String>;
    using StringArg = const JavaPtr<java::lang::String>&;

    VX_CLASS_ID("javax.microedition.io.HttpConnection")

    struct Statics {
        Statics();
        StringRef GET;
        StringRef HEAD;
        StringRef POST;
    };
    static StaticHolder<Statics> statics;
    static void HttpConnection_staticInit();
    static StringRef GET() { return statics.create().GET; }
    static StringRef HEAD() { return statics.create().HEAD; }
    static StringRef POST() { return statics.create().POST; }

    virtual int64_t getDate() = 0;
    virtual int64_t getExpiration() = 0;
    virtual StringRef getFile() = 0;
    virtual StringRef getHeaderField(int32_t n) = 0;
    virtual StringRef getHeaderField(StringArg name) = 0;
    virtual int64_t getHeaderFieldDate(StringArg name, int64_t def) = 0;
    virtual int32_t getHeaderFieldInt(StringArg name, int32_t def) = 0;
    virtual StringRef getHeaderFieldKey(int32_t n) = 0;
    virtual StringRef getHost() = 0;
    virtual int64_t getLastModified() = 0;
    virtual int32_t getPort() = 0;
    virtual StringRef getProtocol() = 0;
    virtual StringRef getQuery() = 0;
    virtual StringRef getRef() = 0;
    virtual StringRef getRequestMethod() = 0;
    virtual StringRef getRequestProperty(StringArg key) = 0;
    virtual int32_t getResponseCode() = 0;
    virtual StringRef getResponseMessage() = 0;
    virtual StringRef getURL() = 0;
    virtual void setRequestMethod(StringArg method) = 0;
    virtual void setRequestProperty(StringArg key, StringArg value) = 0;
    ~HttpConnection() override = default;
};

}  // namespace javax::microedition::io

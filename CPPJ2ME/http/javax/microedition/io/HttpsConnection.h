// javax::microedition::io::HttpsConnection: an HTTP connection over TLS.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "javax/microedition/io/HttpConnection.h"

namespace java::lang {
class Object;
}

namespace javax::microedition::io {

class HttpsConnection : public virtual HttpConnection {
  public:
    VX_CLASS_ID("javax.microedition.io.HttpsConnection")
    // The connection's security details; this runtime has no class of its own
    // for them.
    virtual JavaPtr<java::lang::Object> getSecurityInfo() = 0;
    ~HttpsConnection() override = default;
};

}  // namespace javax::microedition::io

// javax::microedition::io::HttpOutputStream: collects a request body. flush
// offers the bytes to the connection's sendData and empties the buffer when
// the connection took them (it takes them only while it holds a request).
// The link to the connection is a plain pointer: the connection owns the
// stream and clears the link when it closes or is destroyed, so a dropped
// connection is never kept alive by its stream. The caller's thread only.
#pragma once

#include "JavaPtr.h"
#include "java/io/ByteArrayOutputStream.h"

namespace javax::microedition::io {

class HttpConnectionImpl;

class HttpOutputStream : public java::io::ByteArrayOutputStream {
  public:
    HttpOutputStream() noexcept = default;
    ~HttpOutputStream() override;
    VX_CLASS(HttpOutputStream, ByteArrayOutputStream, "javax.microedition.io.HttpOutputStream")

    // An empty buffer bound to connection (not counted).
    HttpOutputStream* VELMinvokeconstructor(HttpConnectionImpl* connection);

    void flush() override;
    // The connection forgets this stream: later flushes keep their bytes.
    void unbind() { connection = nullptr; }

    HttpConnectionImpl* connection = nullptr;
};

}  // namespace javax::microedition::io

/*
 * Passes buffered request bytes to the connection on flush and keeps them when the connection
 * refuses.
 */
#include "javax/microedition/io/HttpOutputStream.h"

#include "javax/microedition/io/HttpConnectionImpl.h"

namespace javax::microedition::io {

HttpOutputStream::~HttpOutputStream() {
    connection = nullptr;
}

HttpOutputStream* HttpOutputStream::VELMinvokeconstructor(HttpConnectionImpl* bound) {
    ByteArrayOutputStream::VELMinvokeconstructor();
    connection = bound;
    return this;
}

void HttpOutputStream::flush() {
    // An empty buffer is not offered, so a second flush after a successful one makes no sendData
    // call.
    if (size() == 0 || connection == nullptr) {
        return;
    }
    if (connection->sendData(toByteArray())) {
        reset();
    }
}

}  // namespace javax::microedition::io

// javax::microedition::io::HttpConnectionImpl: the HTTP branch of the
// Connector. openConnection answers through a hook that the HTTP transport
// fills (tests fill it with fakes); with no hook it answers null, so every URL
// goes on to the sensor branch. The hook is read and set atomically, from any
// thread.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "javax/microedition/io/Connection.h"

namespace java::lang {
class String;
}

namespace javax::microedition::io {

class HttpConnectionImpl {
  public:
    // Answers a connection for a URL it accepts, null for any other (the URL
    // may be null). Exceptions pass to the Connector's caller.
    using OpenHook = JavaPtr<Connection> (*)(const JavaPtr<java::lang::String>& url, int32_t mode,
                                             bool timeouts);

    // The HTTP connection for url, or null when no transport takes it.
    static JavaPtr<Connection> openConnection(const JavaPtr<java::lang::String>& url, int32_t mode,
                                              bool timeouts);
    // Installs the transport; null removes it. Returns the previous hook.
    static OpenHook setOpenHook(OpenHook hook);
};

}  // namespace javax::microedition::io

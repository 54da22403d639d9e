// javax::microedition::io::Connector: the one way from a URL text to a
// connection. The network branch (HTTP, from the network library, which
// installs it at start-up) is asked first, then the sensor manager; null when
// neither takes the URL, and before the network branch is installed only the
// sensor manager is asked. Exceptions of either branch pass through. Any
// thread.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "javax/microedition/io/Connection.h"

namespace java::lang {
class String;
}

namespace javax::microedition::io {

class Connector {
  public:
    static constexpr int32_t READ = 1;
    static constexpr int32_t WRITE = 2;
    static constexpr int32_t READ_WRITE = 3;

    // The network branch: a connection for a URL it takes, else null.
    using Opener = JavaPtr<Connection> (*)(const JavaPtr<java::lang::String>& url, int32_t mode,
                                           bool timeouts);

    // open(url, READ_WRITE, false).
    static JavaPtr<Connection> open(const JavaPtr<java::lang::String>& url);
    static JavaPtr<Connection> open(const JavaPtr<java::lang::String>& url, int32_t mode,
                                    bool timeouts);
    // Installs the network branch (HttpConnectionImpl::install); null removes it.
    static void setNetworkOpener(Opener opener);
};

}  // namespace javax::microedition::io

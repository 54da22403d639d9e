// javax::microedition::io::Connector: the one way from a URL text to a
// connection. The HTTP branch is asked first, then the sensor manager; null
// when neither takes the URL. Exceptions of either branch pass through. Any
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

    // open(url, READ_WRITE, false).
    static JavaPtr<Connection> open(const JavaPtr<java::lang::String>& url);
    static JavaPtr<Connection> open(const JavaPtr<java::lang::String>& url, int32_t mode,
                                    bool timeouts);
};

}  // namespace javax::microedition::io

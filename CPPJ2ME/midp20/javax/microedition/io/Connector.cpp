#include "javax/microedition/io/Connector.h"

#include "java/lang/String.h"
#include "javax/microedition/io/HttpConnectionImpl.h"
#include "javax/microedition/sensor/SensorManager.h"

namespace javax::microedition::io {

JavaPtr<Connection> Connector::open(const JavaPtr<java::lang::String>& url) {
    return open(url, READ_WRITE, false);
}

JavaPtr<Connection> Connector::open(const JavaPtr<java::lang::String>& url, int32_t mode,
                                    bool timeouts) {
    if (JavaPtr<Connection> http = HttpConnectionImpl::openConnection(url, mode, timeouts)) {
        return http;
    }
    return javax::microedition::sensor::SensorManager::openConnection(url, mode, timeouts);
}

}  // namespace javax::microedition::io

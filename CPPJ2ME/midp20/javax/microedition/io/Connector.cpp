/*
 * Resolves a URL by asking the installed opener first and the sensor manager second, with the
 * opener kept in one atomic pointer shared by all callers.
 */
#include "javax/microedition/io/Connector.h"

#include <atomic>

#include "java/lang/String.h"
#include "javax/microedition/sensor/SensorManager.h"

namespace javax::microedition::io {

namespace {
// Constant-initialised: set at start-up, read from any thread.
std::atomic<Connector::Opener> networkOpener{nullptr};
}  // namespace

JavaPtr<Connection> Connector::open(const JavaPtr<java::lang::String>& url) {
    return open(url, READ_WRITE, false);
}

JavaPtr<Connection> Connector::open(const JavaPtr<java::lang::String>& url, int32_t mode,
                                    bool timeouts) {
    // The pointer is loaded once into a local, so a setNetworkOpener(nullptr) on another thread
    // cannot clear it between the test and the call.
    if (Opener network = networkOpener.load(std::memory_order_acquire)) {
        if (JavaPtr<Connection> connection = network(url, mode, timeouts)) {
            return connection;
        }
    }
    return javax::microedition::sensor::SensorManager::openConnection(url, mode, timeouts);
}

void Connector::setNetworkOpener(Opener opener) {
    networkOpener.store(opener, std::memory_order_release);
}

}  // namespace javax::microedition::io

/*
 * Keeps the shared sensor list and the list of open connections, and drives delivery from the
 * published tilt sample to those connections. Opening or removing a connection builds a new array
 * under the list lock and swaps it in, so a pass can walk the array it fetched without that lock.
 * A pass takes one sample, offers it to the connections in turn and remembers its sequence number
 * so that it is not handed out as new again.
 */
#include "javax/microedition/sensor/SensorManager.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <thread>

#include "StaticHolder.h"
#include "java/lang/String.h"
#include "javax/microedition/io/Connection.h"
#include "javax/microedition/io/Connector.h"
#include "javax/microedition/sensor/SensorInfo.h"
#include "javax/microedition/sensor/TiltSample.h"
#include "javax/microedition/sensor/sensorconnection_internal.h"
#include "javax/microedition/sensor/sensorinfo_plane_tilt_internal.h"

namespace javax::microedition::sensor {

using javax::microedition::io::Connection;

namespace {

// Lock order: a pass holds passLock and takes lock inside it, so code must not wait for passLock
// while it holds lock.
struct ManagerStatics {
    std::mutex lock;  // guards the two lists
    SensorManager::Sensors allSensors;
    SensorManager::Connections allConnections;

    std::mutex passLock;  // one pass at a time; guards lastHandedOut
    uint64_t lastHandedOut = 0;
    // Atomic because isDeliveryThread reads it without passLock. It is not cleared when a pass
    // ends, so between passes it still names the last thread that ran one.
    std::atomic<std::thread::id> passThread{};
};
StaticHolder<ManagerStatics> managerStatics;

ManagerStatics& statics() {
    return managerStatics.create();
}

}  // namespace

void SensorManager::SensorManager_staticInit() {
    statics();
}

SensorManager::Sensors SensorManager::findAllSensors() {
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.allSensors == nullptr) {
        Sensors sensors(new JArray<JavaPtr<SensorInfo>>(1));
        sensors[0] = JavaPtr<SensorInfo>(new sensorinfo_plane_tilt_internal());
        s.allSensors = sensors;
    }
    return s.allSensors;
}

SensorManager::Sensors SensorManager::findSensors(StringArg quantity, StringArg contextType) {
    Sensors all = findAllSensors();
    if (quantity == nullptr && contextType == nullptr) {
        return all;
    }
    auto matching = [&](const JavaPtr<SensorInfo>& sensor) {
        return (quantity == nullptr || quantity->equals(sensor->getQuantity())) &&
               (contextType == nullptr || contextType->equals(sensor->getContextType()));
    };
    // The array length is fixed when it is made, so matches are counted first and copied in a
    // second walk. Both walks use the one list fetched above, so the count stays right even if the
    // shared list is replaced meanwhile.
    int32_t count = 0;
    for (int32_t i = 0; i < all->length; ++i) {
        count += matching(all[i]) ? 1 : 0;
    }
    Sensors found(new JArray<JavaPtr<SensorInfo>>(count));
    for (int32_t i = 0, at = 0; i < all->length; ++i) {
        if (matching(all[i])) {
            found[at++] = all[i];
        }
    }
    return found;
}

JavaPtr<Connection> SensorManager::openConnection(StringArg url, int32_t mode, bool) {
    Sensors all = findAllSensors();
    if (mode == javax::microedition::io::Connector::WRITE || url == nullptr || all->length < 1 ||
        !url->equals(all[0]->getUrl())) {
        return nullptr;
    }
    // Must be made before the guard: the constructor reaches findAllSensors, which takes the same
    // non-recursive lock and would deadlock.
    JavaPtr<Connection> connection(new sensorconnection_internal(0));
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    const int32_t count = s.allConnections == nullptr ? 0 : s.allConnections->length;
    // The old array may be in the hands of a running pass, so it is copied and not extended. With
    // two connections open, the new array has length 3 and the new connection goes to index 2.
    Connections grown(new JArray<JavaPtr<Connection>>(count + 1));
    for (int32_t i = 0; i < count; ++i) {
        grown[i] = s.allConnections[i];
    }
    grown[count] = connection;
    s.allConnections = grown;
    return connection;
}

void SensorManager::removeConnection(const JavaPtr<Connection>& connection) {
    ManagerStatics& s = statics();
    Connections dropped;  // released after the lock
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.allConnections == nullptr) {
        return;
    }
    const int32_t count = s.allConnections->length;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        kept += s.allConnections[i] == connection ? 0 : 1;
    }
    Connections remaining(new JArray<JavaPtr<Connection>>(kept));
    for (int32_t i = 0, at = 0; i < count; ++i) {
        if (!(s.allConnections[i] == connection)) {
            remaining[at++] = s.allConnections[i];
        }
    }
    // Keeps the old array, and through it the removed connection, alive until dropped is
    // destroyed. Being declared before the guard, dropped goes after the unlock, so a connection's
    // destructor does not run under the list lock.
    dropped = s.allConnections;
    s.allConnections = remaining;
}

SensorManager::Connections SensorManager::getAllConnections() {
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.allConnections;
}

void SensorManager::checkListeners() {
    ManagerStatics& s = statics();
    std::unique_lock<std::mutex> pass(s.passLock, std::try_to_lock);
    if (!pass.owns_lock()) {
        return;
    }
    s.passThread.store(std::this_thread::get_id(), std::memory_order_relaxed);
    // One sample and one list for the whole pass: every connection sees the
    // same sample once, and a sample published meanwhile waits for the next
    // pass.
    const TiltSample::Sample sample = TiltSample::latest();
    // With lastHandedOut at 4, sequence 6 is fresh; once 6 is recorded, the next pass finds it
    // stale but still visits the connections with fresh false.
    const bool fresh = sample.sequence != 0 && sample.sequence != s.lastHandedOut;
    Connections connections = getAllConnections();
    const int32_t count = connections == nullptr ? 0 : connections->length;
    bool handedOut = false;
    std::exception_ptr failure;
    for (int32_t i = 0; i < count; ++i) {
        JavaPtr<sensorconnection_internal> connection(connections[i]);
        if (connection == nullptr || connection->sensorIndex != 0) {
            continue;
        }
        try {
            // deliver stands left of the || so that it still runs for later connections after one
            // has returned true.
            handedOut = connection->deliver(sample, fresh) || handedOut;
        } catch (...) {
            // A throw counts as handed out; otherwise the next pass would offer the same sample
            // again to connections that already had it.
            handedOut = true;
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    // If no connection took the sample it stays unrecorded, so a connection opened later can still
    // receive it.
    if (fresh && handedOut) {
        s.lastHandedOut = sample.sequence;
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
}

bool SensorManager::isDeliveryThread() {
    return statics().passThread.load(std::memory_order_relaxed) == std::this_thread::get_id();
}

void SensorManager::setSensorsForTesting(const Sensors& sensors) {
    ManagerStatics& s = statics();
    std::lock_guard<std::mutex> guard(s.lock);
    s.allSensors = sensors;
}

void SensorManager::resetForTesting() {
    ManagerStatics& s = statics();
    Connections dropped;
    {
        // This scope ends before passLock is taken, because a running pass holds passLock while it
        // asks for lock.
        std::lock_guard<std::mutex> guard(s.lock);
        dropped = s.allConnections;
        s.allConnections = nullptr;
    }
    std::lock_guard<std::mutex> pass(s.passLock);
    s.lastHandedOut = TiltSample::latest().sequence;
    // A default id belongs to no running thread, so isDeliveryThread answers false until the next
    // pass.
    s.passThread.store(std::thread::id(), std::memory_order_relaxed);
}

}  // namespace javax::microedition::sensor

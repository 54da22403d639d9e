/*
 * Looks one sensor up through SensorManager, opens it by its URL through Connector, and hands the
 * outcome to other threads. open holds the monitor for the whole search and connect, so a getter
 * called meanwhile waits for the finished result. After close, isSensorAvailable can still be true
 * while getSensor returns null.
 */
#include "sensor/SensorBase.h"

#include "LockObject.h"
#include "java/io/IOException.h"
#include "java/lang/String.h"
#include "javax/microedition/io/Connector.h"
#include "javax/microedition/sensor/SensorConnection.h"
#include "javax/microedition/sensor/SensorInfo.h"
#include "javax/microedition/sensor/SensorManager.h"

namespace sensor {

using javax::microedition::sensor::SensorManager;

SensorBase::~SensorBase() = default;

void SensorBase::open(const JavaPtr<java::lang::String>& quantity,
                      const JavaPtr<java::lang::String>& contextType) {
    JavaPtr<LockObject> sync(startSync());
    sensorAvailable = true;
    SensorManager::Sensors infos = SensorManager::findSensors(quantity, contextType);
    if (infos == nullptr || infos->length != 1) {
        sensorAvailable = false;
        return;
    }
    // Kept even if the connect below fails, so getSensorInfo can name a sensor that is not
    // available.
    sensorInfo = infos[0];
    try {
        sensor =
            JavaPtr<Connection>(javax::microedition::io::Connector::open(sensorInfo->getUrl()));
    } catch (java::io::IOException&) {
        sensor = nullptr;
    }
    sensorAvailable = sensor != nullptr;
}

void SensorBase::close() {
    JavaPtr<Connection> open;
    {
        JavaPtr<LockObject> sync(startSync());
        if (!sensorAvailable) {
            return;
        }
        // Taking the pointer out under the monitor lets just one caller get it; a later close
        // finds null and skips the close below.
        open = sensor;
        sensor = nullptr;
    }
    // Outside the monitor: closing takes the connection's monitor and the
    // manager's lock, never while this object's is held.
    if (open != nullptr) {
        open->close();
    }
}

JavaPtr<SensorBase::Connection> SensorBase::getSensor() {
    JavaPtr<LockObject> sync(startSync());
    return sensor;
}

bool SensorBase::isSensorAvailable() {
    JavaPtr<LockObject> sync(startSync());
    return sensorAvailable;
}

JavaPtr<SensorBase::Info> SensorBase::getSensorInfo() {
    JavaPtr<LockObject> sync(startSync());
    return sensorInfo;
}

}  // namespace sensor

// javax::microedition::sensor::SensorManager: the sensor list (one sensor, the
// device's tilt), searches in it, the sensor branch of the Connector, the
// list of open sensor connections, and the delivery pass checkListeners,
// which the runtime's service loop runs once per iteration.
// Threads: every operation may be called from any thread. The lists are
// replaced, never changed in place, under one lock; the pass walks one
// counted snapshot. The pass runs on one thread at a time (a pass asked for
// while another runs returns at once) and calls the application with no lock
// held.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"

namespace java::lang {
class String;
}
namespace javax::microedition::io {
class Connection;
}

namespace javax::microedition::sensor {

class SensorInfo;

class SensorManager {
  public:
    using Sensors = JavaPtr<JArray<JavaPtr<SensorInfo>>>;
    using Connections = JavaPtr<JArray<JavaPtr<javax::microedition::io::Connection>>>;
    using StringArg = const JavaPtr<java::lang::String>&;

    static void SensorManager_staticInit();

    // The shared list of every sensor (do not change it).
    static Sensors findAllSensors();
    // A new array of the sensors matching both (a null argument matches
    // every sensor; by content, case-sensitive); the shared list when both
    // are null.
    static Sensors findSensors(StringArg quantity, StringArg contextType);
    // A new connection for the tilt sensor's full URL in mode 1 (read) or 3;
    // null for any other URL, a null URL, or mode 2 (write only).
    static JavaPtr<javax::microedition::io::Connection> openConnection(StringArg url, int32_t mode,
                                                                       bool timeouts);
    // Takes a connection off the list (by identity); unknown ones are ignored.
    static void removeConnection(const JavaPtr<javax::microedition::io::Connection>& connection);
    // The open connections now, in opening order (a snapshot).
    static Connections getAllConnections();

    // The delivery pass: hands the latest tilt sample, when no pass has
    // handed it yet, to every open tilt connection once, and delivers full or
    // timed-out buffers. A listener's or condition's exception does not stop
    // the pass: the first one is thrown again once every connection was seen.
    static void checkListeners();
    // Whether the calling thread is the one that runs the delivery passes.
    static bool isDeliveryThread();

    // Test seams: replace the sensor list (null: the tilt sensor is listed
    // again at the next lookup); forget every connection and count the
    // latest sample as handed out.
    static void setSensorsForTesting(const Sensors& sensors);
    static void resetForTesting();
};

}  // namespace javax::microedition::sensor

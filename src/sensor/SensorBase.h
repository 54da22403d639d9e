// sensor::SensorBase: finds one sensor by quantity and context type and keeps
// its open connection. Unavailable when the search finds no sensor or more
// than one, or the Connector gives no sensor connection (an IOException of
// the Connector counts as that; other exceptions pass to the caller).
// Threads: open on the service thread at start-up, close on the loop thread
// at exit; the fields are guarded by this object's monitor.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}
namespace javax::microedition::sensor {
class SensorConnection;
class SensorInfo;
}  // namespace javax::microedition::sensor

namespace sensor {

class SensorBase : public java::lang::Object {
  public:
    using Connection = javax::microedition::sensor::SensorConnection;
    using Info = javax::microedition::sensor::SensorInfo;

    SensorBase() noexcept = default;
    ~SensorBase() override;

    VX_CLASS(SensorBase, Object, "sensor.SensorBase")

    virtual void open(const JavaPtr<java::lang::String>& quantity,
                      const JavaPtr<java::lang::String>& contextType);
    // Closes the connection (once; a second close does nothing). Availability
    // is kept, so the last values stay readable.
    virtual void close();
    virtual JavaPtr<Connection> getSensor();
    virtual bool isSensorAvailable();
    virtual JavaPtr<Info> getSensorInfo();

    SensorBase* VELMinvokeconstructor() { return this; }

  protected:
    JavaPtr<Connection> sensor;
    JavaPtr<Info> sensorInfo;
    bool sensorAvailable = false;
};

}  // namespace sensor

// javax::microedition::sensor::DataListener: receives a connection's buffer
// (one Data per channel) on the runtime's service thread, inside the delivery
// pass; a listener that blocks stalls the service loop.
#pragma once

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::sensor {

class Data;
class SensorConnection;

class DataListener : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.sensor.DataListener")
    virtual void dataReceived(const JavaPtr<SensorConnection>& connection,
                              const JavaPtr<JArray<JavaPtr<Data>>>& data, bool isDataLost) = 0;
    ~DataListener() override = default;
};

}  // namespace javax::microedition::sensor

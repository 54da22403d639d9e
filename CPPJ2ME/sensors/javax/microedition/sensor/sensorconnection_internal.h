// javax::microedition::sensor::sensorconnection_internal: the connection the
// SensorManager opens, to the sensor at sensorIndex of its list. It keeps one
// Channel per channel of the sensor, made on first request. close() (and the
// destructor) leave it CLOSED and take it off the manager's list, so no later
// pass visits it. Any thread.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/sensor/SensorConnection.h"

namespace javax::microedition::sensor {

class sensorconnection_internal : public java::lang::Object, public virtual SensorConnection {
  public:
    explicit sensorconnection_internal(int32_t sensorIndex);
    ~sensorconnection_internal() override;

    VX_CLASS_ID("javax.microedition.sensor.sensorconnection_internal")
    void* castAsTypeID(int32_t id) override;

    void close() override;
    // The kept channel of one of the sensor's own channel descriptions; a new,
    // unkept one for any other description.
    JavaPtr<Channel> getChannel(const JavaPtr<ChannelInfo>& channelInfo) override;
    // A new empty array.
    JavaPtr<JArray<int32_t>> getErrorCodes() override;
    // IllegalArgumentException for every code: the sensor reports no errors.
    JavaPtr<java::lang::String> getErrorText(int32_t errorCode) override;
    JavaPtr<SensorInfo> getSensorInfo() override;

    int32_t sensorIndex = 0;
    JavaPtr<JArray<JavaPtr<Channel>>> channels;

  protected:
    void testConditions(const TiltSample::Sample& sample) override;
};

}  // namespace javax::microedition::sensor

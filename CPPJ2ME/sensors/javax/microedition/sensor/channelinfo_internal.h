// javax::microedition::sensor::channelinfo_internal: a channel of the tilt
// sensor: 0 "pitch" over [-pi/2, pi/2], 1 "roll" over [-pi, pi], both in
// radians as doubles. Made once by the sensor description and never changed,
// so any thread may read it.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/sensor/ChannelInfo.h"

namespace javax::microedition::sensor {

class channelinfo_internal : public java::lang::Object, public virtual ChannelInfo {
  public:
    explicit channelinfo_internal(int32_t index);
    ~channelinfo_internal() override = default;

    VX_CLASS_ID("javax.microedition.sensor.channelinfo_internal")
    void* castAsTypeID(int32_t id) override;

    // -1.0: unknown.
    float getAccuracy() override { return -1.0f; }
    int32_t getDataType() override { return TYPE_DOUBLE; }
    // A new array of one range on every call.
    JavaPtr<JArray<JavaPtr<MeasurementRange>>> getMeasurementRanges() override;
    // The same string object on every call.
    JavaPtr<java::lang::String> getName() override { return name; }
    int32_t getScale() override { return 0; }
    // A new Unit "rad" on every call.
    JavaPtr<Unit> getUnit() override;

    int32_t index = 0;
    JavaPtr<java::lang::String> name;
};

}  // namespace javax::microedition::sensor

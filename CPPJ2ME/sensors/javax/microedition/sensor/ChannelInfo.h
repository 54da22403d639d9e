// javax::microedition::sensor::ChannelInfo: the description of one channel of
// a sensor: its name, data type (TYPE_DOUBLE, TYPE_INT, TYPE_OBJECT), unit and
// measurement ranges.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace java::lang {
class String;
}

namespace javax::microedition::sensor {

class MeasurementRange;
class Unit;

class ChannelInfo : public virtual java::lang::Smart {
  public:
    static constexpr int32_t TYPE_DOUBLE = 1;
    static constexpr int32_t TYPE_INT = 2;
    static constexpr int32_t TYPE_OBJECT = 4;

    VX_CLASS_ID("javax.microedition.sensor.ChannelInfo")
    virtual float getAccuracy() = 0;
    virtual int32_t getDataType() = 0;
    virtual JavaPtr<JArray<JavaPtr<MeasurementRange>>> getMeasurementRanges() = 0;
    virtual JavaPtr<java::lang::String> getName() = 0;
    virtual int32_t getScale() = 0;
    virtual JavaPtr<Unit> getUnit() = 0;
    ~ChannelInfo() override = default;
};

}  // namespace javax::microedition::sensor

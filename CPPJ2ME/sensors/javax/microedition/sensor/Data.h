// javax::microedition::sensor::Data: the values of one channel collected in
// one buffer, with optional time stamps (ms since 1970), uncertainties and
// validities, one per value.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace java::lang {
class Object;
}

namespace javax::microedition::sensor {

class ChannelInfo;

class Data : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.sensor.Data")
    virtual JavaPtr<ChannelInfo> getChannelInfo() = 0;
    virtual JavaPtr<JArray<double>> getDoubleValues() = 0;
    virtual JavaPtr<JArray<int32_t>> getIntValues() = 0;
    virtual JavaPtr<JArray<JavaPtr<java::lang::Object>>> getObjectValues() = 0;
    virtual int64_t getTimestamp(int32_t index) = 0;
    virtual float getUncertainty(int32_t index) = 0;
    virtual bool isValid(int32_t index) = 0;
    ~Data() override = default;
};

}  // namespace javax::microedition::sensor

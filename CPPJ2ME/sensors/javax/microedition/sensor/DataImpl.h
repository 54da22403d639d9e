// javax::microedition::sensor::DataImpl: the runtime's Data. It keeps the
// arrays it is given (any may be null) and hands them out without copying;
// the value getters check the channel's data type, the per-value getters that
// their array was collected (IllegalStateException) and the index
// (IndexOutOfBoundsException). A DataImpl is filled by the delivery pass
// before anybody else sees it and then only read.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/sensor/Data.h"

namespace javax::microedition::sensor {

class DataImpl : public java::lang::Object, public virtual Data {
  public:
    using Doubles = JavaPtr<JArray<double>>;
    using Ints = JavaPtr<JArray<int32_t>>;
    using Objects = JavaPtr<JArray<JavaPtr<java::lang::Object>>>;
    using Longs = JavaPtr<JArray<long long>>;
    using Floats = JavaPtr<JArray<float>>;
    using Bools = JavaPtr<JArray<bool>>;

    DataImpl(const JavaPtr<ChannelInfo>& channelInfo, const Doubles& doubleValues,
             const Ints& intValues, const Objects& objectValues, const Longs& timestamps,
             const Floats& uncertainties, const Bools& validities);
    ~DataImpl() override = default;

    VX_CLASS_ID("javax.microedition.sensor.DataImpl")
    void* castAsTypeID(int32_t id) override;

    JavaPtr<ChannelInfo> getChannelInfo() override { return channelInfo; }
    Doubles getDoubleValues() override;
    Ints getIntValues() override;
    Objects getObjectValues() override;
    int64_t getTimestamp(int32_t index) override;
    float getUncertainty(int32_t index) override;
    bool isValid(int32_t index) override;

    JavaPtr<ChannelInfo> channelInfo;
    Doubles doubleValues;
    Ints intValues;
    Objects objectValues;
    Longs timestamps;
    Floats uncertainties;
    Bools validities;

  private:
    void requireType(int32_t type);
};

}  // namespace javax::microedition::sensor

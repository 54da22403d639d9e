// javax::microedition::sensor::sensorinfo_plane_tilt_internal: the tilt
// sensor: quantity "plane_angle", context type "device", model "iPhone", two
// double channels (pitch, roll) in radians, buffers of up to 256 values. Its
// string answers are new literals on every call (so == holds between them);
// getUrl is concatenated and compares only with equals. The channel
// descriptions are made once, on the first getChannelInfos, and shared by
// every caller from then on. Any thread.
#pragma once

#include <cstdint>
#include <mutex>

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/sensor/SensorInfo.h"

namespace javax::microedition::sensor {

class sensorinfo_plane_tilt_internal : public java::lang::Object, public virtual SensorInfo {
  public:
    static constexpr int32_t MAX_BUFFER_SIZE = 256;

    sensorinfo_plane_tilt_internal() noexcept = default;
    ~sensorinfo_plane_tilt_internal() override = default;

    VX_CLASS_ID("javax.microedition.sensor.sensorinfo_plane_tilt_internal")
    void* castAsTypeID(int32_t id) override;

    JavaPtr<JArray<JavaPtr<ChannelInfo>>> getChannelInfos() override;
    int32_t getConnectionType() override { return CONN_EMBEDDED; }
    StringRef getContextType() override;
    StringRef getDescription() override;
    int32_t getMaxBufferSize() override { return MAX_BUFFER_SIZE; }
    StringRef getModel() override;
    JavaPtr<java::lang::Object> getProperty(const StringRef&) override { return nullptr; }
    JavaPtr<JArray<StringRef>> getPropertyNames() override { return nullptr; }
    StringRef getQuantity() override;
    StringRef getUrl() override;
    bool isAvailable() override { return true; }
    bool isAvailabilityPushSupported() override { return false; }
    bool isConditionPushSupported() override { return false; }

    JavaPtr<JArray<JavaPtr<ChannelInfo>>> channelInfos;

  private:
    std::mutex channelInfosLock;
};

}  // namespace javax::microedition::sensor

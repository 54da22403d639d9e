/*
 * Supplies the fixed description of the tilt sensor and builds its two channel descriptions on
 * demand. The URL is put together from the quantity, context type and model answers, so changing
 * one of those also changes the URL that SensorManager::openConnection accepts.
 */
#include "javax/microedition/sensor/sensorinfo_plane_tilt_internal.h"

#include "java/lang/String.h"
#include "javax/microedition/sensor/channelinfo_internal.h"

namespace javax::microedition::sensor {

namespace {
JavaPtr<java::lang::String> literal(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}
}  // namespace

void* sensorinfo_plane_tilt_internal::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == SensorInfo::getClassTypeID()) {
        return static_cast<SensorInfo*>(this);
    }
    return Object::castAsTypeID(id);
}

JavaPtr<JArray<JavaPtr<ChannelInfo>>> sensorinfo_plane_tilt_internal::getChannelInfos() {
    // Without the lock two first callers could each build a list.
    // sensorconnection_internal::getChannel finds a channel by object identity, so both must get
    // the same descriptions.
    std::lock_guard<std::mutex> guard(channelInfosLock);
    if (channelInfos == nullptr) {
        JavaPtr<JArray<JavaPtr<ChannelInfo>>> infos(new JArray<JavaPtr<ChannelInfo>>(2));
        // The order is fixed by use: sensorconnection_internal::testConditions feeds pitch to slot
        // 0 and roll to slot 1.
        infos[0] = JavaPtr<ChannelInfo>(new channelinfo_internal(0));
        infos[1] = JavaPtr<ChannelInfo>(new channelinfo_internal(1));
        channelInfos = infos;
    }
    return channelInfos;
}

SensorInfo::StringRef sensorinfo_plane_tilt_internal::getContextType() {
    return literal("device");
}

SensorInfo::StringRef sensorinfo_plane_tilt_internal::getDescription() {
    return literal("Tilt info returned from the iPhone accelerometer");
}

SensorInfo::StringRef sensorinfo_plane_tilt_internal::getModel() {
    return literal("iPhone");
}

SensorInfo::StringRef sensorinfo_plane_tilt_internal::getQuantity() {
    return literal("plane_angle");
}

SensorInfo::StringRef sensorinfo_plane_tilt_internal::getUrl() {
    // Joins plane_angle, device and iPhone in that order with no spaces; a URL with the parts in
    // another order does not match.
    return literal("sensor:") + getQuantity() + literal(";context_type=") + getContextType() +
           literal(";model=") + getModel();
}

}  // namespace javax::microedition::sensor

/*
 * Ties an open connection to a sensor by its index in the manager's list and keeps the channels
 * handed out for it. The sensor is looked up again on each use, not stored. getChannel fills the
 * channel slots on request, and testConditions later walks those slots with each sample it is
 * given. The object's monitor guards the slots and the closing state.
 */
#include "javax/microedition/sensor/sensorconnection_internal.h"

#include "LockObject.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/String.h"
#include "javax/microedition/sensor/ChannelImpl.h"
#include "javax/microedition/sensor/ChannelInfo.h"
#include "javax/microedition/sensor/SensorInfo.h"
#include "javax/microedition/sensor/SensorManager.h"

namespace javax::microedition::sensor {

// Slots start out null, one per channel; an index with no sensor gives an array of length 0. The
// lookup takes the manager's list lock, so the caller must not hold it.
sensorconnection_internal::sensorconnection_internal(int32_t index) : sensorIndex(index) {
    JavaPtr<SensorInfo> info = getSensorInfo();
    JavaPtr<JArray<JavaPtr<ChannelInfo>>> infos =
        info == nullptr ? nullptr : info->getChannelInfos();
    channels = JavaPtr<JArray<JavaPtr<Channel>>>(
        new JArray<JavaPtr<Channel>>(infos == nullptr ? 0 : infos->length));
}

// A connection on the manager's list is held by it, so one being destroyed is
// not listed: only the state is left to settle.
sensorconnection_internal::~sensorconnection_internal() {
    state = STATE_CLOSED;
}

void* sensorconnection_internal::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == SensorConnection::getClassTypeID()) {
        return static_cast<SensorConnection*>(this);
    }
    if (id == javax::microedition::io::Connection::getClassTypeID()) {
        return static_cast<javax::microedition::io::Connection*>(this);
    }
    return Object::castAsTypeID(id);
}

void sensorconnection_internal::close() {
    {
        // The inner scope gives up the monitor before removeConnection takes the manager's lock,
        // so the two are not held together here. A pass walking an older list may still reach this
        // connection, by then marked closed.
        JavaPtr<LockObject> sync(startSync());
        state = STATE_CLOSED;
    }
    SensorManager::removeConnection(JavaPtr<javax::microedition::io::Connection>(this));
}

JavaPtr<Channel> sensorconnection_internal::getChannel(const JavaPtr<ChannelInfo>& channelInfo) {
    JavaPtr<SensorInfo> info = getSensorInfo();
    JavaPtr<JArray<JavaPtr<ChannelInfo>>> infos =
        info == nullptr ? nullptr : info->getChannelInfos();
    const int32_t count = infos == nullptr ? 0 : infos->length;
    // Both bounds are needed: channels keeps its length from construction, while the sensor list
    // can be replaced later.
    for (int32_t k = 0; k < count && k < channels->length; ++k) {
        if (infos[k] == channelInfo && channelInfo != nullptr) {
            // Testing and filling the slot under one monitor makes two threads asking at once get
            // the same channel.
            JavaPtr<LockObject> sync(startSync());
            if (channels[k] == nullptr) {
                channels[k] = JavaPtr<Channel>(jnew<ChannelImpl>(channelInfo));
            }
            return channels[k];
        }
    }
    return JavaPtr<Channel>(jnew<ChannelImpl>(channelInfo));
}

JavaPtr<JArray<int32_t>> sensorconnection_internal::getErrorCodes() {
    return JavaPtr<JArray<int32_t>>(new JArray<int32_t>(0));
}

JavaPtr<java::lang::String> sensorconnection_internal::getErrorText(int32_t) {
    throw java::lang::IllegalArgumentException();
}

JavaPtr<SensorInfo> sensorconnection_internal::getSensorInfo() {
    JavaPtr<JArray<JavaPtr<SensorInfo>>> all = SensorManager::findAllSensors();
    if (all == nullptr || sensorIndex < 0 || sensorIndex >= all->length) {
        return nullptr;
    }
    return all[sensorIndex];
}

// Channel k is tested against pitch for k = 0 and roll for the others. A
// channel never asked for has no conditions.
void sensorconnection_internal::testConditions(const TiltSample::Sample& sample) {
    for (int32_t k = 0;; ++k) {
        JavaPtr<ChannelImpl> channel;
        {
            JavaPtr<LockObject> sync(startSync());
            if (k >= channels->length) {
                return;
            }
            // The channel is picked under the monitor but fired after its release, so this method
            // does not hold the monitor while conditions run. The local pointer keeps the channel
            // alive meanwhile.
            channel = JavaPtr<ChannelImpl>(channels[k]);
        }
        if (channel != nullptr) {
            channel->fireConditions(JavaPtr<SensorConnection>(this),
                                    k == 0 ? sample.pitch : sample.roll, sample.timestamp);
        }
    }
}

}  // namespace javax::microedition::sensor

// javax::microedition::sensor::SensorConnection: an open connection to a
// sensor that collects its samples into a buffer of one Data per channel,
// for a registered DataListener (delivered by the service thread's pass) or
// for a caller waiting in getData. States: OPENED 1, LISTENING 2, CLOSED 4; a
// closed connection stays closed. Buffer sizes are values per channel (at
// most the sensor's maximum, 256; below 1 means that maximum); periods are
// milliseconds, of which the low 32 bits count (below 1: none).
// Threads: every operation may be called from any thread; the fields are
// guarded by this object's monitor, and listeners are called with no monitor
// held.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "javax/microedition/io/Connection.h"
#include "javax/microedition/sensor/TiltSample.h"

namespace javax::microedition::sensor {

class Channel;
class ChannelInfo;
class Data;
class DataListener;
class SensorInfo;

class SensorConnection : public virtual javax::microedition::io::Connection {
  public:
    using DataArray = JavaPtr<JArray<JavaPtr<Data>>>;

    static constexpr int32_t STATE_OPENED = 1;
    static constexpr int32_t STATE_LISTENING = 2;
    static constexpr int32_t STATE_CLOSED = 4;

    VX_CLASS_ID("javax.microedition.sensor.SensorConnection")
    ~SensorConnection() override = default;

    virtual JavaPtr<Channel> getChannel(const JavaPtr<ChannelInfo>& channelInfo) = 0;
    // getData(bufferSize, 0, false, false, false).
    virtual DataArray getData(int32_t bufferSize);
    // Waits, yielding, until bufferSize values per channel arrived or the
    // period ran out, and returns them (an empty array when none came).
    // Throws IllegalStateException while listening, or when it would wait on
    // the service thread for values only a later pass could bring (no
    // period); IOException when closed (also when closed during the wait);
    // IllegalArgumentException when neither the size nor the stored period is
    // positive, or the size is above the sensor's maximum.
    virtual DataArray getData(int32_t bufferSize, long long bufferingPeriod,
                              bool isTimestampIncluded, bool isUncertaintyIncluded,
                              bool isValidityIncluded);
    virtual JavaPtr<JArray<int32_t>> getErrorCodes() = 0;
    virtual JavaPtr<java::lang::String> getErrorText(int32_t errorCode) = 0;
    virtual JavaPtr<SensorInfo> getSensorInfo() = 0;
    virtual int32_t getState();
    // Stops listening: back to OPENED, unless closed.
    virtual void removeDataListener();
    virtual void setDataListener(const JavaPtr<DataListener>& listener, int32_t bufferSize);
    // NullPointerException for a null listener, IOException when closed,
    // IllegalArgumentException for a size above the sensor's maximum (the
    // state is then unchanged). Replaces an earlier listener and its buffer.
    virtual void setDataListener(const JavaPtr<DataListener>& listener, int32_t bufferSize,
                                 long long bufferingPeriod, bool isTimestampIncluded,
                                 bool isUncertaintyIncluded, bool isValidityIncluded);
    // Cuts the buffer's arrays to the values stored (monitor held).
    virtual void pruneDataReceived();

    // The delivery pass's visit of this connection (service thread): stores
    // the sample when fresh and collecting, and when the buffer is full or
    // the period ran out hands it to the listener, after resetting the
    // buffer. False when the connection was closed (nothing done).
    bool deliver(const TiltSample::Sample& sample, bool fresh);

    int32_t state = STATE_OPENED;
    JavaPtr<DataListener> listener;
    bool collecting = false;
    int32_t valueCount = 0;
    int32_t bufferSize = 0;
    int32_t bufferingPeriod = 0;
    int64_t deadline = 0;
    bool dataLost = false;
    bool timestampIncluded = false;
    bool uncertaintyIncluded = false;
    bool validityIncluded = false;
    DataArray data;

  protected:
    // The condition step for a fresh sample (no monitor held).
    virtual void testConditions(const TiltSample::Sample& sample) = 0;

  private:
    void startCollecting(int32_t size, long long period, bool timestamps, bool uncertainties,
                         bool validities);
    void storeSample(const TiltSample::Sample& sample);
    bool deliveryDue(int64_t now) const;
    bool waitIsOver();
};

}  // namespace javax::microedition::sensor

/*
 * Gathers tilt samples into one buffer per connection and hands it over by one of two routes:
 * deliver passes it to the registered listener, or getData waits for it and takes it. Both routes
 * begin with startCollecting, which resets the buffer; deliver then feeds storeSample, and
 * deliveryDue decides for both when the buffer is full or the period has run out. The buffer state
 * is shared between threads under the connection's monitor, which is released while getData waits
 * and before the application is called.
 */
#include "javax/microedition/sensor/SensorConnection.h"

#include <exception>

#include "LockObject.h"
#include "java/io/IOException.h"
#include "java/lang/IllegalArgumentException.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/System.h"
#include "java/lang/Thread.h"
#include "javax/microedition/sensor/ChannelInfo.h"
#include "javax/microedition/sensor/DataImpl.h"
#include "javax/microedition/sensor/DataListener.h"
#include "javax/microedition/sensor/SensorInfo.h"
#include "javax/microedition/sensor/SensorManager.h"

namespace javax::microedition::sensor {

namespace {

int64_t now() {
    return java::lang::System::currentTimeMillis();
}

// The low 32 bits of a period, as the connection stores it.
int32_t storedPeriod(long long period) {
    // The cut goes through unsigned types, so it keeps the bit pattern: 4294967297 becomes 1, and
    // 2147483648 becomes -2147483648, which counts as no period.
    return static_cast<int32_t>(static_cast<uint32_t>(static_cast<unsigned long long>(period)));
}

// A copy of the first count elements of array (null stays null).
template <class T>
JavaPtr<JArray<T>> firstOf(const JavaPtr<JArray<T>>& array, int32_t count) {
    if (array == nullptr) {
        return nullptr;
    }
    // count must not exceed the array's length; pruneDataReceived passes valueCount, which
    // storeSample keeps within bufferSize.
    JavaPtr<JArray<T>> copy(new JArray<T>(count));
    for (int32_t i = 0; i < count; ++i) {
        copy[i] = array[i];
    }
    return copy;
}

}  // namespace

int32_t SensorConnection::getState() {
    JavaPtr<LockObject> sync(startSync());
    return state;
}

void SensorConnection::setDataListener(const JavaPtr<DataListener>& newListener, int32_t size) {
    setDataListener(newListener, size, 0, false, false, false);
}

void SensorConnection::setDataListener(const JavaPtr<DataListener>& newListener, int32_t size,
                                       long long period, bool timestamps, bool uncertainties,
                                       bool validities) {
    if (newListener == nullptr) {
        throw java::lang::NullPointerException();
    }
    JavaPtr<LockObject> sync(startSync());
    if (state == STATE_CLOSED) {
        throw java::io::IOException();
    }
    // Only the upper limit is checked: a size below 1 passes and storeSample turns it into the
    // maximum. The throw comes before any field changes, so an earlier listener goes on
    // undisturbed.
    if (size > getSensorInfo()->getMaxBufferSize()) {
        throw java::lang::IllegalArgumentException();
    }
    state = STATE_LISTENING;
    startCollecting(size, period, timestamps, uncertainties, validities);
    listener = newListener;
}

void SensorConnection::removeDataListener() {
    JavaPtr<LockObject> sync(startSync());
    // A deliver that has already copied the listener still calls it after this method returns.
    listener = nullptr;
    collecting = false;
    if (state != STATE_CLOSED) {
        state = STATE_OPENED;
    }
}

SensorConnection::DataArray SensorConnection::getData(int32_t size) {
    return getData(size, 0, false, false, false);
}

SensorConnection::DataArray SensorConnection::getData(int32_t size, long long period,
                                                      bool timestamps, bool uncertainties,
                                                      bool validities) {
    {
        JavaPtr<LockObject> sync(startSync());
        if (state == STATE_LISTENING) {
            throw java::lang::IllegalStateException();
        }
        if (state == STATE_CLOSED) {
            throw java::io::IOException();
        }
        const int32_t stored = storedPeriod(period);
        // The stored period is tested, not the argument: size 0 with period 500 passes, while size
        // 0 with period 4294967296 throws, because that period is stored as 0.
        if ((size < 1 && stored < 1) || size > getSensorInfo()->getMaxBufferSize()) {
            throw java::lang::IllegalArgumentException();
        }
        // Only a later pass of this thread could fill the buffer.
        if (stored < 1 && SensorManager::isDeliveryThread()) {
            throw java::lang::IllegalStateException();
        }
        startCollecting(size, period, timestamps, uncertainties, validities);
    }
    // The monitor is free between polls, so deliver can store samples meanwhile; holding it across
    // the loop would keep the buffer from filling.
    while (!waitIsOver()) {
        java::lang::Thread::yield();
    }
    JavaPtr<LockObject> sync(startSync());
    // Keeps later passes from starting a new buffer once this one is taken.
    collecting = false;
    if (state == STATE_CLOSED) {
        throw java::io::IOException();
    }
    // The period ran out before the first sample, so the result has length 0 rather than one Data
    // per channel.
    if (data == nullptr) {
        return DataArray(new JArray<JavaPtr<Data>>(0));
    }
    pruneDataReceived();
    DataArray taken = data;
    data = nullptr;
    return taken;
}

void SensorConnection::pruneDataReceived() {
    // getData and deliver already hold this monitor when they call, so this relies on it being
    // reentrant.
    JavaPtr<LockObject> sync(startSync());
    if (data == nullptr || valueCount == bufferSize) {
        return;
    }
    DataArray pruned(new JArray<JavaPtr<Data>>(data->length));
    for (int32_t i = 0; i < data->length; ++i) {
        JavaPtr<DataImpl> old(data[i]);
        if (old == nullptr) {
            continue;
        }
        // With bufferSize 10 and valueCount 4, every collected array is cut to its first 4
        // elements; arrays that were not collected stay null.
        pruned[i] = JavaPtr<Data>(new DataImpl(
            old->channelInfo, firstOf(old->doubleValues, valueCount),
            firstOf(old->intValues, valueCount), firstOf(old->objectValues, valueCount),
            firstOf(old->timestamps, valueCount), firstOf(old->uncertainties, valueCount),
            firstOf(old->validities, valueCount)));
    }
    data = pruned;
}

bool SensorConnection::deliver(const TiltSample::Sample& sample, bool fresh) {
    JavaPtr<DataListener> deliverTo;
    DataArray handed;
    bool lost = false;
    {
        JavaPtr<LockObject> sync(startSync());
        if (state == STATE_CLOSED) {
            return false;
        }
        // Storing comes before the due test, so the sample that fills the buffer is delivered in
        // the same pass. Without a listener the buffer is left for the thread waiting in getData.
        if (fresh && collecting) {
            storeSample(sample);
        }
        if (listener != nullptr && deliveryDue(now())) {
            if (data != nullptr) {
                pruneDataReceived();
                deliverTo = listener;
                handed = data;
                lost = dataLost;
                // Dropping the reference makes storeSample allocate new arrays, so the ones handed
                // to the listener are not written again.
                data = nullptr;
                valueCount = 0;
                dataLost = false;
            }
            // Counted from now, not from the old deadline: with period 1000 and deadline 5000, a
            // pass at 5030 sets 6030. This also happens when no data came, in which case the
            // listener is not called.
            deadline = now() + bufferingPeriod;
        }
    }
    // The application runs with no monitor held; a failure of the conditions
    // does not keep the buffer from its listener.
    std::exception_ptr failure;
    if (fresh) {
        try {
            testConditions(sample);
        } catch (...) {
            failure = std::current_exception();
        }
    }
    if (deliverTo != nullptr) {
        try {
            deliverTo->dataReceived(JavaPtr<SensorConnection>(this), handed, lost);
        } catch (...) {
            // If both calls fail, the exception of the conditions is the one rethrown and the
            // listener's is dropped.
            if (!failure) {
                failure = std::current_exception();
            }
        }
    }
    if (failure) {
        std::rethrow_exception(failure);
    }
    return true;
}

void SensorConnection::startCollecting(int32_t size, long long period, bool timestamps,
                                       bool uncertainties, bool validities) {
    // Callers hold the monitor. Values of an earlier collection are discarded, and the arrays are
    // allocated only when the first sample arrives.
    bufferSize = size;
    bufferingPeriod = storedPeriod(period);
    timestampIncluded = timestamps;
    uncertaintyIncluded = uncertainties;
    validityIncluded = validities;
    valueCount = 0;
    dataLost = false;
    data = nullptr;
    deadline = now() + bufferingPeriod;
    collecting = true;
}

// Monitor held.
void SensorConnection::storeSample(const TiltSample::Sample& sample) {
    if (data == nullptr) {
        JavaPtr<SensorInfo> info = getSensorInfo();
        JavaPtr<JArray<JavaPtr<ChannelInfo>>> infos = info->getChannelInfos();
        if (bufferSize < 1) {
            bufferSize = info->getMaxBufferSize();
        }
        data = DataArray(new JArray<JavaPtr<Data>>(infos->length));
        for (int32_t i = 0; i < infos->length; ++i) {
            data[i] = JavaPtr<Data>(new DataImpl(
                infos[i], JavaPtr<JArray<double>>(new JArray<double>(bufferSize)), nullptr, nullptr,
                timestampIncluded ? JavaPtr<JArray<long long>>(new JArray<long long>(bufferSize))
                                  : nullptr,
                uncertaintyIncluded ? JavaPtr<JArray<float>>(new JArray<float>(bufferSize))
                                    : nullptr,
                validityIncluded ? JavaPtr<JArray<bool>>(new JArray<bool>(bufferSize)) : nullptr));
        }
    }
    // A full buffer keeps its older values and drops the new sample.
    if (valueCount >= bufferSize) {
        dataLost = true;
        return;
    }
    for (int32_t i = 0; i < data->length; ++i) {
        JavaPtr<DataImpl> element(data[i]);
        // Channel 0 takes pitch and any later one roll, so the order of getChannelInfos matters
        // here.
        element->doubleValues[valueCount] = i == 0 ? sample.pitch : sample.roll;
        if (element->timestamps != nullptr) {
            element->timestamps[valueCount] = sample.timestamp;
        }
        if (element->uncertainties != nullptr) {
            element->uncertainties[valueCount] = 0.0f;
        }
        if (element->validities != nullptr) {
            element->validities[valueCount] = true;
        }
    }
    // Raised once per sample, after all channels are written, so one index means the same sample
    // in each Data.
    ++valueCount;
}

// Monitor held.
bool SensorConnection::deliveryDue(int64_t time) const {
    // Both limits need their own test for 1 or more. Size 0 before the first sample would
    // otherwise compare 0 >= 0 and be due at once, and period 0 sets a deadline that is already
    // reached.
    return (bufferSize >= 1 && valueCount >= bufferSize) ||
           (bufferingPeriod >= 1 && time >= deadline);
}

bool SensorConnection::waitIsOver() {
    JavaPtr<LockObject> sync(startSync());
    // The closed test ends a wait that has no period and gets no more samples; getData then throws
    // IOException.
    return state == STATE_CLOSED || deliveryDue(now());
}

}  // namespace javax::microedition::sensor

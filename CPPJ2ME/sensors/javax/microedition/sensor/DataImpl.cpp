/*
 * Answers the getters of one channel's buffer from parallel arrays in which one index stands for
 * one sample. The whole-array getters first pass requireType, which compares the channel's
 * declared data type; the per-value getters go through elementAt, which checks the array and then
 * the index.
 */
#include "javax/microedition/sensor/DataImpl.h"

#include "java/lang/IllegalStateException.h"
#include "java/lang/IndexOutOfBoundsException.h"
#include "javax/microedition/sensor/ChannelInfo.h"

namespace javax::microedition::sensor {

namespace {

// Element index of array, after the checks every per-value getter makes.
template <class T>
T elementAt(const JavaPtr<JArray<T>>& array, int32_t index) {
    // Tested before the index because the range test reads the length; an array that was not
    // collected gives IllegalStateException whatever the index.
    if (array == nullptr) {
        throw java::lang::IllegalStateException();
    }
    // With length 3 the indexes 0 to 2 pass; -1 and 3 throw.
    if (index < 0 || index >= array->length) {
        throw java::lang::IndexOutOfBoundsException();
    }
    return array[index];
}

}  // namespace

DataImpl::DataImpl(const JavaPtr<ChannelInfo>& channelInfo, const Doubles& doubleValues,
                   const Ints& intValues, const Objects& objectValues, const Longs& timestamps,
                   const Floats& uncertainties, const Bools& validities)
    : channelInfo(channelInfo),
      doubleValues(doubleValues),
      intValues(intValues),
      objectValues(objectValues),
      timestamps(timestamps),
      uncertainties(uncertainties),
      validities(validities) {}

void* DataImpl::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == Data::getClassTypeID()) {
        // The cast moves the pointer to the virtual base Data, which a void* could not do later.
        return static_cast<Data*>(this);
    }
    return Object::castAsTypeID(id);
}

void DataImpl::requireType(int32_t type) {
    // A missing channel description counts as a wrong type.
    if (channelInfo == nullptr || channelInfo->getDataType() != type) {
        throw java::lang::IllegalStateException();
    }
}

DataImpl::Doubles DataImpl::getDoubleValues() {
    requireType(ChannelInfo::TYPE_DOUBLE);
    return doubleValues;
}

DataImpl::Ints DataImpl::getIntValues() {
    requireType(ChannelInfo::TYPE_INT);
    return intValues;
}

DataImpl::Objects DataImpl::getObjectValues() {
    requireType(ChannelInfo::TYPE_OBJECT);
    return objectValues;
}

int64_t DataImpl::getTimestamp(int32_t index) {
    return elementAt(timestamps, index);
}

float DataImpl::getUncertainty(int32_t index) {
    return elementAt(uncertainties, index);
}

bool DataImpl::isValid(int32_t index) {
    return elementAt(validities, index);
}

}  // namespace javax::microedition::sensor

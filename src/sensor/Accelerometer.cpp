/*
 * Turns raw sensor samples into three fixed-point axis values that the game can poll. Opening the
 * sensor derives a factor and an offset per channel from its first measurement range, publishes
 * them under the lock and only then registers the listener. Each delivery is matched to the axes
 * by channel name, scaled, and stored under the same lock, which the polling getter also takes to
 * copy the latest values out in a different axis order.
 */
#include "sensor/Accelerometer.h"

#include "JavaInt.h"
#include "LockObject.h"
#include "java/lang/String.h"
#include "javax/microedition/sensor/ChannelInfo.h"
#include "javax/microedition/sensor/Data.h"
#include "javax/microedition/sensor/MeasurementRange.h"
#include "javax/microedition/sensor/SensorConnection.h"
#include "javax/microedition/sensor/SensorInfo.h"

namespace sensor {

using javax::microedition::sensor::ChannelInfo;
using javax::microedition::sensor::Data;
using javax::microedition::sensor::MeasurementRange;
using javax::microedition::sensor::SensorInfo;

namespace {

// The game's fixed point (10 fraction bits), as core::math::FM counts it; the
// reader sits below the framework, so it names the two numbers itself.
constexpr int32_t FM_FIX = 10;
constexpr int32_t FM_ONE = 1 << FM_FIX;
// The span each axis is scaled to, in FM_ONE units: -6, +1, +1.
constexpr int32_t AXIS_SPAN[Accelerometer::AXES] = {-6 * FM_ONE, FM_ONE, FM_ONE};

}  // namespace

StaticHolder<Accelerometer::Statics> Accelerometer::statics;

Accelerometer::Statics::Statics() : QUANTITY(new java::lang::String("acceleration")) {}

void Accelerometer::Accelerometer_globalStaticCreate() {
    statics.create();
}

Accelerometer::~Accelerometer() = default;

void* Accelerometer::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == DataListener::getClassTypeID()) {
        // The cast must happen before the conversion to void*, because the listener base may sit
        // at another address than the object itself.
        return static_cast<DataListener*>(this);
    }
    return SensorBase::castAsTypeID(id);
}

void Accelerometer::open(const JavaPtr<java::lang::String>& quantity,
                         const JavaPtr<java::lang::String>& contextType) {
    SensorBase::open(quantity, contextType);
}

void Accelerometer::open() {
    open(JavaPtr<java::lang::String>(new java::lang::String("plane_angle")),
         SensorInfo::CONTEXT_TYPE_DEVICE());
    // Without a sensor the arrays keep what they held and no listener is registered.
    if (!isSensorAvailable()) {
        return;
    }
    Ints newValues(new JArray<int32_t>(AXES));
    Ints newOffsets(new JArray<int32_t>(AXES));
    Ints newFactors(new JArray<int32_t>(AXES));
    JavaPtr<JArray<JavaPtr<java::lang::String>>> names(
        new JArray<JavaPtr<java::lang::String>>(AXES));
    Ints types(new JArray<int32_t>(AXES));
    JavaPtr<JArray<JavaPtr<ChannelInfo>>> infos = getSensorInfo()->getChannelInfos();
    const int32_t channels = infos == nullptr ? 0 : infos->length;
    for (int32_t i = 0; i < channels && i < AXES; ++i) {
        names[i] = infos[i]->getName();
        types[i] = infos[i]->getDataType();
        JavaPtr<JArray<JavaPtr<MeasurementRange>>> ranges = infos[i]->getMeasurementRanges();
        // A channel without a range keeps the factor and offset its arrays started with.
        if (ranges == nullptr || ranges->length < 1) {
            continue;
        }
        const double min = ranges[0]->getSmallestValue();
        const double max = ranges[0]->getLargestValue();
        // The doubling below makes the whole range cover twice the span, from -span to +span. For
        // a range of -2 to 2 and a span of 1024, f is 1048576 / 4 * 2 = 524288, so a sample of 1
        // gives 524288 >> 10 = 512.
        double f = (static_cast<double>(AXIS_SPAN[i]) * FM_ONE) / (max - min);
        f = f + f;
        newFactors[i] = jv::d2i(f);
        // The offset brings the middle of the range to 0.
        const double mid = min + (max - min) * 0.5;
        // For a range of 0 to 4 and a span of 1024, mid * f is 2 * 524288, so the offset is -1024:
        // sample 0 gives -1024 and sample 4 gives 1024.
        newOffsets[i] = -jv::shr(jv::d2i(mid * f), FM_FIX);
    }
    {
        // The arrays are filled before the lock is taken and swapped in together, so a delivery
        // never pairs new factors with old offsets or names.
        JavaPtr<LockObject> sync(startSync());
        values = newValues;
        offsets = newOffsets;
        factors = newFactors;
        channelNames = names;
        channelTypes = types;
    }
    // Registered last, so that the first delivery already finds the scaling arrays in place.
    getSensor()->setDataListener(JavaPtr<DataListener>(this), 1);
}

void Accelerometer::dataReceived(const JavaPtr<javax::microedition::sensor::SensorConnection>&,
                                 const DataArray& data, bool) {
    Ints f;
    Ints o;
    Ints types;
    JavaPtr<JArray<JavaPtr<java::lang::String>>> names;
    {
        // Only the references are taken under the lock; the arithmetic then runs on this set even
        // if another open replaces the fields.
        JavaPtr<LockObject> sync(startSync());
        f = factors;
        o = offsets;
        types = channelTypes;
        names = channelNames;
    }
    if (data == nullptr || names == nullptr) {
        return;
    }
    // An axis that gets no usable sample in this delivery is stored as 0, not left at its previous
    // value.
    int32_t built[AXES] = {0, 0, 0};
    for (int32_t i = 0; i < data->length && i < AXES; ++i) {
        if (data[i] == nullptr || data[i]->getChannelInfo() == nullptr) {
            continue;
        }
        JavaPtr<java::lang::String> name = data[i]->getChannelInfo()->getName();
        for (int32_t j = 0; j < AXES; ++j) {
            if (name == nullptr || names[j] == nullptr || !name->equals(names[j])) {
                continue;
            }
            // Only the first value of each channel counts.
            if (types[i] == ChannelInfo::TYPE_INT) {
                Ints samples = data[i]->getIntValues();
                if (samples != nullptr && samples->length > 0) {
                    // Multiplying as unsigned makes an overflow wrap as in Java, where signed
                    // overflow would be undefined in C++.
                    const int32_t product = static_cast<int32_t>(static_cast<uint32_t>(f[j]) *
                                                                 static_cast<uint32_t>(samples[0]));
                    built[j] += o[j] + jv::shr(product, FM_FIX);
                }
            } else if (types[i] == ChannelInfo::TYPE_DOUBLE) {
                JavaPtr<JArray<double>> samples = data[i]->getDoubleValues();
                if (samples != nullptr && samples->length > 0) {
                    // The product stays a double until after the multiplication, so fractions of a
                    // sample count: 0.5 * 524288 >> 10 is 256.
                    const double product = f[j] * samples[0];
                    built[j] += o[j] + jv::shr(jv::d2i(product), FM_FIX);
                }
            }
        }
    }
    // All three axes are written under one lock, so a reader never sees a mix of two deliveries.
    JavaPtr<LockObject> sync(startSync());
    for (int32_t j = 0; j < AXES; ++j) {
        values[j] = built[j];
    }
}

void Accelerometer::getAcceleration(const Ints& out) {
    JavaPtr<LockObject> sync(startSync());
    // On any of these conditions out is left untouched, so the caller keeps whatever it put there.
    if (!sensorAvailable || values == nullptr || out == nullptr || out->length < AXES) {
        return;
    }
    // The first two axes change places: stored values of -3072, 512, 0 come out as 512, -3072, 0,
    // which puts the axis with the span of six in out[1].
    out[0] = values[1];
    out[1] = values[0];
    out[2] = values[2];
}

}  // namespace sensor

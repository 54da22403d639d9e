/*
 * Describes one channel of the tilt sensor, with the index given at construction choosing both its
 * name and its range. Index 1 is roll; any other index is treated as pitch.
 */
#include "javax/microedition/sensor/channelinfo_internal.h"

#include "java/lang/Math.h"
#include "java/lang/String.h"
#include "javax/microedition/sensor/MeasurementRange.h"
#include "javax/microedition/sensor/Unit.h"

namespace javax::microedition::sensor {

namespace {
// The resolution is a float constant widened: 0.004999999888241291.
constexpr float RESOLUTION = 0.005f;
}  // namespace

channelinfo_internal::channelinfo_internal(int32_t index)
    : index(index), name(new java::lang::String(index == 1 ? "roll" : "pitch")) {}

void* channelinfo_internal::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    // The cast to the base matters: ChannelInfo is a virtual base, so its address can differ from
    // that of the whole object.
    if (id == ChannelInfo::getClassTypeID()) {
        return static_cast<ChannelInfo*>(this);
    }
    return Object::castAsTypeID(id);
}

JavaPtr<JArray<JavaPtr<MeasurementRange>>> channelinfo_internal::getMeasurementRanges() {
    const double pi = java::lang::Math::PI;
    const bool roll = index == 1;
    JavaPtr<JArray<JavaPtr<MeasurementRange>>> ranges(new JArray<JavaPtr<MeasurementRange>>(1));
    // Roll spans a full turn and pitch half of one, matching the angles that
    // TiltSample::fromAcceleration produces.
    ranges[0] = jnew<MeasurementRange>(roll ? -pi : pi * -0.5, roll ? pi : pi * 0.5,
                                       static_cast<double>(RESOLUTION));
    return ranges;
}

JavaPtr<Unit> channelinfo_internal::getUnit() {
    return Unit::getUnit(JavaPtr<java::lang::String>(new java::lang::String("rad")));
}

}  // namespace javax::microedition::sensor

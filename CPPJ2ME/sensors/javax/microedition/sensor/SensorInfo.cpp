/*
 * Creates the context-type and property-name strings as one Statics object kept in a StaticHolder,
 * with literal wrapping each C string in a new Java String.
 */
#include "javax/microedition/sensor/SensorInfo.h"

#include "java/lang/String.h"

namespace javax::microedition::sensor {

StaticHolder<SensorInfo::Statics> SensorInfo::statics;

namespace {
JavaPtr<java::lang::String> literal(const char* text) {
    return JavaPtr<java::lang::String>(new java::lang::String(text));
}
}  // namespace

SensorInfo::Statics::Statics()
    : CONTEXT_TYPE_AMBIENT(literal("ambient")),
      CONTEXT_TYPE_DEVICE(literal("device")),
      CONTEXT_TYPE_USER(literal("user")),
      CONTEXT_TYPE_VEHICLE(literal("vehicle")),
      PROP_IS_CONTROLLABLE(literal("controllable")),
      PROP_IS_REPORTING_ERRORS(literal("errorsReported")),
      PROP_LATITUDE(literal("latitude")),
      PROP_LOCATION(literal("location")),
      PROP_LONGITUDE(literal("longitude")),
      PROP_MAX_RATE(literal("maxSamplingRate")),
      PROP_VENDOR(literal("vendor")),
      PROP_VERSION(literal("version")) {}

void SensorInfo::SensorInfo_staticInit() {
    // The call is made for its effect of building the strings early, during the runtime's static
    // set-up; its result is not needed here.
    statics.create();
}

}  // namespace javax::microedition::sensor

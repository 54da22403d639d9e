// javax::microedition::sensor::SensorInfo: the description of one sensor: its
// quantity, context type, model, URL, channels and limits. The CONTEXT_TYPE_*
// and PROP_* names are literal strings made by SensorInfo_staticInit (the
// runtime's static set-up) or on first use.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "StaticHolder.h"
#include "java/lang/Smart.h"

namespace java::lang {
class Object;
class String;
}  // namespace java::lang

namespace javax::microedition::sensor {

class ChannelInfo;

// The manager matches sensors on the text of getQuantity, getContextType and getUrl, so an
// implementation has to answer with the same text each time. Smart is a virtual base so that a
// class joining this interface to another one that also inherits Smart virtually holds a single
// Smart part.
class SensorInfo : public virtual java::lang::Smart {
  public:
    using StringRef = JavaPtr<java::lang::String>;

    static constexpr int32_t CONN_EMBEDDED = 1;

    VX_CLASS_ID("javax.microedition.sensor.SensorInfo")
    virtual JavaPtr<JArray<JavaPtr<ChannelInfo>>> getChannelInfos() = 0;
    virtual int32_t getConnectionType() = 0;
    virtual StringRef getContextType() = 0;
    virtual StringRef getDescription() = 0;
    virtual int32_t getMaxBufferSize() = 0;
    virtual StringRef getModel() = 0;
    // A caller must be ready for null here and from getPropertyNames: the tilt sensor answers null
    // to both, whatever the name.
    virtual JavaPtr<java::lang::Object> getProperty(const StringRef& name) = 0;
    virtual JavaPtr<JArray<StringRef>> getPropertyNames() = 0;
    virtual StringRef getQuantity() = 0;
    virtual StringRef getUrl() = 0;
    virtual bool isAvailable() = 0;
    virtual bool isAvailabilityPushSupported() = 0;
    virtual bool isConditionPushSupported() = 0;
    ~SensorInfo() override = default;

    // The strings sit together in one struct behind the holder, so they come into being as a set
    // and not one by one.
    struct Statics {
        Statics();
        StringRef CONTEXT_TYPE_AMBIENT;
        StringRef CONTEXT_TYPE_DEVICE;
        StringRef CONTEXT_TYPE_USER;
        StringRef CONTEXT_TYPE_VEHICLE;
        StringRef PROP_IS_CONTROLLABLE;
        StringRef PROP_IS_REPORTING_ERRORS;
        StringRef PROP_LATITUDE;
        StringRef PROP_LOCATION;
        StringRef PROP_LONGITUDE;
        StringRef PROP_MAX_RATE;
        StringRef PROP_VENDOR;
        StringRef PROP_VERSION;
    };
    static StaticHolder<Statics> statics;
    static void SensorInfo_staticInit();
    // These accessors go through create(), so they work whether or not SensorInfo_staticInit has
    // run before. They return a JavaPtr by value, so a caller cannot replace the shared one.
    static StringRef CONTEXT_TYPE_AMBIENT() { return statics.create().CONTEXT_TYPE_AMBIENT; }
    static StringRef CONTEXT_TYPE_DEVICE() { return statics.create().CONTEXT_TYPE_DEVICE; }
    static StringRef CONTEXT_TYPE_USER() { return statics.create().CONTEXT_TYPE_USER; }
    static StringRef CONTEXT_TYPE_VEHICLE() { return statics.create().CONTEXT_TYPE_VEHICLE; }
};

}  // namespace javax::microedition::sensor

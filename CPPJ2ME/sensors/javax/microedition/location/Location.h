// javax::microedition::location::Location: one fix (or an invalid stand-in
// for one): its qualified coordinates, time stamp in milliseconds since 1970
// (the runtime clock), method, course and speed, and the platform's text.
// Made by the location provider; applications only read it. Once handed out
// a Location is not changed, so it may be read from any thread.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace java::lang {
class String;
}

namespace javax::microedition::location {

class AddressInfo;
class QualifiedCoordinates;

class Location : public java::lang::Object {
  public:
    VX_CLASS(Location, Object, "javax.microedition.location.Location")

    // Null references, course and speed 0.0, method 0, time stamp -1, invalid.
    Location* VELMinvokeconstructor();

    virtual JavaPtr<AddressInfo> getAddressInfo();
    virtual float getCourse();
    // The text of the fix for "text/plain" (compared by content); null for
    // any other type and for a null one.
    virtual JavaPtr<java::lang::String> getExtraInfo(const JavaPtr<java::lang::String>& mimeType);
    virtual int32_t getLocationMethod();
    virtual JavaPtr<QualifiedCoordinates> getQualifiedCoordinates();
    virtual float getSpeed();
    // Milliseconds since 1970.
    virtual int64_t getTimestamp();
    virtual bool isValid();

    JavaPtr<AddressInfo> addressInfo;
    float course = 0;  // degrees
    float speed = 0;   // metres a second
    JavaPtr<java::lang::String> extraInfo;
    int32_t locationMethod = 0;
    JavaPtr<QualifiedCoordinates> qualifiedCoordinates;
    int64_t timestamp = 0;
    bool valid = false;
};

}  // namespace javax::microedition::location

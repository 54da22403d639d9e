/*
 * Fills a location record with its empty state and then hands its fields out unchanged. The code
 * that makes a fix writes the public fields directly after construction, so the getters do no
 * checking, and a reader should ask isValid before relying on the rest.
 */
#include "javax/microedition/location/Location.h"

#include "java/lang/String.h"
#include "javax/microedition/location/AddressInfo.h"
#include "javax/microedition/location/QualifiedCoordinates.h"

namespace javax::microedition::location {

Location* Location::VELMinvokeconstructor() {
    Object::VELMinvokeconstructor();
    addressInfo = nullptr;
    course = 0;
    speed = 0;
    extraInfo = nullptr;
    locationMethod = 0;
    qualifiedCoordinates = nullptr;
    // Replaces the field's initial 0, so an unstamped record cannot pass for one taken at the
    // start of 1970.
    timestamp = -1;
    valid = false;
    return this;
}

JavaPtr<AddressInfo> Location::getAddressInfo() {
    return addressInfo;
}

float Location::getCourse() {
    return course;
}

JavaPtr<java::lang::String> Location::getExtraInfo(const JavaPtr<java::lang::String>& mimeType) {
    // equals is called on mimeType itself, so null has to be turned away first.
    if (mimeType == nullptr) {
        return nullptr;
    }
    JavaPtr<java::lang::String> plainText(new java::lang::String("text/plain"));
    return mimeType->equals(plainText) ? extraInfo : nullptr;
}

int32_t Location::getLocationMethod() {
    return locationMethod;
}

JavaPtr<QualifiedCoordinates> Location::getQualifiedCoordinates() {
    return qualifiedCoordinates;
}

float Location::getSpeed() {
    return speed;
}

int64_t Location::getTimestamp() {
    return timestamp;
}

bool Location::isValid() {
    return valid;
}

}  // namespace javax::microedition::location

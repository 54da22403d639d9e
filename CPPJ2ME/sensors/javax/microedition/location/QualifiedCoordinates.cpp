/*
 * Adds two accuracy values to a coordinate pair and altitude, storing them as given. Construction
 * runs the base part first and then goes through the setters, which are virtual.
 */
#include "javax/microedition/location/QualifiedCoordinates.h"

namespace javax::microedition::location {

QualifiedCoordinates* QualifiedCoordinates::VELMinvokeconstructor(double latitude, double longitude,
                                                                  float altitude,
                                                                  float horizontalAccuracy,
                                                                  float verticalAccuracy) {
    // Throws for a latitude or longitude out of range, in which case the accuracies below are not
    // set.
    Coordinates::VELMinvokeconstructor(latitude, longitude, altitude);
    setHorizontalAccuracy(horizontalAccuracy);
    setVerticalAccuracy(verticalAccuracy);
    return this;
}

float QualifiedCoordinates::getHorizontalAccuracy() {
    return horizontalAccuracy;
}

float QualifiedCoordinates::getVerticalAccuracy() {
    return verticalAccuracy;
}

void QualifiedCoordinates::setHorizontalAccuracy(float accuracy) {
    horizontalAccuracy = accuracy;
}

void QualifiedCoordinates::setVerticalAccuracy(float accuracy) {
    verticalAccuracy = accuracy;
}

}  // namespace javax::microedition::location

// javax::microedition::location::QualifiedCoordinates: Coordinates with a
// horizontal and a vertical accuracy in metres (32-bit, not checked). A value
// object: no locking; one thread at a time.
#pragma once

#include "javax/microedition/location/Coordinates.h"

namespace javax::microedition::location {

class QualifiedCoordinates : public Coordinates {
  public:
    VX_CLASS(QualifiedCoordinates, Coordinates, "javax.microedition.location.QualifiedCoordinates")

    // Degrees, degrees, then metres; the range checks of Coordinates.
    QualifiedCoordinates* VELMinvokeconstructor(double latitude, double longitude, float altitude,
                                                float horizontalAccuracy, float verticalAccuracy);

    virtual float getHorizontalAccuracy();
    virtual float getVerticalAccuracy();
    virtual void setHorizontalAccuracy(float accuracy);
    virtual void setVerticalAccuracy(float accuracy);

    float horizontalAccuracy = 0;  // metres
    float verticalAccuracy = 0;    // metres
};

}  // namespace javax::microedition::location

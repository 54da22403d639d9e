// javax::microedition::location::Coordinates: a point on the WGS 84 ellipsoid,
// latitude and longitude in degrees (64-bit), altitude in metres (32-bit, NaN
// allowed). The constructor body and the latitude and longitude setters refuse
// values outside [-90, 90] and [-180, 180) with IllegalArgumentException and
// then leave the object as it was; NaN is not refused. distance works through
// the runtime's own Math (sine, cosine, square root), so its results are the
// same on every machine. A value object: no locking; one thread at a time.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace javax::microedition::location {

class Coordinates : public java::lang::Object {
  public:
    VX_CLASS(Coordinates, Object, "javax.microedition.location.Coordinates")

    // Degrees, degrees, metres.
    Coordinates* VELMinvokeconstructor(double latitude, double longitude, float altitude);

    // Always 0.0 (degrees).
    virtual float azimuthTo(const JavaPtr<Coordinates>& to);
    // The distance along the ellipsoid's surface to another point, in metres;
    // NaN when a coordinate of either point is NaN. A null point throws
    // NullPointerException.
    virtual float distance(const JavaPtr<Coordinates>& to);
    virtual float getAltitude();
    virtual double getLatitude();
    virtual double getLongitude();
    virtual void setAltitude(float altitude);
    virtual void setLatitude(double latitude);
    virtual void setLongitude(double longitude);

    double longitude = 0;  // degrees
    double latitude = 0;   // degrees
    float altitude = 0;    // metres
};

}  // namespace javax::microedition::location

#include "javax/microedition/location/Coordinates.h"

#include <cmath>

#include "java/lang/IllegalArgumentException.h"
#include "java/lang/Math.h"
#include "java/lang/NullPointerException.h"

namespace javax::microedition::location {

using java::lang::Math;

namespace {

// The WGS 84 semi-axes, in metres.
constexpr double SEMI_MAJOR_AXIS = 6378137.0;
constexpr double SEMI_MINOR_AXIS = 6356752.314245;
// Bisection rounds for the central angle: pi / 2^25 of a radian is under
// 0.6 m on the surface.
constexpr int ANGLE_ROUNDS = 25;

// Written so that NaN passes, as the checks always did.
bool latitudeRefused(double latitude) {
    return latitude < -90.0 || latitude > 90.0;
}
bool longitudeRefused(double longitude) {
    return longitude < -180.0 || longitude >= 180.0;
}

struct Cartesian {
    double x;
    double y;
    double z;
    double length;
};

Cartesian onEllipsoid(double latitudeDegrees, double longitudeDegrees) {
    const double phi = Math::toRadians(latitudeDegrees);
    const double lambda = Math::toRadians(longitudeDegrees);
    Cartesian p;
    p.x = SEMI_MAJOR_AXIS * Math::cos(phi) * Math::cos(lambda);
    p.y = SEMI_MAJOR_AXIS * Math::cos(phi) * Math::sin(lambda);
    p.z = SEMI_MINOR_AXIS * Math::sin(phi);
    p.length = Math::sqrt(p.x * p.x + p.y * p.y + p.z * p.z);
    return p;
}

// The angle whose cosine is c, in radians. Rounding puts the cosine of two
// equal or opposite points just outside [-1, 1], so those ends are taken as
// exactly 0 and pi.
double centralAngle(double c) {
    if (c >= 1.0) {
        return 0;
    }
    if (c <= -1.0) {
        return Math::PI;
    }
    double lo = 0;
    double hi = Math::PI;
    for (int round = 0; round < ANGLE_ROUNDS && lo != hi; ++round) {
        const double mid = (lo + hi) * 0.5;
        const double m = Math::cos(mid);
        if (m == c) {
            lo = mid;
            hi = mid;
        } else if (c < m) {
            lo = mid;  // the angle lies above mid
        } else {
            hi = mid;
        }
    }
    return (lo + hi) * 0.5;
}

}  // namespace

Coordinates* Coordinates::VELMinvokeconstructor(double latitude, double longitude, float altitude) {
    Object::VELMinvokeconstructor();
    if (latitudeRefused(latitude) || longitudeRefused(longitude)) {
        throw java::lang::IllegalArgumentException();
    }
    setLatitude(latitude);
    setLongitude(longitude);
    setAltitude(altitude);
    return this;
}

float Coordinates::azimuthTo(const JavaPtr<Coordinates>&) {
    return 0.0f;
}

float Coordinates::distance(const JavaPtr<Coordinates>& to) {
    if (to == nullptr) {
        throw java::lang::NullPointerException();
    }
    const double lat1 = getLatitude();
    const double lon1 = getLongitude();
    const double lat2 = to->getLatitude();
    const double lon2 = to->getLongitude();
    // The runtime's square root and the bisection find nothing in NaN.
    if (std::isnan(lat1) || std::isnan(lon1) || std::isnan(lat2) || std::isnan(lon2)) {
        return std::nanf("");
    }
    // One point: rounding puts the cosine of its vector with itself up to an
    // ulp either side of 1, and just below 1 the bisection ends at its last
    // round's 0.3 m, not at 0.
    if (lat1 == lat2 && lon1 == lon2) {
        return 0.0f;
    }
    const Cartesian a = onEllipsoid(lat1, lon1);
    const Cartesian b = onEllipsoid(lat2, lon2);
    const double c = (a.x * b.x + a.y * b.y + a.z * b.z) / (a.length * b.length);
    const double theta = centralAngle(c);
    return static_cast<float>(theta * (a.length + b.length) * 0.5);
}

float Coordinates::getAltitude() {
    return altitude;
}

double Coordinates::getLatitude() {
    return latitude;
}

double Coordinates::getLongitude() {
    return longitude;
}

void Coordinates::setAltitude(float value) {
    altitude = value;
}

void Coordinates::setLatitude(double value) {
    if (latitudeRefused(value)) {
        throw java::lang::IllegalArgumentException();
    }
    latitude = value;
}

void Coordinates::setLongitude(double value) {
    if (longitudeRefused(value)) {
        throw java::lang::IllegalArgumentException();
    }
    longitude = value;
}

}  // namespace javax::microedition::location

// javax::microedition::location::ProximityListener: told once when a
// published fix comes within a registration's radius of its coordinates, on
// the runtime's service thread inside the location poll; the registration is
// gone by then.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::location {

class Coordinates;
class Location;

class ProximityListener : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.location.ProximityListener")
    virtual void proximityEvent(const JavaPtr<Coordinates>& coordinates,
                                const JavaPtr<Location>& location) = 0;
    ~ProximityListener() override = default;
};

}  // namespace javax::microedition::location

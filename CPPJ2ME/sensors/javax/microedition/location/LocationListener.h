// javax::microedition::location::LocationListener: receives a provider's
// fixes (or invalid locations when none is fresh) at the provider's interval,
// on the runtime's service thread, inside the location poll; a listener that
// blocks stalls the service loop.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::location {

class Location;
class LocationProvider;

class LocationListener : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.location.LocationListener")
    virtual void locationUpdated(const JavaPtr<LocationProvider>& provider,
                                 const JavaPtr<Location>& location) = 0;
    ~LocationListener() override = default;
};

}  // namespace javax::microedition::location

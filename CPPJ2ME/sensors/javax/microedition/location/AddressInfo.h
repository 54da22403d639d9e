// javax::microedition::location::AddressInfo: the postal address of a fix.
// No fix of this platform carries one, so a Location's address is always
// null; the class exists for the reference type.
#pragma once

#include "ClassId.h"
#include "java/lang/Object.h"

namespace javax::microedition::location {

class AddressInfo : public java::lang::Object {
  public:
    VX_CLASS(AddressInfo, Object, "javax.microedition.location.AddressInfo")
};

}  // namespace javax::microedition::location

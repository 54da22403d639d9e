// javax::microedition::sensor::Unit: a unit by its symbol ("rad"); no table
// of units, no check.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"

namespace javax::microedition::sensor {

class Unit : public java::lang::Object {
  public:
    VX_CLASS(Unit, Object, "javax.microedition.sensor.Unit")

    // A new Unit holding symbol.
    static JavaPtr<Unit> getUnit(const JavaPtr<java::lang::String>& symbol) {
        JavaPtr<Unit> unit(new Unit());
        unit->symbol = symbol;
        return unit;
    }
    JavaPtr<java::lang::String> toString() override { return symbol; }

    JavaPtr<java::lang::String> symbol;
};

}  // namespace javax::microedition::sensor

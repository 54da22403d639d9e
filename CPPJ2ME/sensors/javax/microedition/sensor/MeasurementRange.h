// javax::microedition::sensor::MeasurementRange: one range a channel measures
// in, in the channel's unit; the three values are kept as given.
#pragma once

#include "ClassId.h"
#include "java/lang/Object.h"

namespace javax::microedition::sensor {

class MeasurementRange : public java::lang::Object {
  public:
    VX_CLASS(MeasurementRange, Object, "javax.microedition.sensor.MeasurementRange")

    MeasurementRange* VELMinvokeconstructor(double smallest, double largest, double resolution) {
        smallestValue = smallest;
        largestValue = largest;
        this->resolution = resolution;
        return this;
    }

    virtual double getLargestValue() { return largestValue; }
    virtual double getResolution() { return resolution; }
    virtual double getSmallestValue() { return smallestValue; }

    double smallestValue = 0;
    double largestValue = 0;
    double resolution = 0;
};

}  // namespace javax::microedition::sensor

// javax::microedition::sensor::ConditionListener: told once, on the service
// thread, when a condition it registered is met; the condition is removed
// before the call.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace javax::microedition::sensor {

class Condition;
class Data;
class SensorConnection;

class ConditionListener : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.sensor.ConditionListener")
    virtual void conditionMet(const JavaPtr<SensorConnection>& connection,
                              const JavaPtr<Data>& data, const JavaPtr<Condition>& condition) = 0;
    ~ConditionListener() override = default;
};

}  // namespace javax::microedition::sensor

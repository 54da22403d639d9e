/*
 * Builds the five operator names as one group in a StaticHolder; Condition_staticInit and the OP_*
 * accessors all go through create(), so they read the same set of strings.
 */
#include "javax/microedition/sensor/Condition.h"

#include "java/lang/String.h"

namespace javax::microedition::sensor {

StaticHolder<Condition::Statics> Condition::statics;

Condition::Statics::Statics()
    : OP_EQUALS(new java::lang::String("eq")),
      OP_GREATER_THAN(new java::lang::String("gt")),
      OP_GREATER_THAN_OR_EQUALS(new java::lang::String("ge")),
      OP_LESS_THAN(new java::lang::String("lt")),
      OP_LESS_THAN_OR_EQUALS(new java::lang::String("le")) {}

void Condition::Condition_staticInit() {
    statics.create();
}

}  // namespace javax::microedition::sensor

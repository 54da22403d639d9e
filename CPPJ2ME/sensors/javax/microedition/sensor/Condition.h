// javax::microedition::sensor::Condition: a test of one channel value,
// implemented by the application; the delivery pass asks isMet on the service
// thread. The operator names OP_* are literal strings made by
// Condition_staticInit (the runtime's static set-up) or on first use.
#pragma once

#include "ClassId.h"
#include "JavaPtr.h"
#include "StaticHolder.h"
#include "java/lang/Smart.h"

namespace java::lang {
class String;
}

namespace javax::microedition::sensor {

class Condition : public virtual java::lang::Smart {
  public:
    using StringRef = JavaPtr<java::lang::String>;

    VX_CLASS_ID("javax.microedition.sensor.Condition")
    virtual bool isMet(double value) = 0;
    ~Condition() override = default;

    struct Statics {
        Statics();
        StringRef OP_EQUALS;
        StringRef OP_GREATER_THAN;
        StringRef OP_GREATER_THAN_OR_EQUALS;
        StringRef OP_LESS_THAN;
        StringRef OP_LESS_THAN_OR_EQUALS;
    };
    static StaticHolder<Statics> statics;
    static void Condition_staticInit();
    static StringRef OP_EQUALS() { return statics.create().OP_EQUALS; }
    static StringRef OP_GREATER_THAN() { return statics.create().OP_GREATER_THAN; }
    static StringRef OP_GREATER_THAN_OR_EQUALS() {
        return statics.create().OP_GREATER_THAN_OR_EQUALS;
    }
    static StringRef OP_LESS_THAN() { return statics.create().OP_LESS_THAN; }
    static StringRef OP_LESS_THAN_OR_EQUALS() { return statics.create().OP_LESS_THAN_OR_EQUALS; }
};

}  // namespace javax::microedition::sensor

// The class registry behind Class::forName and Class::newInstance: the ten
// dotted names the game creates by name (the canvas, the 2D target, the sound
// implementation, the renderer and the math classes of the temporaries
// pools). A name whose class does not exist yet has no factory and answers
// null. Registered once at start-up, before other threads run.
#pragma once

#include "java/lang/Class.h"

namespace stubinfo {

constexpr int APPLICATION_CLASS_COUNT = 10;

struct ApplicationClass {
    const char* name;
    java::lang::Class::Factory factory;  // null until the class exists
};

// The ten rows.
const ApplicationClass* applicationClasses();

// Registers every row that has a factory.
void registerApplicationClasses();

}  // namespace stubinfo

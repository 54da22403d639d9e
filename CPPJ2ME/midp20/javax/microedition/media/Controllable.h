// javax::microedition::media::Controllable: an object that hands out controls
// by name.
#pragma once

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace java::lang {
class String;
}

namespace javax::microedition::media {

class Control;

// The virtual base gives an object that reaches Smart through several interfaces one shared Smart
// part. Callers must expect null: PlayerImpl returns it for a control name it does not know.
class Controllable : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.media.Controllable")
    virtual JavaPtr<Control> getControl(const JavaPtr<java::lang::String>& name) = 0;
    virtual JavaPtr<JArray<JavaPtr<Control>>> getControls() = 0;
    ~Controllable() override = default;
};

}  // namespace javax::microedition::media

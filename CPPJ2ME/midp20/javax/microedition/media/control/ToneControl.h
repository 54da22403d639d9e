// javax::microedition::media::control::ToneControl: tone sequences (accepted,
// never played).
#pragma once

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "javax/microedition/media/Control.h"

namespace javax::microedition::media::control {

// Derives virtually from Control, so an implementation that reaches Control along several paths
// still holds one Control part and converts to it without ambiguity.
class ToneControl : public virtual Control {
  public:
    VX_CLASS_ID("javax.microedition.media.control.ToneControl")
    virtual void setSequence(const JavaPtr<JArray<signed char>>& sequence) = 0;
    ~ToneControl() override = default;
};

}  // namespace javax::microedition::media::control

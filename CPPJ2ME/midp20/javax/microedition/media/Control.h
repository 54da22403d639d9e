// javax::microedition::media::Control: the root of a player's controls.
#pragma once

#include "ClassId.h"
#include "java/lang/Smart.h"

namespace javax::microedition::media {

class Control : public virtual java::lang::Smart {
  public:
    VX_CLASS_ID("javax.microedition.media.Control")
    ~Control() override = default;
};

}  // namespace javax::microedition::media

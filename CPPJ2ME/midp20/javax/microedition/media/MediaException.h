// javax.microedition.media.MediaException: a player could not do what was
// asked (no sound device, a clip that does not play). Carries no text.
#pragma once

#include "java/lang/Exception.h"

namespace javax::microedition::media {

VX_EXCEPTION(MediaException, java::lang::Exception, "javax.microedition.media.MediaException",
             0x886ffdd1u);

}  // namespace javax::microedition::media

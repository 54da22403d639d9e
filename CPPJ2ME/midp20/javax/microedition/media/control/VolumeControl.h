// javax::microedition::media::control::VolumeControl: a player's volume, 0 to
// 100, and its mute switch.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "javax/microedition/media/Control.h"

namespace javax::microedition::media::control {

// Level and mute are separate settings, so an implementation can silence the player without losing
// the level to return to. setLevel answers a level because a request may be clamped or refused.
class VolumeControl : public virtual Control {
  public:
    VX_CLASS_ID("javax.microedition.media.control.VolumeControl")
    virtual int32_t getLevel() = 0;
    virtual bool isMuted() = 0;
    virtual int32_t setLevel(int32_t level) = 0;
    virtual void setMute(bool mute) = 0;
    ~VolumeControl() override = default;
};

}  // namespace javax::microedition::media::control

// javax::microedition::media::control::VolumeControlImpl: a player's volume
// control. Levels are 0 to 100; -1 means "not set yet". The parent is a back
// link without a count (the player holds the control), cleared when the player
// closes or dies. Called on the thread that drives the player.
#pragma once

#include <cstdint>

#include "java/lang/Object.h"
#include "javax/microedition/media/control/VolumeControl.h"

namespace javax::microedition::media {
class PlayerImpl;
}

namespace javax::microedition::media::control {

class VolumeControlImpl : public java::lang::Object, public virtual VolumeControl {
  public:
    VX_CLASS_ID("javax.microedition.media.control.VolumeControlImpl")
    void* castAsTypeID(int32_t id) override;
    VolumeControlImpl* VELMinvokeconstructor(PlayerImpl* player);

    // The stored level; taken from the player first while it is -1 (and the
    // player is not merely realized, or a level was set).
    int32_t getLevel() override;
    bool isMuted() override;
    // -1 once the player is gone or closed; else the level now in force.
    int32_t setLevel(int32_t level) override;
    // Unmuting restores the stored level, or 100 when none was ever set.
    void setMute(bool mute) override;
    void notifyParentClosed();

    PlayerImpl* parent = nullptr;
    int32_t level = -1;
    bool muted = false;
    bool levelSet = false;

  private:
    bool parentLive();
};

}  // namespace javax::microedition::media::control

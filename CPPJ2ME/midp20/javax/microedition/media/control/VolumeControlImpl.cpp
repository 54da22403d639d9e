/*
 * Keeps a level and a mute flag in front of the player's volume. The setters store a new value
 * only once the player's setVolume has accepted it, and they do nothing to a player that is closed
 * or detached.
 */
#include "javax/microedition/media/control/VolumeControlImpl.h"

#include <algorithm>

#include "javax/microedition/media/PlayerImpl.h"

namespace javax::microedition::media::control {

void* VolumeControlImpl::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == VolumeControl::getClassTypeID()) {
        return static_cast<VolumeControl*>(this);
    }
    if (id == Control::getClassTypeID()) {
        return static_cast<Control*>(this);
    }
    return Object::castAsTypeID(id);
}

VolumeControlImpl* VolumeControlImpl::VELMinvokeconstructor(PlayerImpl* player) {
    Object::VELMinvokeconstructor();
    parent = player;
    level = -1;
    muted = false;
    levelSet = false;
    return this;
}

bool VolumeControlImpl::parentLive() {
    return parent != nullptr && parent->getState() != Player::CLOSED;
}

int32_t VolumeControlImpl::getLevel() {
    if (!parentLive()) {
        return level;
    }
    // A merely realized player keeps answering -1 until setLevel is called. levelSet turns true
    // even if setVolume then fails, so later reads ask the player.
    if (level == -1 && (parent->getState() != Player::REALIZED || levelSet)) {
        level = parent->getVolume();
    }
    return level;
}

bool VolumeControlImpl::isMuted() {
    return parentLive() && muted;
}

int32_t VolumeControlImpl::setLevel(int32_t requested) {
    if (!parentLive()) {
        return -1;
    }
    // 130 becomes 100 and -5 becomes 0, so no request can store the -1 marker.
    int32_t n = std::clamp(requested, 0, 100);
    levelSet = true;
    if (n == level) {
        return level;
    }
    if (parent->setVolume(n)) {
        level = n;
        return n;
    }
    return level;
}

void VolumeControlImpl::setMute(bool mute) {
    if (!parentLive() || mute == muted) {
        return;
    }
    // Muting sends 0 but leaves level alone: at level 40, mute sends 0 and unmute sends 40.
    int32_t restored = level >= 0 && level <= 100 ? level : 100;
    if (parent->setVolume(mute ? 0 : restored)) {
        muted = mute;
    }
}

void VolumeControlImpl::notifyParentClosed() {
    parent = nullptr;
}

}  // namespace javax::microedition::media::control

/*
 * Runs one player through the states stopped, playing and paused, with a fade laid over them. init
 * binds the row and must come before the other calls. play and fadeOut mostly choose the direction
 * of fadeStep, tick moves fadeLevel by it, and updateVolumeLocked turns level and base volume into
 * what the player is sent. Public methods take the monitor and the Locked bodies expect it held;
 * playerUpdate changes the same fields from the event side.
 */
#include "sound/mmapi/SoundChannel.h"

#include <algorithm>

#include "LockObject.h"
#include "core/math/FM.h"
#include "core/tables/Tables.h"
#include "java/lang/Exception.h"
#include "java/lang/String.h"
#include "javax/microedition/media/Player.h"
#include "javax/microedition/media/control/VolumeControl.h"
#include "sound/mmapi/Sound.h"

namespace sound::mmapi {

using core::math::FM;
using javax::microedition::media::PlayerListener;
using javax::microedition::media::control::VolumeControl;

namespace {

// The step of a fade over t ticks (t > 0). At least 1, so a fade longer than
// FM::ONE ticks still ends.
int32_t fadeStepFor(int32_t t) {
    // The division rounds down, so a fade can need one tick more than t: with ONE at 1024, t = 10
    // gives 102, ten steps cover 1020, and the eleventh is clamped to the end. t = 8 gives 128 and
    // ends exactly on the eighth.
    return std::max(1, FM::ONE / t);
}

}  // namespace

SoundChannel::~SoundChannel() = default;

void* SoundChannel::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == PlayerListener::getClassTypeID()) {
        return static_cast<PlayerListener*>(this);
    }
    return Object::castAsTypeID(id);
}

int32_t SoundChannel::column(int32_t c) const {
    return core::tables::Tables::getValue(table, row, c);
}

void SoundChannel::init(const JavaPtr<Sound>& sound, int32_t tableId, int32_t rowIndex) {
    JavaPtr<LockObject> sync(startSync());
    // table and row must be set before the first column call, which reads through them.
    table = tableId;
    row = rowIndex;
    flags = column(6);
    player = sound->createPlayer(row);
    priority = column(5);
    loop = (flags & FLAG_LOOP) != 0;
    if (player != nullptr && !loop) {
        try {
            player->addPlayerListener(JavaPtr<PlayerListener>(this));
        } catch (java::lang::Exception&) {
            // A listener that cannot be added only loses the end events.
        }
    }
}

int32_t SoundChannel::getPriority() {
    JavaPtr<LockObject> sync(startSync());
    return playing ? priority : -1;
}

SoundChannel::PlayerRef SoundChannel::getPlayer() {
    JavaPtr<LockObject> sync(startSync());
    return player;
}

int32_t SoundChannel::getActiveTune() {
    JavaPtr<LockObject> sync(startSync());
    return playing ? row : -1;
}

bool SoundChannel::isPlaying() {
    JavaPtr<LockObject> sync(startSync());
    return playing;
}

int32_t SoundChannel::getVolume() {
    JavaPtr<LockObject> sync(startSync());
    return (baseVolume * fadeLevel) >> FM::FIX;
}

void SoundChannel::setVolume(int32_t v) {
    JavaPtr<LockObject> sync(startSync());
    // With column 4 at 70, v = 100 gives 70, while v = 1 gives 0 and is raised to 1. A fade can
    // still bring the volume sent down to 0.
    baseVolume = v * column(4) / 100;
    if (baseVolume == 0) {
        baseVolume = 1;
    }
    updateVolumeLocked();
}

void SoundChannel::play() {
    JavaPtr<LockObject> sync(startSync());
    if (muted) {
        return;
    }
    // Tested before playing, because pause leaves playing true; otherwise a paused channel would
    // only fade in and its player would stay stopped.
    if (paused) {
        // Fade in first: an "endOfMedia" while paused left the level at 0.
        fadeInLocked();
        if (player != nullptr) {
            try {
                player->start();
                paused = false;
                playing = true;
            } catch (java::lang::Exception&) {
                // Stays paused; the next play tries again.
            }
        }
        updateVolumeLocked();
    } else if (!playing) {
        doPlayLocked();
    } else {
        fadeInLocked();
        updateVolumeLocked();
    }
}

void SoundChannel::doPlay() {
    JavaPtr<LockObject> sync(startSync());
    doPlayLocked();
}

void SoundChannel::doPlayLocked() {
    if (player == nullptr) {
        return;
    }
    fadeInLocked();
    try {
        // -1 repeats without end, 1 plays once. The rewind is needed because a stopped player
        // would go on from where it stopped.
        player->setLoopCount(loop ? -1 : 1);
        player->setMediaTime(0);
        player->start();
        playing = true;
    } catch (java::lang::Exception&) {
        // No device or an unplayable clip: the channel stays silent.
    }
    // Comes after playing is set, since updateVolumeLocked sends nothing for a channel that is not
    // playing.
    updateVolumeLocked();
}

void SoundChannel::pause() {
    JavaPtr<LockObject> sync(startSync());
    if (!playing || player == nullptr) {
        return;
    }
    try {
        player->stop();
        // playing stays true, so tick carries on with a fade; a fade-out that reaches 0 now ends
        // in stopLocked, which clears paused as well.
        paused = true;
    } catch (java::lang::Exception&) {
        // Not paused: it keeps playing.
    }
}

void SoundChannel::stop() {
    JavaPtr<LockObject> sync(startSync());
    stopLocked();
}

void SoundChannel::stopLocked() {
    if (player != nullptr) {
        try {
            player->stop();
        } catch (java::lang::Exception&) {
            // The channel counts as stopped whatever the player says.
        }
    }
    // The fade state is left alone: a channel stopped at full level starts again at full level,
    // one stopped during a fade-out fades in from where it was.
    playing = false;
    paused = false;
}

void SoundChannel::setMute(bool on) {
    JavaPtr<LockObject> sync(startSync());
    if (on && !muted) {
        stopLocked();
    }
    muted = on;
}

void SoundChannel::fadeIn() {
    JavaPtr<LockObject> sync(startSync());
    fadeInLocked();
}

void SoundChannel::fadeInLocked() {
    // Already audible and not falling: a fade-in under way or a steady level is left as it is.
    if (fadeLevel != 0 && fadeStep >= 0) {
        return;
    }
    const int32_t t = column(1);
    // Only the step is set here. With t = 8, a fade-out caught at level 512 climbs by 128 a tick
    // and is full after four ticks.
    if (t > 1) {
        // A fade-out in progress turns round from its current level.
        fadeStep = fadeStepFor(t);
    } else {
        fadeLevel = FM::ONE;
        fadeStep = 0;
    }
}

void SoundChannel::fadeOut(int32_t t) {
    JavaPtr<LockObject> sync(startSync());
    // Holds for every t, so even fadeOut(0) does not cut a running fade-out short.
    if (fadeStep < 0) {
        return;
    }
    if (t < 0) {
        t = column(2);
    }
    if (t > 0) {
        fadeStep = -fadeStepFor(t);
    } else {
        stopLocked();
    }
}

void SoundChannel::tick() {
    JavaPtr<LockObject> sync(startSync());
    if (!playing || fadeStep == 0) {
        return;
    }
    // The clamp makes the level land exactly on 0 or ONE, whatever the rounded step leaves over,
    // and the test below then ends the fade.
    fadeLevel = FM::clamp(fadeLevel + fadeStep, 0, FM::ONE);
    if (fadeLevel <= 0 || fadeLevel >= FM::ONE) {
        fadeStep = 0;
        if (fadeLevel <= 0) {
            // This clears playing, so the call below returns early and the closing 0 is not sent;
            // the player is stopped instead.
            stopLocked();
        }
    }
    updateVolumeLocked();
}

void SoundChannel::updateVolume() {
    JavaPtr<LockObject> sync(startSync());
    updateVolumeLocked();
}

void SoundChannel::updateVolumeLocked() {
    if (!playing || player == nullptr) {
        return;
    }
    // For example base volume 80 at level 512 gives 80 * 512 >> 10 = 40.
    const int32_t v = (baseVolume * fadeLevel) >> FM::FIX;
    if (v == lastVolume) {
        return;
    }
    try {
        JavaPtr<VolumeControl> control(player->getControl(
            JavaPtr<java::lang::String>(new java::lang::String("VolumeControl"))));
        if (control != nullptr) {
            control->setLevel(v);
        }
        // Recorded only after setLevel returned, so a throw leaves the old value and the volume
        // counts as changed next time. A player without the control is recorded too.
        lastVolume = v;
    } catch (java::lang::Exception&) {
        // Sent again at the next change.
    }
}

void SoundChannel::playerUpdate(const PlayerRef& from, const JavaPtr<java::lang::String>& event,
                                const JavaPtr<java::lang::Object>&) {
    JavaPtr<LockObject> sync(startSync());
    // After freeJ player is null, so a late event from the dropped player fails the comparison and
    // changes nothing.
    if (loop || from == nullptr || !(from == player) || event == nullptr) {
        return;
    }
    // An end that a restart overtook (the player is started again) belongs
    // to the previous pass: the new one plays on.
    if (event->equals(PlayerListener::events().END_OF_MEDIA) &&
        player->getState() != javax::microedition::media::Player::STARTED) {
        // Level 0 and a fade-out step: the next play fades in from silence.
        fadeLevel = 0;
        fadeStep = -1;
        playing = false;
    }
}

void SoundChannel::freeJ() {
    JavaPtr<LockObject> sync(startSync());
    if (player == nullptr) {
        return;
    }
    PlayerRef old = player;
    // Cleared before the calls that may throw, so the channel is without a player whatever
    // happens, and a second freeJ returns early.
    player = nullptr;
    try {
        if (!loop) {
            old->removePlayerListener(JavaPtr<PlayerListener>(this));
        }
        // Nobody else reaches the player: free its clip.
        old->close();
    } catch (java::lang::Exception&) {
        // Already closed.
    }
}

int32_t SoundChannel::getFadeLevel() {
    JavaPtr<LockObject> sync(startSync());
    return fadeLevel;
}

int32_t SoundChannel::getFadeStep() {
    JavaPtr<LockObject> sync(startSync());
    return fadeStep;
}

int32_t SoundChannel::getBaseVolume() {
    JavaPtr<LockObject> sync(startSync());
    return baseVolume;
}

bool SoundChannel::isPaused() {
    JavaPtr<LockObject> sync(startSync());
    return paused;
}

}  // namespace sound::mmapi

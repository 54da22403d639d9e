/*
 * Maps sound ids to channels and decides which of them may sound; the fades and the player state
 * live in the channels. initialize has to come first, since until then there is no channel to find
 * and calls fall through. After that tick has to keep running, because it moves the fades on and
 * releases a solo whose channel has ended. The playback calls hold the monitor throughout and call
 * one another (playSolo calls play, setMute calls stop), so they rely on it being reentrant.
 */
#include "sound/mmapi/Sound.h"

#include "LockObject.h"
#include "core/RM.h"
#include "core/tables/Tables.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/lang/Exception.h"
#include "java/lang/String.h"
#include "java/lang/System.h"
#include "javax/microedition/media/Manager.h"
#include "javax/microedition/media/MediaException.h"
#include "javax/microedition/media/Player.h"
#include "sound/mmapi/SoundChannel.h"

namespace sound::mmapi {

using javax::microedition::media::Manager;
using javax::microedition::media::MediaException;

namespace {

constexpr const char* FORMAT_TYPES[Sound::FORMAT_COUNT] = {
    "audio/midi", "audio/x-mid", "audio/sp-midi", "audio/x-wav", "audio/amr",   nullptr,
    nullptr,      nullptr,       nullptr,         "audio/mpeg",  "audio/x-caf", "audio/x-vag",
};

constexpr int32_t COLUMN_CLIP = 0;
constexpr int32_t COLUMN_FORMAT = 3;

}  // namespace

StaticHolder<Sound::Statics> Sound::statics;

Sound::Statics::Statics() : sFormats(new JArray<JavaPtr<java::lang::String>>(FORMAT_COUNT)) {
    for (int32_t i = 0; i < FORMAT_COUNT; ++i) {
        // Formats without a content type stay null in sFormats, and createPlayer passes that null
        // on as the type.
        if (FORMAT_TYPES[i] != nullptr) {
            sFormats[i] = JavaPtr<java::lang::String>(new java::lang::String(FORMAT_TYPES[i]));
        }
    }
}

void Sound::Sound_globalStaticCreate() {
    statics.create();
}

// A player holds its channel as its listener: freeing the channels breaks
// that cycle when the object goes without shutDown.
Sound::~Sound() {
    shutDownLocked();
}

void* Sound::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    // The void pointer loses the type, so the step to the virtual base must be made here; a plain
    // this could be the wrong address for an IQZSound.
    if (id == IQZSound::getClassTypeID()) {
        return static_cast<IQZSound*>(this);
    }
    return Object::castAsTypeID(id);
}

// Depends on the order of FORMAT_TYPES: 0 to 2 are the MIDI types, 3 (audio/x-wav) gives false.
// Reordering that table changes the answer.
bool Sound::isMidi(int32_t format) {
    return format < 3;
}

// Call with the monitor held. The null result is how callers learn of a bad id or a missing
// channel array.
JavaPtr<SoundChannel> Sound::channelAt(int32_t id) const {
    if (channels == nullptr || id < 0 || id >= channels->length) {
        return JavaPtr<SoundChannel>();
    }
    return channels[id];
}

JavaPtr<SoundChannel> Sound::getChannel(int32_t id) {
    JavaPtr<LockObject> sync(startSync());
    return channelAt(id);
}

bool Sound::hasSolo() {
    JavaPtr<LockObject> sync(startSync());
    return solo != nullptr;
}

void Sound::initialize(int32_t table) {
    JavaPtr<LockObject> sync(startSync());
    // The old channels' players would play on out of reach.
    shutDownLocked();
    // Set before the loop, because each channel's init calls back into createPlayer, which reads
    // tableId.
    tableId = table;
    const int32_t n = core::tables::Tables::getHeight(table);
    Channels fresh(new JArray<JavaPtr<SoundChannel>>(n));
    for (int32_t i = 0; i < n; ++i) {
        fresh[i] = jnew<SoundChannel>();
        fresh[i]->init(JavaPtr<Sound>(this), table, i);
    }
    // Stored only once every channel is bound, so the loops over channels never meet a null entry.
    channels = fresh;
}

void Sound::shutDown() {
    JavaPtr<LockObject> sync(startSync());
    shutDownLocked();
}

void Sound::shutDownLocked() {
    solo = nullptr;
    if (channels == nullptr) {
        return;
    }
    for (int32_t i = 0; i < channels->length; ++i) {
        if (channels[i] != nullptr) {
            // stop goes before freeJ, which drops the player; afterwards stop could not reach it.
            channels[i]->stop();
            channels[i]->freeJ();
            channels[i] = nullptr;
        }
    }
    channels = nullptr;
}

Sound::PlayerRef Sound::createPlayer(int32_t row) {
    const int32_t format = core::tables::Tables::getValue(tableId, row, COLUMN_FORMAT);
    const int32_t clip = core::tables::Tables::getValue(tableId, row, COLUMN_CLIP);
    JavaPtr<JArray<signed char>> bytes = core::RM::getBytes(clip);
    if (bytes == nullptr) {
        return PlayerRef();
    }
    // A format outside the table has no content type; the player reads the bytes.
    JavaPtr<java::lang::String> type;
    if (format >= 0 && format < FORMAT_COUNT) {
        type = statics.create().sFormats[format];
    }
    PlayerRef player;
    try {
        player = Manager::createPlayer(jnew<java::io::ByteArrayInputStream>(bytes), type);
    } catch (java::lang::Exception&) {
        return PlayerRef();
    }
    if (player != nullptr) {
        // The result is not used: a player that failed to realize is still prefetched and
        // returned, and its channel tries it again when it starts.
        realizePlayer(player);
        prefetchPlayer(player);
    }
    return player;
}

bool Sound::realizePlayer(const PlayerRef& player) {
    try {
        player->realize();
    } catch (MediaException&) {
        java::lang::System::gc();
        return false;
    }
    return true;
}

void Sound::prefetchPlayer(const PlayerRef& player) {
    try {
        player->prefetch();
    } catch (java::lang::Exception&) {
        // Prefetched again by start.
    }
}

void Sound::play(int32_t id) {
    JavaPtr<LockObject> sync(startSync());
    JavaPtr<SoundChannel> ch = channelAt(id);
    if (muted || ch == nullptr) {
        return;
    }
    // setVolume comes first so that play sends the right level; it also lifts a volume of 1 left
    // by mute(id, true).
    if (solo == nullptr || solo == ch) {
        ch->setVolume(volume);
        ch->play();
    }
}

// Skips both the muted and the solo test, and sets no volume: the channel keeps the base volume it
// had.
void Sound::forcePlay(int32_t id) {
    JavaPtr<LockObject> sync(startSync());
    JavaPtr<SoundChannel> ch = channelAt(id);
    if (ch != nullptr) {
        ch->doPlay();
    }
}

void Sound::playSolo(int32_t id) {
    JavaPtr<LockObject> sync(startSync());
    JavaPtr<SoundChannel> ch = channelAt(id);
    if (ch == nullptr) {
        return;
    }
    // Set before play, which would otherwise refuse this channel while another one is solo.
    solo = ch;
    play(id);
    for (int32_t i = 0; i < channels->length; ++i) {
        if (i != id) {
            // A channel that is not playing only gets a falling step here, which its next play
            // replaces with a fade-in or full level.
            channels[i]->fadeOut(SOLO_FADE_TICKS);
        }
    }
}

void Sound::mute(int32_t id, bool on) {
    JavaPtr<LockObject> sync(startSync());
    JavaPtr<SoundChannel> ch = channelAt(id);
    if (ch != nullptr) {
        // A muted sound plays on at volume 1.
        ch->setVolume(on ? 1 : volume);
    }
}

void Sound::stop() {
    JavaPtr<LockObject> sync(startSync());
    if (channels == nullptr) {
        return;
    }
    for (int32_t i = 0; i < channels->length; ++i) {
        if (channels[i]->isPlaying()) {
            channels[i]->fadeOut(STOP_FADE_TICKS);
        }
    }
}

void Sound::stop(int32_t id) {
    JavaPtr<LockObject> sync(startSync());
    JavaPtr<SoundChannel> ch = channelAt(id);
    if (ch == nullptr) {
        return;
    }
    if (ch->isPlaying()) {
        ch->fadeOut(-1);
    }
    // Released at once, while the fade-out may still be running, so other sounds can start during
    // it.
    if (solo == ch) {
        solo = nullptr;
    }
}

void Sound::pause() {
    JavaPtr<LockObject> sync(startSync());
    if (channels == nullptr) {
        return;
    }
    for (int32_t i = 0; i < channels->length; ++i) {
        channels[i]->pause();
    }
}

void Sound::pause(int32_t id) {
    JavaPtr<LockObject> sync(startSync());
    JavaPtr<SoundChannel> ch = channelAt(id);
    if (ch != nullptr) {
        ch->pause();
    }
}

void Sound::setMute(bool on) {
    JavaPtr<LockObject> sync(startSync());
    // Only the change from unmuted fades the channels, so a repeated setMute(true) leaves a sound
    // begun by forcePlay alone. Unmuting restarts nothing.
    if (on && !muted) {
        stop();
    }
    muted = on;
}

void Sound::externalPause() {
    JavaPtr<LockObject> sync(startSync());
    if (channels != nullptr) {
        for (int32_t i = 0; i < channels->length; ++i) {
            // A paused channel still counts as playing, so it is stopped too and the next play
            // starts it from the beginning. No fade is used, as that would need further ticks to
            // finish.
            if (channels[i]->isPlaying()) {
                channels[i]->stop();
            }
        }
    }
    solo = nullptr;
}

void Sound::tick() {
    JavaPtr<LockObject> sync(startSync());
    if (tableId < 0 || channels == nullptr) {
        return;
    }
    for (int32_t i = 0; i < channels->length; ++i) {
        JavaPtr<SoundChannel> ch = channels[i];
        if (ch->isPlaying()) {
            // A solo channel whose fade-out ends in this call is released by the next tick, when
            // it no longer reports playing. A paused solo channel keeps its hold.
            ch->tick();
        } else if (solo == ch) {
            solo = nullptr;
        }
    }
}

}  // namespace sound::mmapi

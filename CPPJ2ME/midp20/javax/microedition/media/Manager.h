// javax::microedition::media::Manager: makes players from input streams and
// keeps them in a slot table (100 slots at first, one more whenever all are
// taken; the lowest free slot is reused first). tick(), once per pass of the
// runtime service thread, frees closed players and turns ended playback into
// "endOfMedia" and loop restarts. pauseAllSounds() runs at an audio
// interruption (UI thread). The table's reference and slots are guarded; tick
// and pauseAllSounds work on a counted snapshot, so players are called with no
// table lock held.
#pragma once

#include <cstdint>

#include "JArray.h"
#include "JavaPtr.h"

namespace java::io {
class InputStream;
}
namespace java::lang {
class String;
}

namespace javax::microedition::media {

class Player;
class PlayerImpl;

class Manager {
  public:
    static constexpr int32_t FIRST_SLOTS = 100;

    // The content type is ignored (the clip's bytes say what it is).
    // IllegalArgumentException for a null stream; the stream's exceptions pass out.
    static JavaPtr<Player> createPlayer(const JavaPtr<java::io::InputStream>& stream,
                                        const JavaPtr<java::lang::String>& contentType);
    // The slot a new player takes (the table grows when full); the slot stays
    // free until a player is stored in it.
    static int32_t findUnusedSlot();
    static void tick();
    static void pauseAllSounds();
    // Always false: nothing ends the sound system.
    static bool soundSystemTerminating();

    // The slot table now (null before the first player).
    static JavaPtr<JArray<JavaPtr<PlayerImpl>>> players();
    // Drops the table, closing every player in it (tests).
    static void reset();

    // Stays null: tones are not played.
    static JavaPtr<java::lang::String> TONE_DEVICE_LOCATOR;
};

}  // namespace javax::microedition::media

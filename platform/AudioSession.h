// The process's audio session: initialised once with an interruption listener,
// a category (recorded, nothing on Linux acts on it) and an active flag. While
// the session is inactive, queues refuse buffers with NOT_ACTIVE. Interruptions
// come from the headless script ("audio-interrupt begin|end") and from tests;
// the listener runs on the UI thread through the MainQueue handed over by the
// shell's launch (inline on the caller when no queue was handed over). It also
// picks the OpenAL back end of a headless run (the null one) before the first
// OpenAL call. Knows nothing of OpenAL itself. All members are thread-safe.
#pragma once

#include <cstdint>

namespace platform {

class MainQueue;

class AudioSession {
  public:
    // Interruption states handed to the listener.
    static constexpr uint32_t END_INTERRUPTION = 0;
    static constexpr uint32_t BEGIN_INTERRUPTION = 1;
    // Property ids and categories (four-character codes).
    static constexpr uint32_t PROPERTY_AUDIO_CATEGORY = 0x61636174;  // 'acat'
    static constexpr uint32_t CATEGORY_AMBIENT_SOUND = 0x616d6269;   // 'ambi'
    static constexpr uint32_t CATEGORY_MEDIA_PLAYBACK = 0x6d656469;  // 'medi'
    // Results: 0 for success, else one of these.
    static constexpr int32_t NOT_ACTIVE = 0x21616374;           // '!act'
    static constexpr int32_t ALREADY_INITIALIZED = 0x696e6974;  // 'init'
    static constexpr int32_t NOT_INITIALIZED = 0x21696e69;      // '!ini'
    static constexpr int32_t BAD_PROPERTY = 0x3f707270;         // '?prp'

    using InterruptionListener = void (*)(void* userData, uint32_t state);

    // The first call records the listener and answers 0; later calls answer
    // ALREADY_INITIALIZED and change nothing.
    static int32_t initialize(InterruptionListener listener, void* userData);
    // PROPERTY_AUDIO_CATEGORY with a 4-byte category; anything else BAD_PROPERTY.
    static int32_t setProperty(uint32_t propertyId, uint32_t size, const void* value);
    static int32_t setActive(bool active);
    static bool isActive();
    static uint32_t category();
    // How many initialize calls succeeded since the last reset (tests).
    static int initializations();

    // The queue the listener runs on (the shell's launch hands it over; null
    // detaches it, before the queue dies).
    static void setMainQueue(MainQueue* queue);
    // An interruption begins or ends: the listener runs on the UI thread (a no-op
    // before initialize).
    static void interrupt(bool begin);

    // Sets ALSOFT_DRIVERS=null (OpenAL's silent back end) unless the user set
    // ALSOFT_DRIVERS or named a configuration with ALSOFT_CONF. Call before the
    // first OpenAL call of the process (the headless launch does).
    static void preferSilentDevice();

    // Back to the uninitialised, inactive session without a queue (tests).
    static void reset();
};

}  // namespace platform

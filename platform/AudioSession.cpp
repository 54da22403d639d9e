/*
 * Keeps one process-wide session record, and the members that touch it lock its mutex for the
 * whole read or write. The category and the active flag can be set only after initialize has
 * succeeded, and reset brings that condition back. An interruption leaves the active flag alone:
 * it only reaches the listener, posted to the main queue if there is one, else called directly.
 */
#include "platform/AudioSession.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/MainQueue.h"

namespace platform {

namespace {

struct SessionState {
    std::mutex lock;
    AudioSession::InterruptionListener listener = nullptr;
    void* userData = nullptr;
    bool initialised = false;
    bool active = false;
    uint32_t category = 0;
    int initializations = 0;
    MainQueue* mainQueue = nullptr;
};

// Never destroyed: queues and listeners may outlive static destruction.
SessionState& session() {
    // A function-local static is initialised once even when two threads arrive together, so both
    // get the same state.
    static SessionState* state = new SessionState();
    return *state;
}

}  // namespace

int32_t AudioSession::initialize(InterruptionListener listener, void* userData) {
    SessionState& s = session();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.initialised) {
        return ALREADY_INITIALIZED;
    }
    s.initialised = true;
    s.listener = listener;
    s.userData = userData;
    ++s.initializations;
    return 0;
}

int32_t AudioSession::setProperty(uint32_t propertyId, uint32_t size, const void* value) {
    // Arguments are checked before the session's state, so a bad property answers BAD_PROPERTY
    // even before initialize.
    if (propertyId != PROPERTY_AUDIO_CATEGORY || size != sizeof(uint32_t) || value == nullptr) {
        return BAD_PROPERTY;
    }
    SessionState& s = session();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        return NOT_INITIALIZED;
    }
    std::memcpy(&s.category, value, sizeof(uint32_t));
    return 0;
}

int32_t AudioSession::setActive(bool active) {
    SessionState& s = session();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.initialised) {
        return NOT_INITIALIZED;
    }
    s.active = active;
    return 0;
}

bool AudioSession::isActive() {
    SessionState& s = session();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.active;
}

uint32_t AudioSession::category() {
    SessionState& s = session();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.category;
}

int AudioSession::initializations() {
    SessionState& s = session();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.initializations;
}

void AudioSession::setMainQueue(MainQueue* queue) {
    SessionState& s = session();
    std::lock_guard<std::mutex> guard(s.lock);
    s.mainQueue = queue;
}

void AudioSession::interrupt(bool begin) {
    SessionState& s = session();
    InterruptionListener listener;
    void* userData;
    MainQueue* queue;
    {
        // Copied out so the lock is free during the call: a listener calling setActive would
        // otherwise deadlock on this non-recursive mutex.
        std::lock_guard<std::mutex> guard(s.lock);
        listener = s.listener;
        userData = s.userData;
        queue = s.mainQueue;
    }
    if (listener == nullptr) {
        return;
    }
    uint32_t state = begin ? BEGIN_INTERRUPTION : END_INTERRUPTION;
    if (queue == nullptr) {
        listener(userData, state);
    } else {
        // The values are captured now, so a reset before the post runs does not withdraw the call;
        // userData must still be valid then.
        queue->post([listener, userData, state] { listener(userData, state); });
    }
}

void AudioSession::preferSilentDevice() {
    // A variable set to an empty string is not null, so it counts as the user's choice.
    if (std::getenv("ALSOFT_DRIVERS") == nullptr && std::getenv("ALSOFT_CONF") == nullptr) {
        setenv("ALSOFT_DRIVERS", "null", 0);
    }
}

void AudioSession::reset() {
    SessionState& s = session();
    std::lock_guard<std::mutex> guard(s.lock);
    s.listener = nullptr;
    s.userData = nullptr;
    s.initialised = false;
    s.active = false;
    s.category = 0;
    s.initializations = 0;
    s.mainQueue = nullptr;
}

}  // namespace platform

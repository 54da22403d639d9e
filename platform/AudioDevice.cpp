/*
 * Keeps a single OpenAL device and its context in a state object guarded by one mutex, which each
 * public method holds for its whole run. The context pointer is the sign of being open: it is set
 * after the device and cleared with it. Opening the default device and opening a loopback device
 * share the same context creation and the same teardown.
 */
#include "platform/AudioDevice.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <mutex>

#include "platform/Log.h"

namespace platform {

namespace {

struct DeviceState {
    std::mutex lock;
    ALCdevice* device = nullptr;
    ALCcontext* context = nullptr;
    bool loopback = false;
    // Set at the first failure and not reset by close, so repeated attempts log one line in total.
    bool failureLogged = false;
};

// Allocated once and not destroyed, so a thread still running at process exit finds the mutex
// intact.
DeviceState& state() {
    static DeviceState* s = new DeviceState();
    return *s;
}

// The caller holds the lock. OpenAL wants the context released and destroyed before its device
// closes, hence the order; with nothing open this does no harm.
void closeLocked(DeviceState& s) {
    if (s.context != nullptr) {
        alcMakeContextCurrent(nullptr);
        alcDestroyContext(s.context);
        s.context = nullptr;
    }
    if (s.device != nullptr) {
        alcCloseDevice(s.device);
        s.device = nullptr;
    }
    s.loopback = false;
}

// On failure the device is closed too, so callers need no cleanup and a later attempt starts from
// empty.
bool makeContextLocked(DeviceState& s, const ALCint* attributes) {
    s.context = alcCreateContext(s.device, attributes);
    if (s.context == nullptr || alcMakeContextCurrent(s.context) != ALC_TRUE) {
        closeLocked(s);
        return false;
    }
    return true;
}

}  // namespace

bool AudioDevice::ensureOpen() {
    DeviceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (s.context != nullptr) {
        return true;
    }
    s.device = alcOpenDevice(nullptr);
    if (s.device == nullptr || !makeContextLocked(s, nullptr)) {
        if (!s.failureLogged) {
            s.failureLogged = true;
            Log::write("no audio device: the game runs silent");
        }
        return false;
    }
    return true;
}

bool AudioDevice::isOpen() {
    DeviceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    return s.context != nullptr;
}

// The old device is gone even when this answers false; the next ensureOpen then opens the system's
// default one.
bool AudioDevice::openLoopback(int sampleRate) {
    DeviceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    closeLocked(s);
    if (alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback") != ALC_TRUE) {
        return false;
    }
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    if (open == nullptr) {
        return false;
    }
    s.device = open(nullptr);
    if (s.device == nullptr) {
        return false;
    }
    // Pairs of key and value, ended by a single 0.
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 sampleRate,
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    if (!makeContextLocked(s, attributes)) {
        return false;
    }
    s.loopback = true;
    return true;
}

// Without a loopback device out is left untouched. Otherwise it needs room for two floats a frame:
// 480 frames fill 960 floats.
void AudioDevice::renderLoopback(float* out, int frames) {
    DeviceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    if (!s.loopback || s.device == nullptr) {
        return;
    }
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(s.device, "alcRenderSamplesSOFT"));
    if (render != nullptr) {
        render(s.device, out, frames);
    }
}

void AudioDevice::close() {
    DeviceState& s = state();
    std::lock_guard<std::mutex> guard(s.lock);
    closeLocked(s);
}

}  // namespace platform

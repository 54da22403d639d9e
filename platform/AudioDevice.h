// The process's one OpenAL device and context. The desktop and headless runs
// open the system's default device on first use (ALSOFT_DRIVERS chooses the
// back end; a headless run asks for the null one, see AudioSession); tests open
// a loopback device and render its samples themselves. Without a device every
// queue creation fails, logged once: the game runs silent. Thread-safe; close
// and openLoopback need every queue disposed.
#pragma once

namespace platform {

class AudioDevice {
  public:
    // True once a device and its current context exist; opens the system's
    // default device when none was opened yet.
    static bool ensureOpen();
    static bool isOpen();

    // Replaces any device by a loopback device: interleaved float stereo at
    // sampleRate (frames per second), output limiter and HRTF off, so gains
    // render exactly. False when OpenAL offers no loopback.
    static bool openLoopback(int sampleRate);
    // Renders frames of the loopback device into out (2 floats a frame).
    static void renderLoopback(float* out, int frames);

    // Closes the device; the next ensureOpen tries the system's device again.
    static void close();
};

}  // namespace platform

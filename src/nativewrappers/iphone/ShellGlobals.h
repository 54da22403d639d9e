// The shell's process-wide globals, as the runtime and the game reach them.
// The launch writes them on the UI thread before the service thread starts
// (pthread_create orders those writes before every read there); the flags
// that change later cross threads and are atomic (release on write, acquire
// on read). The holders are plain pointers to objects the application
// delegate owns for the whole run: other threads reach the UI side only
// through them, and only by posting work to the UI thread.
#pragma once

#include <atomic>
#include <cstdint>

namespace platform {
class Application;
class Window;
}  // namespace platform

class AppDelegate;
class EAGLView;
class MyImageView;

// Screen frame buffer size in pixels: 320 x 480, or 480 x 320 in landscape.
extern int outputWidth;
extern int outputHeight;
// outputWidth * outputHeight words 0xAABBGGRR, opaque black at launch; the
// master Graphics' surface. Allocated by the first launch, kept for the
// process (the master Graphics may outlive a run in tests).
extern uint32_t* frameBufferPixels;

// The application window (UI thread only; null outside a run).
extern platform::Window* windowHolder;
// The GL view: set on the UI thread at launch before the game thread starts,
// cleared after it ended; the GL thread reaches the view through it.
extern std::atomic<EAGLView*> glViewHolder;
// The image view of the 2D presentation (UI thread only; null outside a run
// and in 3D builds).
extern MyImageView* imageViewHolder;
// The delegate of the running application, set by its launch; null outside
// a run.
extern std::atomic<AppDelegate*> xyzAppHolder;

// 1 while the image view (2D) is the visible view, or no view shows GL
// frames yet; 0 while the GL view does.
extern std::atomic<uint8_t> in2dmode;
// 1 while touches and accelerometer samples are forwarded to the runtime.
extern std::atomic<uint8_t> sendInputsPlease;

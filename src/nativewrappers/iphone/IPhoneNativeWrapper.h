// nativewrappers::iphone::IPhoneNativeWrapper: the game's static bridge to
// the UI thread. Work that must run there and be waited for is a numbered
// hook: the caller stores the number in hookFunction and calls
// objcThreadHook, which runs objcNativeHook on the UI thread and returns when
// it has run. Once the application's termination has begun a hook wait
// (pending or new) returns without running the hook: the UI thread is then
// waiting for the game to end. Work that needs no answer (clean-up, the store
// page, the idle timer) is posted to the UI thread without waiting.
// The splash objects are made by handleStartup at launch and released by
// cleanup (both on the UI thread).
#pragma once

#include <atomic>
#include <memory>

namespace platform {
class Window;
}
class splashView;

// The pending hook: 0 none, 1 dismiss the splash, 2 initialise the playlist,
// 3 open the playlist editor.
extern std::atomic<int> hookFunction;
// Whether the user's music library is there; false until the music runtime
// exists (so cleanup touches no playlist).
extern std::atomic<bool> mediaAccessSupported;
// UI thread only.
extern std::shared_ptr<platform::Window> splashWindow;
extern std::shared_ptr<splashView> splash;

// Game thread: runs the pending hook on the UI thread and waits for it.
void objcThreadHook();
// UI thread: runs the pending hook, then sets hookFunction to 0.
void objcNativeHook();
// UI thread, first thing in the launch: IPhoneNativeWrapper::handleStartup.
void hookStartUp();
// UI thread: cancels a pending dismissal and releases the splash and its
// window (cleanup's work; also at the end of a run the game did not clean).
void releaseSplashObjects();

namespace nativewrappers::iphone {

class IPhoneNativeWrapper {
  public:
    static constexpr int HOOK_NONE = 0;
    static constexpr int HOOK_DISMISS_SPLASH = 1;
    static constexpr int HOOK_PLAYLIST_INITIALIZE = 2;
    static constexpr int HOOK_PLAYLIST_OPEN = 3;
    // The full game's store page.
    static constexpr const char* STORE_URL = "https://store.vaultrix.example/full";
    // The splash: the bundle image, faded out, at least this long on screen.
    static constexpr const char* SPLASH_IMAGE = "Default.png";
    static constexpr double SPLASH_DELAY_S = 2.0;

    IPhoneNativeWrapper() = delete;

    // UI thread: the splash window and the splash.
    static void handleStartup();
    // Game thread: the game's start-up screens are done; the splash goes
    // (no earlier than its delay). Returns once the UI thread scheduled it.
    static void startupFinished();
    static bool isPlaylistFunctionalityAvailable();
    // Nothing: this platform has no autorelease pools.
    static void expectNativeCalls();
    static void nativeCallsDone();
    // Game thread; posted to the UI thread without waiting.
    static void openAppStore();
    static void disableIdleTimer(bool disable);
    // Game thread, at exit; posted: lets the screen dim again, cancels a
    // pending splash dismissal and releases the splash and its window.
    static void cleanup();
};

}  // namespace nativewrappers::iphone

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
//
// The music playlist (the jukebox): the list of the user's songs, kept under
// "playlist_items" in the user defaults as the songs' persistent ids, played
// in a loop by the application music player, edited in PlaylistController.
// Hook 2 builds it on the UI thread; the play, count and state operations run
// on the game loop thread; the editor runs on the UI thread while the game
// loop is suspended. Before the initialisation (or after cleanup) every
// playlist operation does nothing and answers 0 or false. The list and the
// cached player state are guarded by one lock, since the editor may already
// edit the list while the loop finishes the frame it was in.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/MusicLibrary.h"

namespace platform {
class MainQueue;
class MusicPlayer;
class UserDefaults;
class Window;
}  // namespace platform
class splashView;
class PlaylistController;

// The pending hook: 0 none, 1 dismiss the splash, 2 initialise the playlist,
// 3 open the playlist editor.
extern std::atomic<int> hookFunction;
// Whether the user's music library is there: the music folder exists (set by
// handleStartup; false leaves every playlist object untouched).
extern std::atomic<bool> mediaAccessSupported;
// The music folder (--music, else the desktop's music folder; none headless
// unless given). Written by the launch before handleStartup.
extern std::string musicFolderIs;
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

// The playlist's parts, as the jukebox's operations use them.
// UI thread, from the editor's Done: saves the list, puts the game's view
// back, gives the list to the player and resumes the game loop.
void playlistClose();
// Gives the list to the player, keeping the song heard (and its time) when it
// is still listed; caches the player's state.
void updateMusicPlayerQueue();
// Stores the list's persistent ids under "playlist_items"; false (logged)
// when the settings could not be written.
bool updatePersistentPlaylist();
// Builds the list from "playlist_items" over the music library.
void initPlaylist();
// The application music player, repeating all, with the list as its queue.
void initMusicPlayer();
// Hook 2's work: initPlaylist, initMusicPlayer, the editor.
void playlistInitializeHooked();
// Hook 3's work: shows the editor in place of the game's view.
void playlistOpenHooked();
// UI thread, when the application ends: an open editor's list is saved as
// Done would save it.
void playlistSaveOnTermination();
// UI thread, at the end of a run: drops the editor (the run's views go with
// the run; the list stays for the game's cleanup).
void releasePlaylistEditor();
// The list as it is now (tests and the editor's owner), in play order.
std::vector<platform::MusicLibrary::Item> playlistItems();
// An editor of the list as it is now, on the queue's thread (the hook makes
// the application's; null content before the initialisation).
std::shared_ptr<PlaylistController> makePlaylistEditor(platform::MainQueue& queue);
// The editor while the playlist lives (UI thread); null otherwise.
std::shared_ptr<PlaylistController> playlistEditor();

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
    // pending splash dismissal and releases the splash and its window. With
    // media access: stops the music player and releases the editor and the
    // list (nothing of the playlist is touched without).
    static void cleanup();

    // The settings key of the list, and the list's first capacity.
    static constexpr const char* PLAYLIST_KEY = "playlist_items";
    static constexpr int PLAYLIST_CAPACITY = 32;

    // Game thread. Hook 2: builds the playlist on the UI thread and returns
    // when it is built.
    static void playlistInitialize();
    // Suspends the game loop, then hook 3 shows the editor; nothing without
    // an initialised playlist (no editor would resume the loop).
    static void playlistOpen();
    static void playlistStart();
    static void playlistStop();
    static void playlistPause();
    // Next and previous with wrapping at the ends; nothing below 2 songs.
    static void playlistNext();
    static void playlistPrev();
    static int playlistCount();
    static bool playlistHasNext();
    static bool playlistHasPrev();
    // The player's state as the last playlist operation read it.
    static bool playlistIsPlaying();
    static bool playlistIsPaused();
};

}  // namespace nativewrappers::iphone

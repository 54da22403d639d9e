/*
 * Runs the splash screen and the music playlist on the game's behalf. Splash dismissal and the
 * playlist's set-up and opening are requested by storing a code in hookFunction, which
 * objcNativeHook then carries out on the UI thread while the caller waits. Playback commands run
 * on the calling thread under the playlist lock instead. The playlist must be initialised before
 * it can be opened or played; closing the editor saves the list, refreshes the player's queue and
 * resumes the game loop.
 */
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"

#include <sys/stat.h>

#include <algorithm>
#include <mutex>
#include <string>

#include "core/MainThread.h"
#include "java/io/AppPaths.h"
#include "nativewrappers/iphone/AppDelegate.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/PlaylistController.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "nativewrappers/iphone/splashView.h"
#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/MusicPlayer.h"
#include "platform/UserDefaults.h"
#include "platform/Window.h"

// The request waiting for objcNativeHook, HOOK_NONE when idle. It is one slot and not a queue: a
// second store before the hook has run replaces the first.
std::atomic<int> hookFunction{0};
// Set at startup from whether musicFolderIs names a directory, so the folder must be filled in
// before handleStartup runs. cleanup also reads it to decide whether there is a playlist to take
// down.
std::atomic<bool> mediaAccessSupported{false};
std::string musicFolderIs;
std::shared_ptr<platform::Window> splashWindow;
std::shared_ptr<splashView> splash;

namespace {

using nativewrappers::iphone::IPhoneNativeWrapper;

AppDelegate* runningApp() {
    return xyzAppHolder.load(std::memory_order_acquire);
}

// Posts work to the UI thread without waiting; dropped when no application
// runs.
template <class Task>
void postToUiThread(Task&& task) {
    if (AppDelegate* app = runningApp()) {
        app->application().mainQueue().post(std::forward<Task>(task));
    }
}

using platform::MusicLibrary;
using platform::MusicPlayer;

// The playlist's globals. The list, the player, the cached state, the library
// and the settings are guarded by `lock` (the list is the editor's content
// array too, edited under the same lock); the editor and its shown flag
// belong to the UI thread.
struct PlaylistGlobals {
    std::mutex lock;
    std::shared_ptr<std::vector<MusicLibrary::Item>> playlistData;  // null: not initialised
    MusicPlayer* musicPlayer = nullptr;
    // Refreshed after play, stop, pause and a queue update. The playing and paused queries answer
    // from it without asking the player.
    int musicPlayerCachedState = MusicPlayer::STOPPED;
    std::shared_ptr<const MusicLibrary> library;
    std::unique_ptr<platform::UserDefaults> defaults;
};

// Allocated on first use and not freed, so the mutex stays valid for code that still runs during
// process exit.
PlaylistGlobals& playlistGlobals() {
    static PlaylistGlobals* globals = new PlaylistGlobals();
    return *globals;
}

// UI thread.
std::shared_ptr<PlaylistController> navigationController;
bool editorShown = false;

// The caller holds g.lock and has checked that musicPlayer is not null.
void cacheStateLocked(PlaylistGlobals& g) {
    g.musicPlayerCachedState = g.musicPlayer->playbackState();
}

// Gives the player the current list while keeping the playing song where it was; the caller holds
// g.lock. With B playing at 30 s, a list edited to C, B gets B selected again at 30 s. If the list
// is now just C, play() follows with no song or position chosen here.
void updateMusicPlayerQueueLocked(PlaylistGlobals& g) {
    if (g.musicPlayer == nullptr || g.playlistData == nullptr) {
        return;
    }
    MusicPlayer& player = *g.musicPlayer;
    const std::vector<MusicLibrary::Item>& list = *g.playlistData;
    if (list.empty()) {
        player.setQueue({});
    } else {
        std::optional<MusicLibrary::Item> remembered;
        double time = 0;
        // Read before setQueue, because song and position belong to the old queue. A paused or
        // stopped player remembers nothing, so it gets the new queue without being started.
        if (g.musicPlayerCachedState == MusicPlayer::PLAYING) {
            remembered = player.nowPlayingItem();
            time = player.currentPlaybackTime();
        }
        player.setQueue(list);
        if (remembered && std::find(list.begin(), list.end(), *remembered) != list.end()) {
            player.setNowPlayingItem(*remembered);
            player.setCurrentPlaybackTime(time);
        }
        if (remembered) {
            player.play();
        }
    }
    cacheStateLocked(g);
}

// The caller holds g.lock. False means that nothing was saved: either the playlist is not
// initialised or the settings refused the write. An empty list is still written, which clears the
// saved songs.
bool updatePersistentPlaylistLocked(PlaylistGlobals& g) {
    if (g.playlistData == nullptr || g.defaults == nullptr) {
        return false;
    }
    std::vector<int64_t> ids;
    ids.reserve(g.playlistData->size());
    for (const MusicLibrary::Item& item : *g.playlistData) {
        // An id of 0xFFFFFFFFFFFFFFFF is stored as -1, and the cast back in initPlaylist restores
        // it.
        ids.push_back(static_cast<int64_t>(item.persistentId));  // the id's 64-bit pattern
    }
    if (!g.defaults->setIntegers(IPhoneNativeWrapper::PLAYLIST_KEY, std::move(ids))) {
        return false;  // the settings name why, once a run
    }
    return true;
}

// stat follows symbolic links, so a link to a directory counts. An empty path, a plain file or a
// failed stat does not.
bool folderExists(const std::string& path) {
    struct stat info {};
    return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// UI thread: the game's view back in the window; the editor fades out above it.
void putGameViewBack(platform::Window& window) {
    // glViewHolder is a bare pointer and playlistOpenHooked took the view out of the window, so
    // shared_from_this relies on another owner having kept it alive.
    if (EAGLView* gl = glViewHolder.load(std::memory_order_acquire)) {
        window.addSubview(gl->shared_from_this());
    }
    if (navigationController) {
        std::shared_ptr<PlaylistController> editor = navigationController;
        window.addSubview(editor);  // above the game's view while it fades
        // The fading editor must not take touches meant for the game below it; the completion
        // turns them on again for the next opening.
        editor->setUserInteractionEnabled(false);
        // The view holds its completion: a weak reference keeps it from owning itself.
        std::weak_ptr<PlaylistController> weak = editor;
        editor->animateOpacity(0, PlaylistController::FADE_MS, [weak](bool) {
            if (auto faded = weak.lock()) {
                faded->removeFromSuperview();
                faded->setUserInteractionEnabled(true);
            }
        });
    }
}

// Undoes the suspend in playlistOpen; without a main thread object it does nothing.
void resumeGameLoop() {
    if (JavaPtr<core::MainThread> loop = core::MainThread::getInstance()) {
        loop->resume();
    }
}

}  // namespace

// Returns a copy made under the lock, so the caller can walk it while the editor changes the
// original. It is empty before initialisation and after cleanup.
std::vector<platform::MusicLibrary::Item> playlistItems() {
    PlaylistGlobals& g = playlistGlobals();
    std::lock_guard<std::mutex> guard(g.lock);
    return g.playlistData != nullptr ? *g.playlistData : std::vector<MusicLibrary::Item>();
}

std::shared_ptr<PlaylistController> playlistEditor() {
    return navigationController;
}

// Library, settings and list are built in locals and the lock is taken for the final moves, so
// other playlist calls are not held up by the loading. Saved order and repeats survive: ids 5, 9,
// 5 give song 5 twice if the library has one match for each id.
void initPlaylist() {
    PlaylistGlobals& g = playlistGlobals();
    auto library = std::make_shared<const MusicLibrary>(musicFolderIs);
    auto defaults = std::make_unique<platform::UserDefaults>(platform::UserDefaults::defaultPath());
    auto list = std::make_shared<std::vector<MusicLibrary::Item>>();
    list->reserve(IPhoneNativeWrapper::PLAYLIST_CAPACITY);
    // A missing key reads as the registered default, the empty list.
    std::vector<int64_t> ids =
        defaults->integers(IPhoneNativeWrapper::PLAYLIST_KEY).value_or(std::vector<int64_t>());
    for (int64_t id : ids) {
        // A song no longer in the library adds nothing (and leaves at the next save).
        for (MusicLibrary::Item& item : library->itemsWithPersistentId(static_cast<uint64_t>(id))) {
            list->push_back(std::move(item));
        }
    }
    std::lock_guard<std::mutex> guard(g.lock);
    g.library = std::move(library);
    g.defaults = std::move(defaults);
    g.playlistData = std::move(list);
}

// Needs initPlaylist first: while playlistData is null the queue update returns early and the
// player is left without the songs.
void initMusicPlayer() {
    PlaylistGlobals& g = playlistGlobals();
    std::lock_guard<std::mutex> guard(g.lock);
    g.musicPlayer = &MusicPlayer::applicationMusicPlayer();
    g.musicPlayer->setRepeatMode(MusicPlayer::REPEAT_ALL);
    updateMusicPlayerQueueLocked(g);
}

void updateMusicPlayerQueue() {
    PlaylistGlobals& g = playlistGlobals();
    std::lock_guard<std::mutex> guard(g.lock);
    updateMusicPlayerQueueLocked(g);
}

bool updatePersistentPlaylist() {
    PlaylistGlobals& g = playlistGlobals();
    std::lock_guard<std::mutex> guard(g.lock);
    return updatePersistentPlaylistLocked(g);
}

// The list has to exist before the player takes its queue and before the editor takes its content.
// On a repeated initialisation the old editor leaves its window first, as it would otherwise stay
// there with the former list.
void playlistInitializeHooked() {
    initPlaylist();
    initMusicPlayer();
    AppDelegate* app = runningApp();
    if (app == nullptr) {
        return;  // no window to show an editor in
    }
    if (navigationController) {
        navigationController->removeFromSuperview();
    }
    navigationController = makePlaylistEditor(app->application().mainQueue());
    editorShown = false;
}

// The editor receives the shared list itself and the address of its lock, so edits land directly
// in playlistData. Before initialisation it comes back without content or library.
std::shared_ptr<PlaylistController> makePlaylistEditor(platform::MainQueue& queue) {
    PlaylistGlobals& g = playlistGlobals();
    auto editor = std::make_shared<PlaylistController>(queue);
    std::lock_guard<std::mutex> guard(g.lock);
    if (g.playlistData != nullptr) {
        editor->setContentArray(g.playlistData, &g.lock);
        editor->setLibrary(g.library);
    }
    return editor;
}

void playlistOpenHooked() {
    AppDelegate* app = runningApp();
    if (app == nullptr || !navigationController || windowHolder == nullptr || editorShown) {
        // With the editor already up the loop stays suspended, because playlistClose will resume
        // it.
        if (!editorShown) {
            resumeGameLoop();  // nothing to show: the loop must not stay frozen
        }
        return;
    }
    app->application().services().setStatusBarHidden(false);
    if (EAGLView* gl = glViewHolder.load(std::memory_order_acquire)) {
        gl->removeFromSuperview();
    }
    // The rows are reloaded before the editor enters the window, so it does not appear with old
    // content.
    navigationController->reloadData();
    windowHolder->addSubview(navigationController);
    navigationController->setUserInteractionEnabled(true);
    // The previous closing may have left a different opacity, so the fade-in is started from 0
    // explicitly.
    navigationController->setOpacity(0);
    navigationController->animateOpacity(1, PlaylistController::FADE_MS, nullptr);
    editorShown = true;
}

// The flag is cleared first so that a second call returns at once. Resuming the loop comes last:
// by then the list is saved, the game's view is back in the window and the player has its new
// queue.
void playlistClose() {
    if (!editorShown) {
        return;
    }
    editorShown = false;
    updatePersistentPlaylist();
    if (windowHolder != nullptr) {
        putGameViewBack(*windowHolder);
    }
    if (AppDelegate* app = runningApp()) {
        app->application().services().setStatusBarHidden(true);
    }
    updateMusicPlayerQueue();
    resumeGameLoop();
}

// The editor is detached from the shared list and its lock before it is dropped, in case something
// else still holds a reference to it.
void releasePlaylistEditor() {
    if (navigationController) {
        navigationController->setContentArray(nullptr, nullptr);
        navigationController->removeFromSuperview();
        navigationController.reset();
    }
    editorShown = false;
}

// Closing the editor saves the list, so this covers a run that ends while it is still open.
void playlistSaveOnTermination() {
    if (editorShown) {
        updatePersistentPlaylist();
    }
}

// The pending dismissal is cancelled before the view and window it concerns go away. A second call
// finds both pointers null and does nothing.
void releaseSplashObjects() {
    if (splash) {
        splash->cancelPendingDismissal();
        splash->removeFromSuperview();
        splash.reset();
    }
    if (splashWindow) {
        splashWindow->close();
        splashWindow.reset();
    }
}

// Callers store the request in hookFunction first, then block here until the UI thread has carried
// it out.
void objcThreadHook() {
    AppDelegate* app = runningApp();
    bool ran = app != nullptr && app->application().mainQueue().postAndWait(&objcNativeHook);
    if (!ran) {
        // Termination began (or nothing runs): the hook is dropped.
        hookFunction.store(IPhoneNativeWrapper::HOOK_NONE, std::memory_order_release);
    }
}

// The acquire load pairs with the release stores of the requesting methods, so what the game
// thread wrote before its request is visible here.
void objcNativeHook() {
    switch (hookFunction.load(std::memory_order_acquire)) {
        case IPhoneNativeWrapper::HOOK_DISMISS_SPLASH:
            if (splash) {
                splash->dismissConditional();
            }
            break;
        case IPhoneNativeWrapper::HOOK_PLAYLIST_INITIALIZE:
            playlistInitializeHooked();
            break;
        case IPhoneNativeWrapper::HOOK_PLAYLIST_OPEN:
            playlistOpenHooked();
            break;
        default:
            break;
    }
    // Cleared after the work, so the slot shows the request for as long as it is being handled.
    // Unknown codes are cleared too.
    hookFunction.store(IPhoneNativeWrapper::HOOK_NONE, std::memory_order_release);
}

void hookStartUp() {
    IPhoneNativeWrapper::handleStartup();
}

namespace nativewrappers::iphone {

// Resets the request slot and any earlier splash before building a new one, so it can be called
// again for another run. Without an application it still settles the media flag, then returns with
// no splash.
void IPhoneNativeWrapper::handleStartup() {
    hookFunction.store(HOOK_NONE, std::memory_order_release);
    mediaAccessSupported.store(folderExists(musicFolderIs), std::memory_order_release);
    releaseSplashObjects();
    AppDelegate* app = runningApp();
    if (app == nullptr) {
        return;
    }
    platform::Application& application = app->application();
    splashWindow = std::make_shared<platform::Window>(application, platform::Window::LEVEL_SPLASH);
    splashWindow->makeKeyAndVisible();
    // appPathIs may be null, and a std::string must not be built from a null pointer.
    std::string bundle = appPathIs != nullptr ? appPathIs : "";
    splash = std::make_shared<splashView>(application.mainQueue(),
                                          platform::Image::named(bundle, SPLASH_IMAGE));
    splash->animation = splashView::ANIMATION_FADE;
    splash->delay = SPLASH_DELAY_S;
    splash->startSplash(*splashWindow);
}

// Waits for the UI thread, unlike the posted calls below, so the dismissal request has been dealt
// with or dropped on return.
void IPhoneNativeWrapper::startupFinished() {
    hookFunction.store(HOOK_DISMISS_SPLASH, std::memory_order_release);
    objcThreadHook();
}

bool IPhoneNativeWrapper::isPlaylistFunctionalityAvailable() {
    return mediaAccessSupported.load(std::memory_order_acquire);
}

void IPhoneNativeWrapper::expectNativeCalls() {}

void IPhoneNativeWrapper::nativeCallsDone() {}

void IPhoneNativeWrapper::openAppStore() {
    postToUiThread([] {
        // Looked up again inside the task, since the application may have gone between posting and
        // running.
        if (AppDelegate* app = runningApp()) {
            app->application().services().openURL(STORE_URL);
        }
    });
}

void IPhoneNativeWrapper::disableIdleTimer(bool disable) {
    postToUiThread([disable] {
        if (AppDelegate* app = runningApp()) {
            app->application().services().setIdleTimerDisabled(disable);
        }
    });
}

// Splash and editor belong to the UI thread, so their release is posted and may happen after this
// returns. The player and list are taken down here, under the lock.
void IPhoneNativeWrapper::cleanup() {
    disableIdleTimer(false);
    postToUiThread(&releaseSplashObjects);
    if (!mediaAccessSupported.load(std::memory_order_acquire)) {
        return;  // no playlist object was ever made
    }
    PlaylistGlobals& g = playlistGlobals();
    {
        std::lock_guard<std::mutex> guard(g.lock);
        if (g.musicPlayer != nullptr) {
            g.musicPlayer->stop();
            g.musicPlayer->releaseOutput();
        }
        // The player was obtained by reference and is not owned, so it is forgotten and not
        // deleted. From here on withPlaylist answers its fallback, and late playback calls do
        // nothing.
        g.musicPlayer = nullptr;
        g.musicPlayerCachedState = MusicPlayer::STOPPED;
        g.playlistData.reset();
        g.library.reset();
        g.defaults.reset();
    }
    // Without an application postToUiThread would drop the task and the editor would stay, so it
    // is released directly.
    if (runningApp() != nullptr) {
        postToUiThread(&releasePlaylistEditor);
    } else {
        releasePlaylistEditor();
    }
}

namespace {

// The player under the lock when the playlist is initialised, else null.
template <class Work>
auto withPlaylist(Work&& work, decltype(work(playlistGlobals())) otherwise) {
    // The work runs with the lock held, and std::mutex is not recursive: a lambda that called
    // playlistCount or updateMusicPlayerQueue would lock twice. Use the Locked helpers inside it.
    PlaylistGlobals& g = playlistGlobals();
    std::lock_guard<std::mutex> guard(g.lock);
    if (g.musicPlayer == nullptr || g.playlistData == nullptr) {
        return otherwise;
    }
    return work(g);
}

}  // namespace

void IPhoneNativeWrapper::playlistInitialize() {
    hookFunction.store(HOOK_PLAYLIST_INITIALIZE, std::memory_order_release);
    objcThreadHook();
}

void IPhoneNativeWrapper::playlistOpen() {
    // Asked before suspending, so a game without a playlist is not frozen for an editor that
    // cannot open.
    bool ready = withPlaylist([](PlaylistGlobals&) { return true; }, false);
    if (!ready) {
        return;
    }
    // The loop stops before the UI thread takes the GL view out of the window. playlistClose
    // resumes it, as does playlistOpenHooked when it has nothing to show.
    if (JavaPtr<core::MainThread> loop = core::MainThread::getInstance()) {
        loop->suspend();
    }
    hookFunction.store(HOOK_PLAYLIST_OPEN, std::memory_order_release);
    objcThreadHook();
}

void IPhoneNativeWrapper::playlistStart() {
    withPlaylist(
        [](PlaylistGlobals& g) {
            g.musicPlayer->play();
            cacheStateLocked(g);
            // The value is ignored; withPlaylist declares its fallback with the work's result
            // type, which therefore cannot be void.
            return 0;
        },
        0);
}

void IPhoneNativeWrapper::playlistStop() {
    withPlaylist(
        [](PlaylistGlobals& g) {
            g.musicPlayer->stop();
            cacheStateLocked(g);
            return 0;
        },
        0);
}

void IPhoneNativeWrapper::playlistPause() {
    withPlaylist(
        [](PlaylistGlobals& g) {
            g.musicPlayer->pause();
            cacheStateLocked(g);
            return 0;
        },
        0);
}

void IPhoneNativeWrapper::playlistNext() {
    withPlaylist(
        [](PlaylistGlobals& g) {
            // With no song or one there is nothing to skip to, which agrees with playlistHasNext.
            if (g.playlistData->size() < 2) {
                return 0;
            }
            g.musicPlayer->skipToNextItem();
            if (!g.musicPlayer->nowPlayingItem()) {
                g.musicPlayer->skipToBeginning();
            }
            return 0;
        },
        0);
}

void IPhoneNativeWrapper::playlistPrev() {
    withPlaylist(
        [](PlaylistGlobals& g) {
            if (g.playlistData->size() < 2) {
                return 0;
            }
            g.musicPlayer->skipToPreviousItem();
            if (!g.musicPlayer->nowPlayingItem()) {
                // front() is valid because the size test above leaves at least two songs.
                g.musicPlayer->setNowPlayingItem(g.playlistData->front());
            }
            return 0;
        },
        0);
}

// 0 stands for an empty list as well as for a playlist that is not initialised.
int IPhoneNativeWrapper::playlistCount() {
    return withPlaylist([](PlaylistGlobals& g) { return int(g.playlistData->size()); }, 0);
}

// Position plays no part: with three songs this holds on the last one too, in keeping with the
// repeat-all mode set in initMusicPlayer.
bool IPhoneNativeWrapper::playlistHasNext() {
    return playlistCount() > 1;
}

bool IPhoneNativeWrapper::playlistHasPrev() {
    return playlistCount() > 1;
}

// Tells the state as of the last cached command, so a change the player makes by itself shows
// after the next refresh.
bool IPhoneNativeWrapper::playlistIsPlaying() {
    return withPlaylist(
        [](PlaylistGlobals& g) { return g.musicPlayerCachedState == MusicPlayer::PLAYING; }, false);
}

bool IPhoneNativeWrapper::playlistIsPaused() {
    return withPlaylist(
        [](PlaylistGlobals& g) { return g.musicPlayerCachedState == MusicPlayer::PAUSED; }, false);
}

}  // namespace nativewrappers::iphone

#include "nativewrappers/iphone/xyzLauncher.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <exception>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "StaticHolder.h"
#include "StubInfo/ApplicationGlue.h"
#include "StubInfo/ProxyMIDlet.h"
#include "StubInfo/RuntimeStatics.h"
#include "core/ShellBridge.h"
#include "java/lang/String.h"
#include "java/lang/ThreadImp.h"
#include "java/lang/Throwable.h"
#include "javax/microedition/lcdui/BitmapFontSystem.h"
#include "javax/microedition/lcdui/Canvas.h"
#include "javax/microedition/lcdui/Display.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/lcdui/Displayable.h"
#include "javax/microedition/lcdui/Hooks.h"
#include "javax/microedition/location/LocationProvider.h"
#include "javax/microedition/media/Manager.h"
#include "javax/microedition/midlet/MIDlet.h"
#include "javax/microedition/sensor/SensorManager.h"
#include "nativewrappers/iphone/AppDelegate.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "nativewrappers/iphone/PointerRing.h"
#include "nativewrappers/iphone/ShellClock.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "platform/Application.h"
#include "platform/Log.h"
#include "staticproxy/StaticProxy.h"

using javax::microedition::lcdui::Canvas;
using javax::microedition::lcdui::Display;
using javax::microedition::lcdui::Displayable;
using javax::microedition::lcdui::DisplayModes;
using javax::microedition::location::LocationProvider;
using javax::microedition::midlet::MIDlet;
using javax::microedition::sensor::SensorManager;
using nativewrappers::iphone::PointerRing;

pthread_t startapp_thread_id{};

namespace {

// What the service thread and the UI thread share, under `lock`.
struct ServiceStatics {
    std::mutex lock;
    std::condition_variable firstStartEnded;
    JavaPtr<ProxyMIDlet> myMidlet;
    bool firstStartOver = false;
    bool serviceThreadRunning = false;
    int64_t exitBoundMs = EXIT_BOUND_MS;
};
StaticHolder<ServiceStatics> service;

// UI thread only.
struct HeldTouch {
    bool held = false;
    int x = 0;
    int y = 0;
};
HeldTouch heldTouch;
// The key codes held down on the canvas, oldest first. UI thread only.
std::vector<int32_t> heldKeys;
// A pause that came before the first start ended, waiting to be applied.
bool pausePending = false;

ServiceStatics& state() {
    return service.create();
}

// Runs a call into the MIDlet or the canvas; a failure is logged, never
// passed to the platform's thread.
template <class Call>
bool guarded(const char* what, Call&& call) {
    try {
        call();
        return true;
    } catch (java::lang::Throwable& t) {
        JavaPtr<java::lang::String> name = t.toString();
        platform::Log::write("%s failed: %s", what, name != nullptr ? name->val() : "?");
    } catch (std::exception& e) {
        platform::Log::write("%s failed: %s", what, e.what());
    } catch (...) {
        platform::Log::write("%s failed", what);
    }
    return false;
}

void vibrateThroughServices(int32_t durationMs) {
    if (AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire)) {
        app->application().services().vibrate();
    }
}

// Any thread (the location provider calls it on the service thread): the
// location manager stops updating, on the UI thread. Nothing when no
// application runs.
void stopLocationManager() {
    AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire);
    if (app == nullptr) {
        return;
    }
    platform::Application* application = &app->application();
    application->mainQueue().post([application] { application->locationManager().stopUpdating(); });
}

// Game thread: the resource pack failed to load; the launch fails on the UI
// thread (exit status 1), as for a GL view that cannot be made.
void failLaunchForPack(const char* reason) {
    std::string why = std::string("the resource pack cannot be loaded: ") + reason;
    if (AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire)) {
        app->application().mainQueue().post([app, why] { app->application().failLaunch(why); });
    }
}

// Game thread: the game cannot start; the launch fails on the UI thread.
void failLaunchForGame(const char* reason) {
    std::string why = std::string("the game cannot start: ") + reason;
    if (AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire)) {
        app->application().mainQueue().post([app, why] { app->application().failLaunch(why); });
    }
}

void setFirstStartOver() {
    ServiceStatics& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.firstStartOver = true;
    }
    s.firstStartEnded.notify_all();
    ShellClock::firstStartEnded();
}

// UI thread, after the first start ended: a pause that came during it.
void applyPendingPause() {
    AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire);
    if (!pausePending || app == nullptr || app->application().terminationBegan()) {
        return;
    }
    pausePending = false;
    if (JavaPtr<ProxyMIDlet> midlet = getMyMidlet()) {
        guarded("pauseApp", [&] { midlet->pauseApp(); });
    }
}

void startMIDlet() {
    ShellClock::firstStartBegins();
    JavaPtr<ProxyMIDlet> midlet;
    bool made = guarded("creating the MIDlet", [&] { midlet = jnew<ProxyMIDlet>(); });
    if (made) {
        std::lock_guard<std::mutex> guard(state().lock);
        state().myMidlet = midlet;
    }
    if (midlet != nullptr) {
        guarded("startApp", [&] { midlet->startApp(); });
    }
    setFirstStartOver();
    if (AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire)) {
        app->application().mainQueue().post(&applyPendingPause);
    }
}

// The game ended by itself (the player left it): nothing is left to run, so
// the application ends too, and a headless clock no longer waits for a loop.
void endRunWithGame() {
    AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire);
    if (app == nullptr || app->application().terminationBegan()) {
        return;
    }
    app->application().clock().setPaced(false);
    app->application().requestTermination();
}

// Touches on their way to the service thread, with the threaded-input mode.
PointerRing pointerRing;
// Right soft key presses on their way to the service thread, in the same mode.
std::atomic<int32_t> pendingRightSoftKeys{0};
// The MIDP key code of the right soft key.
constexpr int32_t RIGHT_SOFT_KEY_CODE = -7;

void pressRightSoftKey(const JavaPtr<Canvas>& canvas) {
    guarded("keyPressed", [&] { canvas->keyPressed(RIGHT_SOFT_KEY_CODE); });
    guarded("keyReleased", [&] { canvas->keyReleased(RIGHT_SOFT_KEY_CODE); });
}

bool threadedInputs() {
    return DisplayModes::threadedInputs.load(std::memory_order_acquire);
}

// Key presses (true) and releases on their way to the service thread, in
// the threaded-input mode, oldest first.
std::mutex pendingKeysLock;
std::vector<std::pair<bool, int32_t>> pendingKeys;

void callKey(const JavaPtr<Canvas>& canvas, bool down, int32_t keyCode) {
    if (down) {
        guarded("keyPressed", [&] { canvas->keyPressed(keyCode); });
    } else {
        guarded("keyReleased", [&] { canvas->keyReleased(keyCode); });
    }
}

// Dropped when no canvas is current: the canvas that held a key is gone.
void deliverKey(bool down, int32_t keyCode) {
    JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas();
    if (canvas == nullptr) {
        return;
    }
    if (threadedInputs()) {
        std::lock_guard<std::mutex> guard(pendingKeysLock);
        pendingKeys.emplace_back(down, keyCode);  // the service thread delivers it
        return;
    }
    callKey(canvas, down, keyCode);
}

void callTouch(const JavaPtr<Canvas>& canvas, int8_t kind, int32_t x, int32_t y) {
    switch (kind) {
        case PointerRing::PRESSED:
            guarded("pointerPressed", [&] { canvas->pointerPressed(x, y); });
            return;
        case PointerRing::DRAGGED:
            guarded("pointerDragged", [&] { canvas->pointerDragged(x, y); });
            return;
        default:
            guarded("pointerReleased", [&] { canvas->pointerReleased(x, y); });
            return;
    }
}

void deliverTouch(int8_t kind, int x, int y) {
    JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas();
    if (canvas == nullptr) {
        return;  // no canvas is current: the touch is dropped
    }
    if (threadedInputs()) {
        pointerRing.store(kind, x, y);  // the service thread delivers it
        return;
    }
    callTouch(canvas, kind, x, y);
}

// Service thread: the touches the UI thread queued, oldest first, to the
// canvas current now (dropped when there is none).
void deliverQueuedTouches() {
    if (!threadedInputs()) {
        return;
    }
    for (int32_t keys = pendingRightSoftKeys.exchange(0); keys > 0; --keys) {
        if (JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas()) {
            pressRightSoftKey(canvas);
        }
    }
    std::vector<std::pair<bool, int32_t>> keys;
    {
        std::lock_guard<std::mutex> guard(pendingKeysLock);
        keys.swap(pendingKeys);
    }
    for (const auto& [down, keyCode] : keys) {
        if (JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas()) {
            callKey(canvas, down, keyCode);
        }
    }
    if (pointerRing.waiting() == 0) {
        return;
    }
    JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas();
    pointerRing.deliver([&](int8_t kind, int32_t x, int32_t y) {
        if (canvas != nullptr) {
            callTouch(canvas, kind, x, y);
        }
    });
}

// Ends the process if xyzDestroy's wait outlasts its bound. Armed on the UI
// thread, disarmed when the wait is over.
class ExitWatchdog {
  public:
    explicit ExitWatchdog(int64_t boundMs) : thread_([this, boundMs] { watch(boundMs); }) {}
    ~ExitWatchdog() {
        {
            std::lock_guard<std::mutex> guard(lock_);
            done_ = true;
        }
        changed_.notify_all();
        thread_.join();
    }

  private:
    void watch(int64_t boundMs) {
        std::unique_lock<std::mutex> guard(lock_);
        if (changed_.wait_for(guard, std::chrono::milliseconds(boundMs),
                              [this] { return done_; })) {
            return;
        }
        platform::Log::write(
            "the game did not end within %lld ms of the termination: leaving without it",
            static_cast<long long>(boundMs));
        std::fflush(nullptr);
        _exit(1);
    }

    std::mutex lock_;
    std::condition_variable changed_;
    bool done_ = false;
    std::thread thread_;
};

}  // namespace

JavaPtr<ProxyMIDlet> getMyMidlet() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().myMidlet;
}

bool isFirstStartOver() {
    std::lock_guard<std::mutex> guard(state().lock);
    return state().firstStartOver;
}

void setExitBoundMillis(int64_t ms) {
    std::lock_guard<std::mutex> guard(state().lock);
    state().exitBoundMs = ms;
}

namespace {

// The jukebox's entries of the game's bridge.
void installPlaylistBridge() {
    using nativewrappers::iphone::IPhoneNativeWrapper;
    core::ShellBridge::playlistInitialize = &IPhoneNativeWrapper::playlistInitialize;
    core::ShellBridge::playlistOpen = &IPhoneNativeWrapper::playlistOpen;
    core::ShellBridge::playlistStart = &IPhoneNativeWrapper::playlistStart;
    core::ShellBridge::playlistStop = &IPhoneNativeWrapper::playlistStop;
    core::ShellBridge::playlistPause = &IPhoneNativeWrapper::playlistPause;
    core::ShellBridge::playlistNext = &IPhoneNativeWrapper::playlistNext;
    core::ShellBridge::playlistPrev = &IPhoneNativeWrapper::playlistPrev;
    core::ShellBridge::playlistItemCount = &IPhoneNativeWrapper::playlistCount;
    core::ShellBridge::playlistHasNext = &IPhoneNativeWrapper::playlistHasNext;
    core::ShellBridge::playlistHasPrev = &IPhoneNativeWrapper::playlistHasPrev;
    core::ShellBridge::playlistIsPlaying = &IPhoneNativeWrapper::playlistIsPlaying;
    core::ShellBridge::playlistIsPaused = &IPhoneNativeWrapper::playlistIsPaused;
}

}  // namespace

void xyzLauncher() {
    ServiceStatics& s = state();
    {
        std::lock_guard<std::mutex> guard(s.lock);
        s.myMidlet = nullptr;
        s.firstStartOver = false;
        s.serviceThreadRunning = false;
    }
    heldTouch = {};
    pausePending = false;
    if (threadedInputs()) {
        pointerRing.reset();
    }
    pendingRightSoftKeys.store(0);
    heldKeys.clear();
    {
        std::lock_guard<std::mutex> guard(pendingKeysLock);
        pendingKeys.clear();
    }

    stubinfo::installApplicationGlue();
    using nativewrappers::iphone::IPhoneNativeWrapper;
    core::ShellBridge::startupFinished = &IPhoneNativeWrapper::startupFinished;
    core::ShellBridge::packFailed = &failLaunchForPack;
    core::ShellBridge::startupFailed = &failLaunchForGame;
    core::ShellBridge::disableIdleTimer = &IPhoneNativeWrapper::disableIdleTimer;
    core::ShellBridge::isPlaylistFunctionalityAvailable =
        &IPhoneNativeWrapper::isPlaylistFunctionalityAvailable;
    core::ShellBridge::expectNativeCalls = &IPhoneNativeWrapper::expectNativeCalls;
    core::ShellBridge::nativeCallsDone = &IPhoneNativeWrapper::nativeCallsDone;
    core::ShellBridge::cleanup = &IPhoneNativeWrapper::cleanup;
    core::ShellBridge::openAppStore = &IPhoneNativeWrapper::openAppStore;
    installPlaylistBridge();
    javax::microedition::lcdui::Hooks::vibrate = &vibrateThroughServices;
    LocationProvider::stopLocationManagerHook = &stopLocationManager;
    // Only with the threaded repaint mode; the game runs without it.
    Display::threadedRepaintSetup();
    Display::getDisplay(nullptr);
    VLlibs_staticInit();
    LCDUI_staticInit();
    StaticProxy::initialiseAllStatics();
    Display::createMasterGraphics(frameBufferPixels);

    int error = pthread_create(&startapp_thread_id, nullptr, &startapp_thread, nullptr);
    if (error != 0) {
        setFirstStartOver();
        if (AppDelegate* app = xyzAppHolder.load(std::memory_order_acquire)) {
            app->application().failLaunch("cannot start the service thread");
        }
        return;
    }
    std::lock_guard<std::mutex> guard(s.lock);
    s.serviceThreadRunning = true;
}

void* startapp_thread(void*) {
    javax::microedition::lcdui::BitmapFontSystem::init();
    startMIDlet();

    bool canvasShown = false;
    bool graphicsHandedOver = false;
    for (;;) {
        if (!canvasShown) {
            if (JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas()) {
                guarded("showNotify", [&] { canvas->showNotify(); });
                canvasShown = true;
            }
        }
        if (DisplayModes::usesUserThreading.load(std::memory_order_acquire)) {
            guarded("cooperative threads", [] { java::lang::ThreadImp::iterateThreads(); });
        }
        // On the headless clock a frame's sleep waits for this pass: what the
        // UI loop delivered by the pass's time reaches the game before the
        // frame.
        const int64_t covered = ShellClock::awaitServicePass();
        deliverQueuedTouches();
        if (!graphicsHandedOver) {
            graphicsHandedOver = Display::handMasterGraphicsToCurrent();
        }
        // The polls: media (ends of clips, loop restarts), then sensors, then
        // location. A listener's exception is logged and the loop goes on.
        guarded("media tick", [] { javax::microedition::media::Manager::tick(); });
        guarded("sensor delivery", [] { SensorManager::checkListeners(); });
        guarded("location delivery", [] { LocationProvider::checkListeners(); });
        ShellClock::servicePassEnded(covered);
        if (MIDlet::isQuitInvoked()) {
            ShellClock::serviceLoopEnded();
            Display::threadedRepaintTidyUp();  // only with the threaded repaint mode
            endRunWithGame();
            return nullptr;
        }
    }
}

void xyzMouseDown(int x, int y) {
    heldTouch = {true, x, y};
    deliverTouch(PointerRing::PRESSED, x, y);
}

void xyzMouseDragged(int x, int y) {
    if (heldTouch.held) {
        heldTouch.x = x;
        heldTouch.y = y;
    }
    deliverTouch(PointerRing::DRAGGED, x, y);
}

void xyzMouseUp(int x, int y) {
    heldTouch.held = false;
    deliverTouch(PointerRing::RELEASED, x, y);
}

void xyzRightSoftKey() {
    JavaPtr<Canvas> canvas = Display::getMyDisplayableCanvas();
    if (canvas == nullptr) {
        return;  // no canvas is current: the key is dropped
    }
    if (threadedInputs()) {
        pendingRightSoftKeys.fetch_add(1);  // the service thread delivers it
        return;
    }
    pressRightSoftKey(canvas);
}

void xyzKeyPressed(int32_t keyCode) {
    if (std::find(heldKeys.begin(), heldKeys.end(), keyCode) != heldKeys.end()) {
        return;
    }
    heldKeys.push_back(keyCode);
    deliverKey(true, keyCode);
}

void xyzKeyReleased(int32_t keyCode) {
    auto held = std::find(heldKeys.begin(), heldKeys.end(), keyCode);
    if (held == heldKeys.end()) {
        return;
    }
    heldKeys.erase(held);
    deliverKey(false, keyCode);
}

void xyzReleaseHeldKeys() {
    while (!heldKeys.empty()) {
        xyzKeyReleased(heldKeys.front());
    }
}

void xyzReleaseHeldTouch() {
    if (heldTouch.held) {
        xyzMouseUp(heldTouch.x, heldTouch.y);
    }
}

void xyzPauseApp() {
    Displayable::isInterrupted.store(true, std::memory_order_release);
    if (!isFirstStartOver()) {
        pausePending = true;
        return;
    }
    pausePending = false;
    if (JavaPtr<ProxyMIDlet> midlet = getMyMidlet()) {
        guarded("pauseApp", [&] { midlet->pauseApp(); });
    }
}

void xyzResumeApp() {
    Displayable::isInterrupted.store(false, std::memory_order_release);
    pausePending = false;
    if (!isFirstStartOver()) {
        return;  // the first start is still running: it is this resume
    }
    if (JavaPtr<ProxyMIDlet> midlet = getMyMidlet()) {
        guarded("startApp", [&] { midlet->startApp(); });
    }
}

void xyzDestroy() {
    Displayable::isInterrupted.store(true, std::memory_order_release);
    pausePending = false;
    ServiceStatics& s = state();
    int64_t boundMs;
    bool running;
    {
        std::lock_guard<std::mutex> guard(s.lock);
        boundMs = s.exitBoundMs;
        running = s.serviceThreadRunning;
    }
    if (!running) {
        return;
    }
    ExitWatchdog watchdog(boundMs);
    {
        std::unique_lock<std::mutex> guard(s.lock);
        s.firstStartEnded.wait(guard, [&] { return s.firstStartOver; });
    }
    if (JavaPtr<ProxyMIDlet> midlet = getMyMidlet()) {
        guarded("destroyApp", [&] { midlet->destroyApp(false); });
    }
    // destroyApp returns once the game has ended; only an ending game loop
    // reports the MIDlet destroyed, so without one nothing else would end
    // the service loop.
    if (!MIDlet::isQuitInvoked()) {
        MIDlet::quitInvoked.store(true, std::memory_order_release);
    }
    pthread_join(startapp_thread_id, nullptr);
    JavaPtr<ProxyMIDlet> ended;
    std::lock_guard<std::mutex> guard(s.lock);
    s.serviceThreadRunning = false;
    ended = std::move(s.myMidlet);  // dropped after the guard: declared before it
}

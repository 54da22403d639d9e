#include "nativewrappers/iphone/IPhoneNativeWrapper.h"

#include <string>

#include "java/io/AppPaths.h"
#include "nativewrappers/iphone/AppDelegate.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "nativewrappers/iphone/splashView.h"
#include "platform/Application.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Window.h"

std::atomic<int> hookFunction{0};
std::atomic<bool> mediaAccessSupported{false};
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

}  // namespace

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

void objcThreadHook() {
    AppDelegate* app = runningApp();
    bool ran = app != nullptr && app->application().mainQueue().postAndWait(&objcNativeHook);
    if (!ran) {
        // Termination began (or nothing runs): the hook is dropped.
        hookFunction.store(IPhoneNativeWrapper::HOOK_NONE, std::memory_order_release);
    }
}

void objcNativeHook() {
    switch (hookFunction.load(std::memory_order_acquire)) {
        case IPhoneNativeWrapper::HOOK_DISMISS_SPLASH:
            if (splash) {
                splash->dismissConditional();
            }
            break;
        case IPhoneNativeWrapper::HOOK_PLAYLIST_INITIALIZE:
        case IPhoneNativeWrapper::HOOK_PLAYLIST_OPEN:
            // The playlist joins with the music runtime.
            break;
        default:
            break;
    }
    hookFunction.store(IPhoneNativeWrapper::HOOK_NONE, std::memory_order_release);
}

void hookStartUp() {
    IPhoneNativeWrapper::handleStartup();
}

namespace nativewrappers::iphone {

void IPhoneNativeWrapper::handleStartup() {
    hookFunction.store(HOOK_NONE, std::memory_order_release);
    mediaAccessSupported.store(false, std::memory_order_release);
    releaseSplashObjects();
    AppDelegate* app = runningApp();
    if (app == nullptr) {
        return;
    }
    platform::Application& application = app->application();
    splashWindow = std::make_shared<platform::Window>(application, platform::Window::LEVEL_SPLASH);
    splashWindow->makeKeyAndVisible();
    std::string bundle = appPathIs != nullptr ? appPathIs : "";
    splash = std::make_shared<splashView>(application.mainQueue(),
                                          platform::Image::named(bundle, SPLASH_IMAGE));
    splash->animation = splashView::ANIMATION_FADE;
    splash->delay = SPLASH_DELAY_S;
    splash->startSplash(*splashWindow);
}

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

void IPhoneNativeWrapper::cleanup() {
    disableIdleTimer(false);
    postToUiThread(&releaseSplashObjects);
}

}  // namespace nativewrappers::iphone

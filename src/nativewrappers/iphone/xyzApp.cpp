#include "nativewrappers/iphone/xyzApp.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/location/LocationProvider.h"
#include "javax/microedition/midlet/MIDlet.h"
#include "javax/microedition/sensor/TiltSample.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/EGLGlue.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "nativewrappers/iphone/ShellClock.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "nativewrappers/iphone/xyzLauncher.h"
#include "platform/AudioSession.h"
#include "platform/Services.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace {

constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr double ACCELEROMETER_INTERVAL_S = 0.02;

// The frame buffer lives for the process: the master Graphics points at it
// and may outlive a run.
void allocateFrameBuffer() {
    size_t pixels = size_t(outputWidth) * size_t(outputHeight);
    if (frameBufferPixels == nullptr) {
        frameBufferPixels = static_cast<uint32_t*>(std::malloc(pixels * sizeof(uint32_t)));
    }
    for (size_t i = 0; i < pixels; ++i) {
        frameBufferPixels[i] = OPAQUE_BLACK;
    }
}

}  // namespace

xyzApp::xyzApp() = default;

xyzApp::~xyzApp() {
    if (application_ != nullptr) {
        application_->locationManager().setDelegate(nullptr);
        releaseSplashObjects();
        releasePlaylistEditor();
        if (window_) {
            window_->close();
        }
        ShellClock::uninstall();
        platform::AudioSession::setMainQueue(nullptr);
        javax::microedition::khronos::egl::setEGLShellHooks({});
        javax::microedition::midlet::MIDlet::setPlatformRequestHandler(nullptr);
    }
    windowHolder = nullptr;
    glViewHolder.store(nullptr, std::memory_order_release);
    AppDelegate* self = this;
    xyzAppHolder.compare_exchange_strong(self, nullptr, std::memory_order_acq_rel);
}

void xyzApp::applicationDidFinishLaunching(platform::Application& application) {
    // The holder first: the splash and the runtime reach the application
    // through it.
    application_ = &application;
    xyzAppHolder.store(this, std::memory_order_release);
    ShellClock::install(application.clock());
    // The audio session's interruption listener runs on the UI thread.
    platform::AudioSession::setMainQueue(&application.mainQueue());
    javax::microedition::midlet::MIDlet::setPlatformRequestHandler(&URLplatformRequest);

    hookStartUp();
    outputWidth = javax::microedition::lcdui::DisplayModes::DEVICE_WIDTH;
    outputHeight = javax::microedition::lcdui::DisplayModes::DEVICE_HEIGHT;
    window_ = std::make_shared<platform::Window>(application);
    windowHolder = window_.get();
    allocateFrameBuffer();
    in2dmode.store(1, std::memory_order_release);

    if (!makeGLView(application)) {
        return;  // the launch failed: nothing would ever be shown
    }
    in2dmode.store(0, std::memory_order_release);
    window_->addSubview(glView_);
    window_->makeKeyAndVisible();

    application.accelerometer().setUpdateInterval(ACCELEROMETER_INTERVAL_S);
    application.accelerometer().setDelegate(this);
    application.locationManager().setDelegate(this);
    sendInputsPlease.store(1, std::memory_order_release);
    // The EGL binding drives the GL view from the game thread the launcher starts.
    installEGLGlue();
    xyzLauncher();
}

bool xyzApp::makeGLView(platform::Application& application) {
    std::string error;
    glView_ = EAGLView::initWithFrame(application.mainQueue(),
                                      platform::Rect{0, 0, float(outputWidth), float(outputHeight)},
                                      application.frameSink(), error);
    if (glView_ == nullptr) {
        application.failLaunch("no GL view: " + error);
        return false;
    }
    if (!glView_->setupBuffers()) {
        char status[16];
        std::snprintf(status, sizeof status, "0x%04x", unsigned(glView_->framebufferStatus()));
        application.failLaunch(std::string("GL framebuffer incomplete (status ") + status + ")");
        glView_ = nullptr;
        return false;
    }
    // GL comes up on the game thread, at the renderer's first frame.
    glView_->releaseContext();
    glView_->setUserInteractionEnabled(true);
    glViewHolder.store(glView_.get(), std::memory_order_release);
    return true;
}

void xyzApp::eglStart() {
    in2dmode.store(0, std::memory_order_release);
}

void xyzApp::eglStop() {
    in2dmode.store(1, std::memory_order_release);
}

void xyzApp::applicationWillResignActive(platform::Application&) {
    sendInputsPlease.store(0, std::memory_order_release);
    xyzReleaseHeldTouch();
    xyzPauseApp();
}

void xyzApp::applicationDidBecomeActive(platform::Application&) {
    sendInputsPlease.store(1, std::memory_order_release);
    xyzResumeApp();
}

void xyzApp::applicationWillTerminate(platform::Application& application) {
    sendInputsPlease.store(0, std::memory_order_release);
    application.accelerometer().setDelegate(nullptr);
    application.locationManager().setDelegate(nullptr);
    xyzReleaseHeldTouch();
    playlistSaveOnTermination();  // an open editor's list is kept
    xyzDestroy();
}

void xyzApp::accelerometerDidAccelerate(const platform::Acceleration& reading) {
    acceleratedInX(float(reading.x), float(reading.y), float(reading.z));
}

void xyzApp::acceleratedInX(float x, float y, float z) {
    if (sendInputsPlease.load(std::memory_order_acquire) == 1) {
        setTilt(x, y, z);
    }
}

void xyzApp::locationDidUpdate(const platform::Location& fix, const platform::Location*) {
    const char* text = fix.description.empty() ? nullptr : fix.description.c_str();
    locationFeedback(fix.latitude, fix.longitude, fix.horizontalAccuracy, fix.altitude,
                     fix.verticalAccuracy, 0.0, text);
}

bool xyzApp::launchBrowserURL(const char* url) {
    if (url == nullptr || !platform::Services::isValidUrl(url)) {
        return false;
    }
    platform::Application* application = application_;
    application->mainQueue().post(
        [application, text = std::string(url)] { application->services().openURL(text); });
    return true;
}

bool URLplatformRequest(const char* url) {
    // Only xyzApp's launch fills the holder.
    auto* app = static_cast<xyzApp*>(xyzAppHolder.load(std::memory_order_acquire));
    return app != nullptr && app->launchBrowserURL(url);
}

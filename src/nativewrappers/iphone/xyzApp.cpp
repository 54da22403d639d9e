#include "nativewrappers/iphone/xyzApp.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "StubInfo/KeyTable.h"
#include "StubInfo/RuntimeStatics.h"
#include "java/io/AppPaths.h"
#include "java/io/FileSystem.h"
#include "javax/microedition/khronos/egl/EGLShellHooks.h"
#include "javax/microedition/lcdui/DisplayModes.h"
#include "javax/microedition/location/LocationProvider.h"
#include "javax/microedition/midlet/MIDlet.h"
#include "javax/microedition/rms/RecordStore.h"
#include "javax/microedition/sensor/TiltSample.h"
#include "nativewrappers/iphone/EAGLView.h"
#include "nativewrappers/iphone/EGLGlue.h"
#include "nativewrappers/iphone/IPhoneNativeWrapper.h"
#include "nativewrappers/iphone/MyImageView.h"
#include "nativewrappers/iphone/ShellClock.h"
#include "nativewrappers/iphone/ShellGlobals.h"
#include "nativewrappers/iphone/xyzLauncher.h"
#include "platform/AtomicFile.h"
#include "platform/AudioDevice.h"
#include "platform/AudioSession.h"
#include "platform/Image.h"
#include "platform/Log.h"
#include "platform/Services.h"
#include "platform/View.h"
#include "platform/Window.h"

namespace {

using javax::microedition::lcdui::DisplayModes;

constexpr uint32_t OPAQUE_BLACK = 0xFF000000u;
constexpr double ACCELEROMETER_INTERVAL_S = 0.02;
constexpr int64_t VIEW_FADE_MS = 1000;
constexpr int STATUS_BAR_LANDSCAPE_RIGHT = 3;

bool isDirectory(const char* path) {
    std::error_code unknown;
    return std::filesystem::is_directory(path, unknown);
}

bool mode(const std::atomic<bool>& setting) {
    return setting.load(std::memory_order_acquire);
}

// A plain 2D build: the image view is the screen until GL starts.
bool imageViewFirst() {
    return mode(DisplayModes::uses2DGraphics) && !mode(DisplayModes::attempts2DOver3D);
}

platform::Rect screenBounds() {
    return platform::Rect{0, 0, float(platform::QuarterTurn::VIEW_WIDTH),
                          float(platform::QuarterTurn::VIEW_HEIGHT)};
}

// The frame buffer lives for the process: the master Graphics points at it
// and may outlive a run. Portrait and landscape have the same pixel count.
void allocateFrameBuffer() {
    size_t pixels = size_t(outputWidth) * size_t(outputHeight);
    if (frameBufferPixels == nullptr) {
        frameBufferPixels = static_cast<uint32_t*>(std::malloc(pixels * sizeof(uint32_t)));
    }
    for (size_t i = 0; i < pixels; ++i) {
        frameBufferPixels[i] = OPAQUE_BLACK;
    }
}

// The MIDP key code of a phone arrow key, from the application's key-code
// table (its ids of the arrows).
int32_t arrowKeyCode(platform::PhoneKey key) {
    constexpr int32_t ID_LEFT = 16, ID_RIGHT = 17, ID_UP = 18, ID_DOWN = 19;
    switch (key) {
        case platform::PhoneKey::Up:
            return expectedKeypressID(ID_UP);
        case platform::PhoneKey::Down:
            return expectedKeypressID(ID_DOWN);
        case platform::PhoneKey::Left:
            return expectedKeypressID(ID_LEFT);
        default:
            return expectedKeypressID(ID_RIGHT);
    }
}

}  // namespace

xyzApp::xyzApp() = default;

xyzApp::~xyzApp() {
    if (application_ != nullptr) {
        java::io::FileSystem::getFileSystem()->allowChanges();
        application_->locationManager().setDelegate(nullptr);
        releaseSplashObjects();
        releasePlaylistEditor();
        if (window_) {
            window_->close();
        }
        ShellClock::uninstall();
        platform::AudioSession::setMainQueue(nullptr);
        uninstallEGLGlue();
        javax::microedition::midlet::MIDlet::setPlatformRequestHandler(nullptr);
    }
    windowHolder = nullptr;
    imageViewHolder = nullptr;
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

    if (!holdDocuments(application)) {
        return;  // the launch failed: nothing is started
    }
    hookStartUp();
    outputWidth = DisplayModes::screenWidth();
    outputHeight = DisplayModes::screenHeight();
    window_ = std::make_shared<platform::Window>(application);
    windowHolder = window_.get();
    allocateFrameBuffer();
    in2dmode.store(1, std::memory_order_release);
    if (mode(DisplayModes::uses2DGraphics)) {
        makeImageView(application);
    }
    if (mode(DisplayModes::uses3DGraphics) || mode(DisplayModes::attempts2DOver3D)) {
        if (!makeGLView(application)) {
            return;  // the launch failed: nothing would ever be shown
        }
        if (!imageViewFirst()) {
            in2dmode.store(0, std::memory_order_release);
            window_->addSubview(glView_);
        }
    }
    window_->makeKeyAndVisible();
    application.setKeyDelegate(this);

    application.accelerometer().setUpdateInterval(ACCELEROMETER_INTERVAL_S);
    application.accelerometer().setDelegate(this);
    application.locationManager().setDelegate(this);
    sendInputsPlease.store(1, std::memory_order_release);
    // The EGL binding drives the GL view from the game thread the launcher starts.
    installEGLGlue();
    xyzLauncher();
}

bool xyzApp::holdDocuments(platform::Application& application) {
    java::io::FileSystem& files = *java::io::FileSystem::getFileSystem();
    files.allowChanges();  // decided afresh by this launch's locks
    if (savePathIs == nullptr) {
        return true;  // no documents folder: nothing is saved to share
    }
    std::string error;
    bool busy = false;
    std::string notOurs;
    if (!isDirectory(savePathIs) && ::geteuid() == 0 &&
        !platform::AtomicFile::mayCreateIn(savePathIs, notOurs)) {
        // Left unmade under another account's folder: nothing is read or
        // saved, and nothing made there.
        files.keepDocumentsUnchanged();
        platform::Log::write("saves: nothing is saved: the documents folder %s is not made, as %s",
                             savePathIs, notOurs.c_str());
        return true;
    }
    if (!documentsLock_.acquire(savePathIs, error, busy)) {
        application.failLaunch(busy ? std::string("the saves in ") + savePathIs +
                                          " are in use by another copy of the game"
                                    : error);
        return false;
    }
    if (documentsLock_.readOnly()) {
        // Another account's lock, or one this account cannot write: the
        // saves are another account's. The game runs on them and changes
        // nothing there, nor where their links lead, so no further lock is
        // needed.
        files.keepDocumentsUnchanged();
        platform::Log::write("saves: nothing is saved in the documents folder %s: %s", savePathIs,
                             documentsLock_.readOnlyReason().c_str());
        return true;
    }
    if (!documentsLock_.takeOverNote().empty()) {
        platform::Log::write("saves: %s", documentsLock_.takeOverNote().c_str());
    }
    return holdLinkedSaves(application);
}

bool xyzApp::holdLinkedSaves(platform::Application& application) {
    // Lock files held already (one lock file taken twice by this process
    // would refuse itself).
    std::vector<HeldLock> held;
    if (char* documents = ::realpath(savePathIs, nullptr)) {
        held.push_back({std::string(documents) + "/" + platform::FolderLock::LOCK_FILE_NAME, ""});
        std::free(documents);
    }
    java::io::FileSystem& files = *java::io::FileSystem::getFileSystem();
    for (const auto& link : javax::microedition::rms::RecordStore::linkedStoreFiles()) {
        // Whether anything will be saved there is settled before any lock
        // file is made beside it.
        std::string notOurs;
        if (!platform::AtomicFile::mayReplace(link.target, notOurs)) {
            keepLinkedSaveUnchanged(link, notOurs);
        }
        // A store file in another copy's saves folder: that folder's lock
        // first, as another account's keeps the file unchanged.
        const std::string folder = std::filesystem::path(link.target).parent_path().string();
        if (link.targetNamedAsStore &&
            !holdSaveFile(application, link, folder + "/" + platform::FolderLock::LOCK_FILE_NAME,
                          true, !files.isKeptUnchanged(link.target), held)) {
            return false;
        }
        if (!holdSaveFile(application, link, platform::FolderLock::lockFileFor(link.target), false,
                          !files.isKeptUnchanged(link.target), held)) {
            return false;
        }
    }
    return true;
}

bool xyzApp::holdSaveFile(platform::Application& application,
                          const javax::microedition::rms::RecordStore::LinkedFile& link,
                          const std::string& lockFile, bool wholeFolder, bool willChange,
                          std::vector<HeldLock>& held) {
    const auto found = std::find_if(held.begin(), held.end(),
                                    [&](const HeldLock& h) { return h.lockFile == lockFile; });
    if (found != held.end()) {
        if (!found->readOnlyReason.empty()) {
            keepLinkedSaveUnchanged(link, found->readOnlyReason);
        }
        return true;
    }
    auto lock = std::make_unique<platform::FolderLock>();
    std::string error;
    bool busy = false;
    const bool taken = wholeFolder
                           ? lock->acquire(std::filesystem::path(lockFile).parent_path().string(),
                                           error, busy, willChange)
                           : lock->acquireFile(link.target, error, busy, willChange);
    if (!taken) {
        application.failLaunch(busy ? "the save file " + link.target + ", which " + link.file +
                                          " leads to, is in use by another copy of the game"
                                    : error);
        return false;
    }
    if (lock->readOnly()) {
        keepLinkedSaveUnchanged(link, lock->readOnlyReason());
    }
    if (!lock->takeOverNote().empty()) {
        platform::Log::write("saves: %s", lock->takeOverNote().c_str());
    }
    held.push_back({lockFile, lock->readOnlyReason()});
    linkedSaveLocks_.push_back(std::move(lock));
    return true;
}

void xyzApp::keepLinkedSaveUnchanged(const javax::microedition::rms::RecordStore::LinkedFile& link,
                                     const std::string& why) {
    // Not this account's to write: the store is read through its link, and
    // saved nowhere in this run.
    java::io::FileSystem& files = *java::io::FileSystem::getFileSystem();
    if (files.isKeptUnchanged(link.target)) {
        return;  // named already, through another link
    }
    files.keepUnchanged(link.target);
    platform::Log::write("saves: nothing is saved through record store file %s, a link to %s: %s",
                         link.file.c_str(), link.target.c_str(), why.c_str());
}

bool xyzApp::makeGLView(platform::Application& application) {
    std::string error;
    glView_ = EAGLView::initWithFrame(application.mainQueue(), screenBounds(),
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

void xyzApp::makeImageView(platform::Application& application) {
    std::string bundle = appPathIs != nullptr ? appPathIs : "";
    std::shared_ptr<const platform::Image> splash = platform::Image::named(bundle, "Default.png");
    if (DisplayModes::landscapeScreen()) {
        // Drawn turned onto the landscape picture, which the view turns back.
        splash = MyImageView::landscapeSplash(splash, outputWidth, outputHeight);
    }
    imageView_ = std::make_shared<MyImageView>(application.mainQueue(), screenBounds(), splash,
                                               application.frameSink());
    imageView_->setUserInteractionEnabled(true);
    imageViewHolder = imageView_.get();
    window_->addSubview(imageView_);
    if (DisplayModes::landscapeScreen()) {
        application.services().setStatusBarOrientation(STATUS_BAR_LANDSCAPE_RIGHT);
    }
}

void xyzApp::swapViews(const std::shared_ptr<platform::View>& shown,
                       const std::shared_ptr<platform::View>& hidden, bool starting) {
    if (!imageViewFirst() || shown == nullptr || hidden == nullptr) {
        return;
    }
    switch (openEGLStartStopTransition(starting ? 1 : 0)) {
        case 0:
            window_->addSubview(shown);
            hidden->removeFromSuperview();
            return;
        case 1:
            hidden->removeFromSuperview();
            shown->setOpacity(0.0f);
            window_->addSubview(shown);
            shown->animateOpacity(1.0f, VIEW_FADE_MS, nullptr);
            return;
        default:
            return;
    }
}

void xyzApp::eglStart() {
    swapViews(glView_, imageView_, true);
    in2dmode.store(0, std::memory_order_release);
}

void xyzApp::eglStop() {
    swapViews(imageView_, glView_, false);
    in2dmode.store(1, std::memory_order_release);
}

void xyzApp::applicationWillResignActive(platform::Application&) {
    sendInputsPlease.store(0, std::memory_order_release);
    xyzReleaseHeldTouch();
    xyzReleaseHeldKeys();
    xyzPauseApp();
}

void xyzApp::applicationDidBecomeActive(platform::Application&) {
    sendInputsPlease.store(1, std::memory_order_release);
    xyzResumeApp();
}

void xyzApp::applicationWillTerminate(platform::Application& application) {
    sendInputsPlease.store(0, std::memory_order_release);
    application.setKeyDelegate(nullptr);
    application.accelerometer().setDelegate(nullptr);
    application.locationManager().setDelegate(nullptr);
    xyzReleaseHeldTouch();
    xyzReleaseHeldKeys();
    playlistSaveOnTermination();  // an open editor's list is kept
    xyzDestroy();
    // The game has ended (xyzDestroy waits for it) and disposed its sound:
    // the process's audio device goes too, or OpenAL reports it left open.
    platform::AudioDevice::close();
}

void xyzApp::accelerometerDidAccelerate(const platform::Acceleration& reading) {
    acceleratedInX(float(reading.x), float(reading.y), float(reading.z));
}

void xyzApp::phoneKeyPressed(platform::PhoneKey key) {
    if (sendInputsPlease.load(std::memory_order_acquire) != 1) {
        return;
    }
    if (key == platform::PhoneKey::RightSoft) {
        xyzRightSoftKey();
    } else {
        xyzKeyPressed(arrowKeyCode(key));
    }
}

// A release is never dropped: a key let go while inputs were held back would
// stay down on the canvas (resigning lets go of every held key anyway).
void xyzApp::phoneKeyReleased(platform::PhoneKey key) {
    if (key != platform::PhoneKey::RightSoft) {
        xyzKeyReleased(arrowKeyCode(key));
    }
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

// xyzApp: the application delegate. Its launch shows the start-up splash,
// builds the window, the screen frame buffer and the view that shows frames
// and takes touches (EAGLView), starts the accelerometer and hands over to the runtime
// (xyzLauncher). Afterwards it turns the life-cycle events into MIDlet pause,
// resume and destroy, forwards touches, tilt and the phone's keys while
// sendInputsPlease is 1,
// and hands every location fix to the location provider (locationFeedback);
// nothing here starts location updates. The rest of the shell reaches it only
// as an AppDelegate, through xyzAppHolder. Owned by whoever runs the application, for the whole
// run; every method runs on the UI thread except launchBrowserURL and application().
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "javax/microedition/rms/RecordStore.h"
#include "nativewrappers/iphone/AppDelegate.h"
#include "platform/Accelerometer.h"
#include "platform/Application.h"
#include "platform/FolderLock.h"
#include "platform/LocationManager.h"

namespace platform {
class Window;
}  // namespace platform

class EAGLView;
class MyImageView;
class xyzApp : public AppDelegate,
               public platform::ApplicationDelegate,
               public platform::AccelerometerDelegate,
               public platform::LocationDelegate,
               public platform::KeyDelegate {
  public:
    xyzApp();
    xyzApp(const xyzApp&) = delete;
    xyzApp& operator=(const xyzApp&) = delete;
    ~xyzApp() override;

    void applicationDidFinishLaunching(platform::Application& application) override;
    void applicationWillResignActive(platform::Application& application) override;
    void applicationDidBecomeActive(platform::Application& application) override;
    void applicationWillTerminate(platform::Application& application) override;

    void accelerometerDidAccelerate(const platform::Acceleration& reading) override;
    // A phone key, to the runtime's current canvas while inputs are forwarded:
    // the right soft key pressed and let go, an arrow key held down.
    void phoneKeyPressed(platform::PhoneKey key) override;
    // An arrow key let go (always forwarded, so none stays held).
    void phoneKeyReleased(platform::PhoneKey key) override;
    // Forwards a sample to the tilt sensor while inputs are forwarded (g).
    void acceleratedInX(float x, float y, float z);

    // A fix of the location manager, while it updates: to locationFeedback
    // with the description as text (none when empty).
    void locationDidUpdate(const platform::Location& fix,
                           const platform::Location* previous) override;

    // Any thread. False, opening nothing, for a text that is not a URL;
    // otherwise hands it to the UI thread to open and answers true.
    bool launchBrowserURL(const char* url);

    // UI thread: the GL view becomes (eglStart) or stops being (eglStop) what
    // the screen shows. Only a 2D build (without lcdui over GL) swaps the
    // views, as openEGLStartStopTransition answers: 0 at once, 1 with a 1 s
    // fade, anything else not at all; every build sets in2dmode.
    void eglStart() override;
    void eglStop() override;

    // The running application (any thread, from the launch on).
    platform::Application& application() const override { return *application_; }

  private:
    // 2D builds: the image view over the frame buffer, showing the bundle's
    // Default.png until the first frame.
    void makeImageView(platform::Application& application);
    // Puts `shown` on screen in place of `hidden`.
    void swapViews(const std::shared_ptr<platform::View>& shown,
                   const std::shared_ptr<platform::View>& hidden, bool starting);
    // Builds the GL view and its buffers; on failure ends the launch with
    // the reason and answers false.
    bool makeGLView(platform::Application& application);

    // Takes the documents folder for this run, and every file its stores
    // lead to through links; on failure ends the launch with the reason and
    // answers false. A folder or file under another account's lock, or one
    // this account cannot write, is kept unchanged for the run, with one
    // line; so is a linked file this account may not write outside a folder
    // of its own. No lock file is made where nothing will be saved.
    bool holdDocuments(platform::Application& application);
    bool holdLinkedSaves(platform::Application& application);
    // A lock file taken at the launch, with why nothing is saved under it
    // ("" when saves may be made).
    struct HeldLock {
        std::string lockFile;
        std::string readOnlyReason;
    };
    // Takes lockFile for the file a linked store leads to: the file's own
    // lock, or (wholeFolder) the lock of the folder holding it. Lock files in
    // held are taken already; a new one is added. A lock this account cannot
    // write keeps that file unchanged for the run. Without willChange (the
    // file is kept unchanged already) only an existing lock file is held.
    bool holdSaveFile(platform::Application& application,
                      const javax::microedition::rms::RecordStore::LinkedFile& link,
                      const std::string& lockFile, bool wholeFolder, bool willChange,
                      std::vector<HeldLock>& held);
    // Saves nothing to the file link leads to in this run; says so (why)
    // once for the file.
    void keepLinkedSaveUnchanged(const javax::microedition::rms::RecordStore::LinkedFile& link,
                                 const std::string& why);

    platform::Application* application_ = nullptr;
    // Held for the run: a second copy of the game on the same saves would
    // overwrite the rides of this one.
    platform::FolderLock documentsLock_;
    // Held for the run as well: the files the stores lead to through links
    // (a save kept in a synced folder), which another copy's links may reach.
    std::vector<std::unique_ptr<platform::FolderLock>> linkedSaveLocks_;
    std::shared_ptr<platform::Window> window_;
    std::shared_ptr<EAGLView> glView_;
    std::shared_ptr<MyImageView> imageView_;
};

// The URL opener behind MIDlet::platformRequest: launchBrowserURL of the
// running delegate; false when no application runs.
bool URLplatformRequest(const char* url);

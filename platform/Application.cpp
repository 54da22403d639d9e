/*
 * Ties a back end, a frame sink and the UI queue into one application life cycle, and routes keys,
 * touches and drawing. A run opens the back end, launches the delegate and then stays in the back
 * end's loop until that returns. Windows are kept lowest level first, so drawing walks the list
 * forwards while hit testing walks it backwards. One touch is held at a time, through a weak
 * reference to the view it began on.
 */
#include "platform/Application.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/AudioSession.h"
#include "platform/DesktopBackend.h"
#include "platform/DesktopFrameSink.h"
#include "platform/HeadlessBackend.h"
#include "platform/HeadlessFrameSink.h"
#include "platform/Log.h"
#include "platform/Window.h"

namespace platform {

namespace {

bool headless(const Application::Options& options) {
    return options.backend == Application::BackendKind::Headless;
}

}  // namespace

// The initialisers read options_ because the parameter has been moved from. The queue takes the
// clock, and the accelerometer and location manager take the queue, so they must be built in that
// order. Time is virtual just for a headless run that did not ask for real time.
Application::Application(Options options)
    : options_(std::move(options)),
      clock_(std::make_unique<Clock>(headless(options_) && !options_.realtime ? Clock::Mode::Virtual
                                                                              : Clock::Mode::Real)),
      queue_(std::make_unique<MainQueue>(*clock_)),
      services_(std::make_unique<Services>(!headless(options_))),
      accelerometer_(std::make_unique<Accelerometer>(*queue_)),
      locationManager_(std::make_unique<LocationManager>(*queue_)) {
    if (headless(options_)) {
        // A headless run plays its sounds on OpenAL's silent back end.
        AudioSession::preferSilentDevice();
        frameSink_ = std::make_unique<HeadlessFrameSink>();
        backend_ = std::make_unique<HeadlessBackend>();
    } else {
        frameSink_ = std::make_unique<DesktopFrameSink>();
        backend_ = std::make_unique<DesktopBackend>();
    }
}

Application::~Application() {
    // Released here rather than with the members, so that views destroyed along with their windows
    // still find the queue and services alive.
    windows_.clear();
    queue_->beginTermination();
}

bool Application::displayAvailable() {
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}) {
        const char* value = std::getenv(name);
        // A variable set to the empty string counts as unset.
        if (value != nullptr && value[0] != '\0') {
            return true;
        }
    }
    return false;
}

HeadlessFrameSink* Application::headlessFrameSink() {
    // The cast relies on the constructor having chosen the sink by this same test, so the back end
    // kind in options_ must stay as it was.
    return headless(options_) ? static_cast<HeadlessFrameSink*>(frameSink_.get()) : nullptr;
}

DesktopFrameSink* Application::desktopFrameSink() {
    return headless(options_) ? nullptr : static_cast<DesktopFrameSink*>(frameSink_.get());
}

int Application::run(ApplicationDelegate& delegate) {
    delegate_ = &delegate;
    queue_->bindToCurrentThread();
    std::string error;
    if (!backend_->open(*this, error)) {
        Log::write("cannot start: %s", error.c_str());
        queue_->beginTermination();
        backend_->close(*this);
        return 1;
    }
    launching_ = true;
    delegate.applicationDidFinishLaunching(*this);
    launching_ = false;
    // A failure reported during the launch callback has only set the flag, so the termination
    // happens here and the back end's loop is not entered.
    if (launchFailed_) {
        terminate();
    } else {
        becomeActive();
        backend_->run(*this);
    }
    // Work posted while the delegate was terminating (e.g. a clean-up that
    // must not wait) still runs once.
    queue_->runPosted();
    backend_->close(*this);
    clock_->releaseFollower();
    delegate_ = nullptr;
    return launchFailed_ || runFailed_.load() ? 1 : 0;
}

void Application::failRun(const std::string& reason) {
    // The exchange lets one caller through even when several threads fail at once.
    if (runFailed_.exchange(true)) {
        return;  // the first failure ends the run; one message is enough
    }
    Log::write("%s", reason.c_str());
    requestTermination();
}

void Application::failLaunch(const std::string& reason) {
    Log::write("launch failed: %s", reason.c_str());
    launchFailed_ = true;
    backend_->showLaunchFailure(*this, "The game cannot start: " + reason);
    // During launch, run() sees launchFailed_ and terminates by itself; later on, nobody checks
    // the flag until the loop ends, so the end must be requested.
    if (!launching_) {
        requestTermination();
    }
}

void Application::requestTermination() {
    queue_->post([this] { terminate(); });
}

void Application::resignActive() {
    if (!active_.load() || terminationBegan()) {
        return;
    }
    // The held view gets its cancel before the delegate hears of the change, and active_ is
    // already false when the delegate is called.
    cancelTouch();
    active_.store(false, std::memory_order_release);
    delegate_->applicationWillResignActive(*this);
}

void Application::becomeActive() {
    if (active_.load() || terminationBegan()) {
        return;
    }
    active_.store(true, std::memory_order_release);
    delegate_->applicationDidBecomeActive(*this);
}

void Application::terminate() {
    if (terminationBegan()) {
        return;
    }
    // Must come before terminating_ is set: touch() drops everything once termination has begun,
    // and the held view would never get its cancel.
    cancelTouch();
    terminating_.store(true, std::memory_order_release);
    active_.store(false, std::memory_order_release);
    // Before the delegate: whoever waits for the UI thread from now on must
    // not wait for a thread that is busy ending the application.
    queue_->beginTermination();
    clock_->releaseFollower();
    if (delegate_ != nullptr) {
        delegate_->applicationWillTerminate(*this);
    }
}

void Application::phoneKey(PhoneKey key) {
    if (!terminationBegan() && keyDelegate_ != nullptr) {
        keyDelegate_->phoneKeyPressed(key);
    }
}

void Application::phoneKeyReleased(PhoneKey key) {
    if (!terminationBegan() && keyDelegate_ != nullptr) {
        keyDelegate_->phoneKeyReleased(key);
    }
}

// The view found when a touch begins receives all its later phases, even when the finger leaves
// that view. If the view is destroyed meanwhile, the weak reference expires, further moves are
// dropped and the next touch down starts afresh.
void Application::touch(TouchPhase phase, Point at) {
    if (terminationBegan()) {
        return;
    }
    // This strong reference also keeps the view alive through the delegate call below.
    std::shared_ptr<View> current = touchView_.lock();
    if (phase == TouchPhase::Began) {
        if (current) {
            Log::write("touch down while a touch is held: taken as a move");
            phase = TouchPhase::Moved;
        } else {
            // Topmost window first and, within it, the last subview first, as later ones lie above
            // earlier ones.
            for (auto window = windows_.rbegin(); window != windows_.rend() && !current; ++window) {
                const auto& views = (*window)->subviews();
                for (auto view = views.rbegin(); view != views.rend(); ++view) {
                    Point local;
                    if (View* hit = (*view)->hitTest(at, local)) {
                        current = hit->shared_from_this();
                        break;
                    }
                }
            }
            if (!current) {
                return;  // nothing under the finger takes touches
            }
            touchView_ = current;
        }
    }
    if (!current) {
        return;  // a move or release without a touch held
    }
    // Kept for cancelTouch(), which has no point of its own to report.
    touchLast_ = at;
    // The point relative to the view: walk up to the window.
    Point local = at;
    // Example: a touch at (100, 200) on a view at (20, 50), whose parent at (0, 30) is shifted by
    // (5, 0), becomes (75, 120) if nothing above them has an offset.
    for (const View* view = current.get(); view != nullptr; view = view->superview()) {
        Point shift = view->translation();
        local.x -= view->frame().x + shift.x;
        local.y -= view->frame().y + shift.y;
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        // Let go before the delegate is called: if the callback resigns or terminates the
        // application, cancelTouch() finds nothing held and sends no second ending.
        touchView_.reset();
    }
    TouchDelegate* delegate = current->touchDelegate();
    if (delegate == nullptr) {
        return;
    }
    switch (phase) {
        case TouchPhase::Began:
            delegate->touchBegan(*current, local);
            break;
        case TouchPhase::Moved:
            delegate->touchMoved(*current, local);
            break;
        case TouchPhase::Ended:
            delegate->touchEnded(*current, local);
            break;
        case TouchPhase::Cancelled:
            delegate->touchCancelled(*current, local);
            break;
    }
}

void Application::cancelTouch() {
    if (!touchView_.expired()) {
        touch(TouchPhase::Cancelled, touchLast_);
    }
}

void Application::showWindow(std::shared_ptr<Window> window) {
    if (!window) {
        return;
    }
    // Taking out an earlier entry first keeps each window in the list once, and showing it again
    // raises it to the top of its level.
    closeWindow(*window);
    window->visible_ = true;
    // Finds the place after all windows of the same level: with levels 0, 0, 2 a new 0 goes in
    // third. The search needs a sorted list, so a level that changes while its window is shown
    // would break it.
    auto above =
        std::upper_bound(windows_.begin(), windows_.end(), window->level(),
                         [](int level, const auto& shown) { return level < shown->level(); });
    windows_.insert(above, std::move(window));
}

void Application::closeWindow(Window& window) {
    // Cleared even when the window is not in the list.
    window.visible_ = false;
    // Keep it alive until it is out of the list: this may be its last owner.
    std::shared_ptr<Window> keep;
    for (auto it = windows_.begin(); it != windows_.end(); ++it) {
        if (it->get() == &window) {
            keep = *it;
            windows_.erase(it);
            break;
        }
    }
}

void Application::composeScreen(const uint32_t* frame, uint32_t* canvas, View::Layer layer) const {
    // The portrait-only layer starts from opaque black and ignores the frame. Otherwise the frame
    // is the background, and it must not overlap the canvas. Both hold FrameSink::PIXELS pixels.
    if (layer == View::Layer::PortraitOnly) {
        std::fill(canvas, canvas + FrameSink::PIXELS, 0xFF000000u);
    } else {
        std::memcpy(canvas, frame, sizeof(uint32_t) * FrameSink::PIXELS);
    }
    for (const auto& window : windows_) {
        window->render(canvas, {0, 0}, 1.0f, layer);
    }
}

namespace {

// The topmost portrait-only view in a view's tree that is not hidden.
const View* topmostPortraitOnly(const View& view) {
    // A hidden view rules out its whole subtree.
    if (view.hidden()) {
        return nullptr;
    }
    // Tested before the children, so the outermost portrait-only view of a branch is the one
    // returned.
    if (view.portraitOnly()) {
        return &view;
    }
    const auto& children = view.subviews();
    for (auto child = children.rbegin(); child != children.rend(); ++child) {
        if (const View* found = topmostPortraitOnly(**child)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace

const View* Application::portraitOnlyView() const {
    // Searched from the top window down; null means that no view qualifies.
    for (auto window = windows_.rbegin(); window != windows_.rend(); ++window) {
        if (const View* found = topmostPortraitOnly(**window)) {
            return found;
        }
    }
    return nullptr;
}

}  // namespace platform

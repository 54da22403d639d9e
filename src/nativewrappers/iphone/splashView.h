// splashView: the start-up image, shown in the splash window while the
// runtime and the game load, and taken away (optionally animated) once the
// game says its start-up is over, but never before `delay` seconds on screen.
// The native wrapper makes it at launch and dismisses it through hook 1.
// UI thread only: the delayed dismissal and the animation's end run on the
// UI thread's clock. The owner must call cancelPendingDismissal before it
// lets the splash go (the delayed dismissal holds only a weak reference, so
// a late one finds nothing, but cancelling keeps the queue clean).
#pragma once

#include <memory>

#include "platform/Image.h"
#include "platform/ImageView.h"
#include "platform/MainQueue.h"
#include "platform/View.h"

class splashViewDelegate {
  public:
    virtual ~splashViewDelegate() = default;
    // The splash has gone.
    virtual void splashIsDone() {}
};

class splashView : public platform::View, private platform::TouchDelegate {
  public:
    static constexpr int ANIMATION_NONE = 0;
    static constexpr int ANIMATION_SLIDE = 1;
    static constexpr int ANIMATION_FADE = 2;
    // The slide's distance to the left, in points.
    static constexpr float SLIDE_DISTANCE = 320;

    // The whole screen, showing image (null shows nothing); delay 2.0 s, no
    // animation, 0.5 s animation time, touches do not dismiss.
    splashView(platform::MainQueue& queue, std::shared_ptr<const platform::Image> image);
    ~splashView() override;

    // Shows the splash in window (its first window) and notes the time.
    // Unless touches are allowed the splash lets them through to the views
    // below, as the phone's game view gets them while the splash shows.
    void startSplash(platform::View& window);
    // Dismisses now, or once `delay` has passed since startSplash.
    void dismissConditional();
    // Starts the leaving animation (or finishes at once without one).
    void dismissSplash();
    // Takes the image and the splash off the screen; tells the delegate.
    void dismissSplashFinish();
    // Drops a dismissal scheduled by dismissConditional; true when one was.
    bool cancelPendingDismissal();

    splashViewDelegate* delegate = nullptr;  // not owned
    std::shared_ptr<const platform::Image> image;
    double delay = 2.0;  // seconds
    bool touchAllowed = false;
    int animation = ANIMATION_NONE;
    double animationDelay = 0.5;  // seconds
    bool isFinishing = false;

    // When startSplash ran, in clock milliseconds; -1 before.
    int64_t startTimeMs() const { return startTimeMs_; }
    bool hasPendingDismissal() const { return pendingDismissal_ != 0; }

  private:
    // A touch ending on the splash dismisses it when touches are allowed.
    void touchBegan(platform::View&, platform::Point) override {}
    void touchMoved(platform::View&, platform::Point) override {}
    void touchEnded(platform::View&, platform::Point) override;
    void touchCancelled(platform::View&, platform::Point) override {}

    std::shared_ptr<platform::ImageView> splashImage_;
    int64_t startTimeMs_ = -1;
    platform::MainQueue::TimerId pendingDismissal_ = 0;
};

// A rectangle of the screen in portrait view points (320 x 480), with
// subviews, touch delivery to a TouchDelegate, opacity and translation
// (animated linearly over a duration on the UI thread's clock, then a
// completion callback on the UI thread). Views are made with std::make_shared
// (a superview owns its subviews), used on the UI thread only, and a view with
// a running animation must not outlive its main queue. A view may support only
// portrait (the playlist editor): a landscape screen then shows it, and what
// it holds, upright (see Application::portraitOnlyView).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/MainQueue.h"
#include "platform/QuarterTurn.h"

namespace platform {

class View;

struct Rect {
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    bool contains(Point p) const {
        return p.x >= x && p.y >= y && p.x < x + width && p.y < y + height;
    }
};

// Touches in the receiving view's own coordinates (points, not truncated).
// A touch stays with the view it began in; cancelled ends it without an end.
class TouchDelegate {
  public:
    virtual ~TouchDelegate() = default;
    virtual void touchBegan(View& view, Point at) = 0;
    virtual void touchMoved(View& view, Point at) = 0;
    virtual void touchEnded(View& view, Point at) = 0;
    virtual void touchCancelled(View& view, Point at) = 0;
};

class View : public std::enable_shared_from_this<View> {
  public:
    // Called once when an animation stops: finished is false when a newer
    // animation of the same property replaced it.
    using Completion = std::function<void(bool finished)>;

    View(MainQueue& queue, Rect frame);
    View(const View&) = delete;
    View& operator=(const View&) = delete;
    virtual ~View();

    MainQueue& mainQueue() const { return queue_; }
    Rect frame() const { return frame_; }
    void setFrame(Rect frame) { frame_ = frame; }

    void addSubview(std::shared_ptr<View> child);  // moves it from any former superview
    void removeFromSuperview();
    View* superview() const { return superview_; }
    const std::vector<std::shared_ptr<View>>& subviews() const { return subviews_; }

    bool hidden() const { return hidden_; }
    void setHidden(bool hidden) { hidden_ = hidden; }
    bool userInteractionEnabled() const { return interactive_; }
    void setUserInteractionEnabled(bool enabled) { interactive_ = enabled; }
    TouchDelegate* touchDelegate() const { return touchDelegate_; }
    void setTouchDelegate(TouchDelegate* delegate) { touchDelegate_ = delegate; }
    bool portraitOnly() const { return portraitOnly_; }
    void setPortraitOnly(bool only) { portraitOnly_ = only; }

    // Presentation values at the clock's current time (0..1 and points).
    float opacity() const;
    Point translation() const;
    // The opacity it is drawn with: its own times its superviews'.
    float shownOpacity() const;
    // Set at once; a running animation of the property stops (unfinished).
    void setOpacity(float opacity);
    void setTranslation(Point translation);
    void animateOpacity(float to, int64_t durationMs, Completion completion);
    void animateTranslation(Point to, int64_t durationMs, Completion completion);
    bool isAnimating() const;

    // The deepest visible, interactive view under a point given in this
    // view's superview coordinates (null when none); sets `local` to the
    // point in that view's coordinates.
    View* hitTest(Point inSuperview, Point& local);

    // Which views a render draws: all; those that turn with the screen (all
    // but the portrait-only views and what they hold); or the portrait-only
    // views alone (with what they hold).
    enum class Layer { All, Turning, PortraitOnly };

    // Draws this view and its subviews into a 320 x 480 canvas (words of
    // bytes R, G, B, A), this view's superview origin at `origin`.
    void render(uint32_t* canvas, Point origin, float alpha, Layer layer = Layer::All) const;

  protected:
    // Draws this view's own content in the rectangle `area` (canvas points).
    virtual void draw(uint32_t* canvas, Rect area, float alpha) const;

  private:
    struct Animation {
        float from[2] = {0, 0};
        float to[2] = {0, 0};
        int64_t startMs = 0;
        int64_t durationMs = 0;
        MainQueue::TimerId timer = 0;
        Completion completion;
        bool running = false;
    };

    void animate(Animation& animation, const float* from, const float* to, int64_t durationMs,
                 Completion completion);
    void stop(Animation& animation, bool finished);
    void value(const Animation& animation, const float* model, float* out) const;

    MainQueue& queue_;
    Rect frame_;
    View* superview_ = nullptr;
    std::vector<std::shared_ptr<View>> subviews_;
    bool hidden_ = false;
    bool interactive_ = true;
    TouchDelegate* touchDelegate_ = nullptr;
    bool portraitOnly_ = false;
    float opacity_ = 1;
    float translation_[2] = {0, 0};
    Animation opacityAnimation_;
    Animation translationAnimation_;
};

}  // namespace platform

// MyImageView: the view of the 2D presentation. It shows the software frame
// buffer as an image and forwards the screen's touches like the GL view.
// Showing a frame also presents it through the application's FrameSink, so a
// headless run dumps what lcdui drew. UI thread only.
#pragma once

#include <memory>

#include "platform/ImageView.h"

namespace platform {
class FrameSink;
}

class MyImageView : public platform::ImageView, private platform::TouchDelegate {
  public:
    // Shows `picture` (see showFrame) until the first frame; `sink` must
    // outlive the view.
    MyImageView(platform::MainQueue& queue, platform::Rect frame,
                std::shared_ptr<const platform::Image> picture, platform::FrameSink& sink);

    // The picture as it was handed over (landscape in landscape mode);
    // image() is what the portrait screen shows.
    const std::shared_ptr<const platform::Image>& picture() const { return picture_; }

    // Shows one frame of the frame buffer (outputWidth x outputHeight, words
    // 0xAABBGGRR) and presents it. A landscape frame is turned a quarter turn
    // clockwise onto the portrait screen, as the view is turned.
    void showFrame(const std::shared_ptr<const platform::Image>& frame);

    // The portrait picture of a landscape frame (a quarter turn clockwise);
    // a portrait frame as it is.
    static std::shared_ptr<const platform::Image> portrait(
        const std::shared_ptr<const platform::Image>& frame);
    // The landscape picture (width x height) of a portrait splash: the splash
    // scaled to the portrait screen (nearest pixel) and turned a quarter turn
    // anticlockwise, so the view shows it upright. Null stays null.
    static std::shared_ptr<const platform::Image> landscapeSplash(
        const std::shared_ptr<const platform::Image>& splash, int width, int height);

  private:
    void touchBegan(platform::View&, platform::Point at) override;
    void touchMoved(platform::View&, platform::Point at) override;
    void touchEnded(platform::View&, platform::Point at) override;
    void touchCancelled(platform::View&, platform::Point at) override;

    platform::FrameSink& sink_;
    std::shared_ptr<const platform::Image> picture_;
};

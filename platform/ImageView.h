// A view that shows an Image scaled to its frame (nearest pixel), blended
// by its alpha. Like the phone's image view it takes no touches unless told.
// UI thread only.
#pragma once

#include <memory>

#include "platform/Image.h"
#include "platform/View.h"

namespace platform {

class ImageView : public View {
  public:
    ImageView(MainQueue& queue, Rect frame, std::shared_ptr<const Image> image);

    const std::shared_ptr<const Image>& image() const { return image_; }
    void setImage(std::shared_ptr<const Image> image) { image_ = std::move(image); }

  protected:
    void draw(uint32_t* canvas, Rect area, float alpha) const override;

  private:
    std::shared_ptr<const Image> image_;
};

}  // namespace platform

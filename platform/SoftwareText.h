// Text for views drawn in software: DejaVu Sans (the system's copy from
// fonts-dejavu-core) rasterised by FreeType at one pixel size, measured and
// blended into a 320 x 480 view canvas (words of bytes R, G, B, A). Without
// the font nothing is drawn and widths are 0 (logged once). UTF-8 input;
// invalid bytes are skipped. One object per thread (FreeType's library
// object is not shared).
#pragma once

#include <cstdint>
#include <string_view>

#include "platform/View.h"

struct FT_LibraryRec_;
struct FT_FaceRec_;

namespace platform {

class SoftwareText {
  public:
    static constexpr const char* FONT_PATH = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    explicit SoftwareText(int pixelSize);
    SoftwareText(const SoftwareText&) = delete;
    SoftwareText& operator=(const SoftwareText&) = delete;
    ~SoftwareText();

    bool loaded() const { return face_ != nullptr; }
    // The advance of the text, in pixels.
    int width(std::string_view utf8) const;
    // Blends the text in `colour` (0xAABBGGRR) times `alpha`, the pen starting
    // at (x, baseline) in canvas pixels, clipped to `clip`.
    void draw(uint32_t* canvas, std::string_view utf8, float x, float baseline, Rect clip,
              uint32_t colour, float alpha) const;

  private:
    FT_LibraryRec_* library_ = nullptr;
    FT_FaceRec_* face_ = nullptr;
};

}  // namespace platform

// vx::test::RecordingGraphics: an IQZGraphics that draws nothing and writes
// every call, in order, as one line "name a, b, c" (decimal arguments,
// colours in hex). It keeps the state a caller reads back (translation,
// colour, alpha, font, clip stack) so code that saves and restores it runs
// as it would on a real graphics. Getters are not recorded. With countOnly
// set, calls are only counted. Test thread only.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JavaPtr.h"
#include "core/Point.h"
#include "core/Rect.h"
#include "core/graphics/IQZGraphics.h"
#include "java/lang/Object.h"

namespace vx::test {

class RecordingGraphics : public java::lang::Object, public virtual core::graphics::IQZGraphics {
  public:
    VX_CLASS_ID("vx.test.RecordingGraphics")
    void* castAsTypeID(int32_t id) override;
    RecordingGraphics* VELMinvokeconstructor();

    // The lines recorded since the last clear.
    std::vector<std::string> calls;
    // Only the lines that start with one of the names.
    std::vector<std::string> only(const std::vector<std::string>& names) const;
    void clear() { calls.clear(); }
    // Benchmarks count the calls instead of writing them.
    bool countOnly = false;
    int64_t count = 0;

    void setGraphics(const Target& g) override;
    Target getGraphics() override { return nullptr; }
    void pushClip() override;
    bool clipRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void popClip() override;
    void drawImage(int32_t id, int32_t x, int32_t y) override;
    void drawImageAligned(int32_t id, int32_t x, int32_t y, int32_t anchor) override;
    void drawImageRegion(int32_t id, int32_t x, int32_t y, int32_t srcX, int32_t srcY, int32_t w,
                         int32_t h) override;
    void drawSprite(int32_t sprite, int32_t x, int32_t y, int32_t frame) override;
    int32_t getAlpha() override { return alpha; }
    void setAlpha(int32_t a) override;
    int32_t setColor(int32_t argb) override;
    int32_t getColor() override { return color; }
    void setFont(int32_t f) override;
    int32_t getFont() override { return font; }
    void drawLine(int32_t x1, int32_t y1, int32_t x2, int32_t y2) override;
    void drawRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void fillRect(int32_t x, int32_t y, int32_t w, int32_t h) override;
    void setClip(int32_t x, int32_t y, int32_t w, int32_t h) override;
    JavaPtr<core::Rect> getClip() override { return clip; }
    void pushTranslation() override;
    void popTranslation() override;
    void setTranslation(int32_t x, int32_t y) override;
    void translate(int32_t dx, int32_t dy) override;
    JavaPtr<core::Point> getTranslation() override { return translation; }
    void drawString(int32_t text, int32_t x, int32_t y, int32_t anchor) override;
    void drawSubString(int32_t text, int32_t start, int32_t length, int32_t x, int32_t y,
                       int32_t anchor) override;
    int32_t createImage(int32_t type, int32_t w, int32_t h) override;
    int32_t createImage(int32_t w, int32_t h) override;
    JavaPtr<IQZGraphics> getImageGraphics(int32_t id) override;

  private:
    void record(const char* name, std::initializer_list<int32_t> args);
    JavaPtr<core::Point> translation;
    JavaPtr<core::Rect> clip;
    std::vector<std::vector<int32_t>> clipStack;
    std::vector<std::pair<int32_t, int32_t>> translationStack;
    int32_t color = -1;
    int32_t alpha = 255;
    int32_t font = -1;
};

}  // namespace vx::test

// A small pixel surface for lcdui tests: a Graphics over a W x H buffer whose
// pixels start as BACKGROUND, and a picture of it as text rows ('#' where a
// pixel differs from the background, '.' elsewhere) to compare with expected
// pixel tables written in the tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "JavaPtr.h"
#include "javax/microedition/lcdui/Graphics.h"

namespace vxtest {

class LcduiSurface {
  public:
    static constexpr uint32_t BACKGROUND = 0xFF000000u;

    LcduiSurface(int32_t width, int32_t height)
        : width(width),
          height(height),
          pixels(static_cast<size_t>(width * height), BACKGROUND),
          g(new javax::microedition::lcdui::Graphics()) {
        g->setSurface(pixels.data(), width, height);
        g->setColor(0xFFFFFF);
    }

    uint32_t at(int32_t x, int32_t y) const { return pixels[static_cast<size_t>(y * width + x)]; }
    void set(int32_t x, int32_t y, uint32_t p) { pixels[static_cast<size_t>(y * width + x)] = p; }

    std::vector<std::string> picture() const {
        std::vector<std::string> rows;
        for (int32_t y = 0; y < height; ++y) {
            std::string row;
            for (int32_t x = 0; x < width; ++x) {
                row += at(x, y) == BACKGROUND ? '.' : '#';
            }
            rows.push_back(row);
        }
        return rows;
    }

    void clear() { pixels.assign(pixels.size(), BACKGROUND); }

    int32_t width;
    int32_t height;
    std::vector<uint32_t> pixels;
    JavaPtr<javax::microedition::lcdui::Graphics> g;
};

}  // namespace vxtest

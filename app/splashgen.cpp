// splashgen: draws the start-up splash "Default.png" (320 x 480, portrait)
// into the bundle at build time: a dusk sky, a low sun, rolling hills with a
// kicker ramp and a bike in the air above it. Pure geometry, no outside art.
//   splashgen OUT.png
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "platform/Png.h"

namespace {

constexpr int WIDTH = 320;
constexpr int HEIGHT = 480;

struct Rgb {
    double r, g, b;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

class Canvas {
  public:
    Canvas() : rgba_(size_t(WIDTH) * HEIGHT * 4, 255) {}

    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= WIDTH || y >= HEIGHT) {
            return;
        }
        uint8_t* p = &rgba_[(size_t(y) * WIDTH + x) * 4];
        p[0] = uint8_t(std::lround(c.r));
        p[1] = uint8_t(std::lround(c.g));
        p[2] = uint8_t(std::lround(c.b));
    }
    // A disc, or a ring when inner > 0.
    void disc(double cx, double cy, double outer, double inner, Rgb c) {
        for (int y = int(cy - outer) - 1; y <= int(cy + outer) + 1; ++y) {
            for (int x = int(cx - outer) - 1; x <= int(cx + outer) + 1; ++x) {
                double d = std::hypot(x + 0.5 - cx, y + 0.5 - cy);
                if (d <= outer && d >= inner) {
                    set(x, y, c);
                }
            }
        }
    }
    // A thick segment.
    void line(double x0, double y0, double x1, double y1, double width, Rgb c) {
        int steps = int(std::hypot(x1 - x0, y1 - y0) * 2) + 1;
        for (int i = 0; i <= steps; ++i) {
            double t = double(i) / steps;
            disc(x0 + (x1 - x0) * t, y0 + (y1 - y0) * t, width / 2, 0, c);
        }
    }
    const uint8_t* data() const { return rgba_.data(); }

  private:
    std::vector<uint8_t> rgba_;
};

double hillHeight(int x) {
    return 360 + 18 * std::sin(x * 0.021) + 9 * std::sin(x * 0.057 + 1.3);
}

void draw(Canvas& canvas) {
    const Rgb zenith{18, 22, 58}, horizon{236, 128, 62}, sun{255, 214, 120};
    const Rgb hill{24, 20, 34}, rider{12, 10, 18};
    for (int y = 0; y < HEIGHT; ++y) {
        Rgb sky = mix(zenith, horizon, std::pow(double(y) / 380.0, 1.6));
        for (int x = 0; x < WIDTH; ++x) {
            canvas.set(x, y, sky);
        }
    }
    canvas.disc(230, 330, 46, 0, sun);
    for (int x = 0; x < WIDTH; ++x) {
        double top = hillHeight(x);
        // The kicker ramp on the left rises to a lip at x = 110.
        if (x >= 40 && x <= 110) {
            top = std::min(top, hillHeight(x) - (x - 40) * 0.9);
        }
        for (int y = int(top); y < HEIGHT; ++y) {
            canvas.set(x, y, hill);
        }
    }
    // The bike in the air, nose up: two wheels, the frame, the rider.
    const double rx = 178, ry = 232, rw = 20;
    canvas.disc(rx - 30, ry + 14, rw, rw - 5, rider);
    canvas.disc(rx + 32, ry - 6, rw, rw - 5, rider);
    canvas.line(rx - 30, ry + 14, rx + 2, ry - 2, 6, rider);
    canvas.line(rx + 2, ry - 2, rx + 32, ry - 6, 5, rider);
    canvas.line(rx - 6, ry - 4, rx + 20, ry - 10, 7, rider);
    canvas.line(rx + 4, ry - 8, rx - 2, ry - 38, 8, rider);
    canvas.disc(rx - 3, ry - 46, 8, 0, rider);
    canvas.line(rx - 2, ry - 32, rx + 22, ry - 18, 4, rider);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: splashgen OUT.png\n");
        return 2;
    }
    Canvas canvas;
    draw(canvas);
    std::string error;
    if (!platform::Png::write(argv[1], WIDTH, HEIGHT, canvas.data(), error)) {
        std::fprintf(stderr, "splashgen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

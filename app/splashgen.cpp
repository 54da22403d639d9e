// splashgen: draws the start-up splash "Default.png" into the bundle at build
// time: a dusk sky, a low sun, rolling hills with a kicker ramp and a
// motocross bike with its rider in the air above it. Pure geometry, no
// outside art. The scene is drawn landscape (480 x 320, as the window shows
// it) and stored turned a quarter clockwise into the 320 x 480 portrait
// image, which the window turns back (platform::QuarterTurn).
//   splashgen OUT.png
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "platform/Log.h"
#include "platform/Png.h"
#include "platform/QuarterTurn.h"

namespace {

using platform::QuarterTurn;

// The portrait image.
constexpr int WIDTH = QuarterTurn::VIEW_WIDTH;
constexpr int HEIGHT = QuarterTurn::VIEW_HEIGHT;
// The landscape scene as the window shows it.
constexpr int SCENE_WIDTH = QuarterTurn::WINDOW_WIDTH;
constexpr int SCENE_HEIGHT = QuarterTurn::WINDOW_HEIGHT;

struct Rgb {
    double r, g, b;
};

struct Vec {
    double x, y;
};

Rgb mix(Rgb a, Rgb b, double t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t};
}

// Draws in scene coordinates; stores into the portrait image.
class Canvas {
  public:
    Canvas() : rgba_(size_t(WIDTH) * HEIGHT * 4, 255) {}

    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= SCENE_WIDTH || y >= SCENE_HEIGHT) {
            return;
        }
        // The inverse of the window's turn: scene (x, y) is shown from the
        // image pixel (WIDTH - 1 - y, x).
        int px = WIDTH - 1 - y;
        int py = x;
        uint8_t* p = &rgba_[(size_t(py) * WIDTH + px) * 4];
        p[0] = uint8_t(std::lround(c.r));
        p[1] = uint8_t(std::lround(c.g));
        p[2] = uint8_t(std::lround(c.b));
    }
    // A disc, or a ring when inner > 0.
    void disc(Vec centre, double outer, double inner, Rgb c) {
        for (int y = int(centre.y - outer) - 1; y <= int(centre.y + outer) + 1; ++y) {
            for (int x = int(centre.x - outer) - 1; x <= int(centre.x + outer) + 1; ++x) {
                double d = std::hypot(x + 0.5 - centre.x, y + 0.5 - centre.y);
                if (d <= outer && d >= inner) {
                    set(x, y, c);
                }
            }
        }
    }
    // A thick segment with round ends.
    void line(Vec a, Vec b, double width, Rgb c) {
        int steps = int(std::hypot(b.x - a.x, b.y - a.y) * 2) + 1;
        for (int i = 0; i <= steps; ++i) {
            double t = double(i) / steps;
            disc({a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t}, width / 2, 0, c);
        }
    }
    // A filled polygon (even-odd rule at pixel centres).
    void polygon(const std::vector<Vec>& points, Rgb c) {
        double top = SCENE_HEIGHT, bottom = 0, left = SCENE_WIDTH, right = 0;
        for (Vec p : points) {
            top = std::min(top, p.y);
            bottom = std::max(bottom, p.y);
            left = std::min(left, p.x);
            right = std::max(right, p.x);
        }
        for (int y = int(top); y <= int(bottom); ++y) {
            for (int x = int(left); x <= int(right); ++x) {
                if (inside(points, x + 0.5, y + 0.5)) {
                    set(x, y, c);
                }
            }
        }
    }
    const uint8_t* data() const { return rgba_.data(); }

  private:
    static bool inside(const std::vector<Vec>& points, double x, double y) {
        bool in = false;
        for (size_t i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            Vec a = points[i], b = points[j];
            if ((a.y > y) != (b.y > y) && x < (b.x - a.x) * (y - a.y) / (b.y - a.y) + a.x) {
                in = !in;
            }
        }
        return in;
    }

    std::vector<uint8_t> rgba_;
};

double hillHeight(int x) {
    return 248 + 14 * std::sin(x * 0.016) + 8 * std::sin(x * 0.047 + 1.3);
}

// The bike's own frame: x forward, y down, the rear axle at (-40, 0) and the
// front axle at (40, 0); placed by a turn (nose up) and a shift.
class Pose {
  public:
    Pose(Vec at, double noseUpDegrees) : at_(at) {
        double a = -noseUpDegrees * M_PI / 180.0;
        cos_ = std::cos(a);
        sin_ = std::sin(a);
    }
    Vec operator()(double x, double y) const {
        return {at_.x + x * cos_ - y * sin_, at_.y + x * sin_ + y * cos_};
    }
    std::vector<Vec> operator()(std::initializer_list<std::pair<double, double>> points) const {
        std::vector<Vec> out;
        for (auto [x, y] : points) {
            out.push_back((*this)(x, y));
        }
        return out;
    }

  private:
    Vec at_;
    double cos_, sin_;
};

// A knobbly off-road tyre, its rim and hub.
void wheel(Canvas& canvas, Vec axle, double angle, Rgb ink) {
    canvas.disc(axle, 19, 11, ink);
    for (int k = 0; k < 16; ++k) {
        double a = angle + k * 2 * M_PI / 16;
        canvas.disc({axle.x + 19 * std::cos(a), axle.y + 19 * std::sin(a)}, 2.6, 0, ink);
    }
    canvas.disc(axle, 4, 0, ink);
    for (int k = 0; k < 3; ++k) {
        double a = angle + k * 2 * M_PI / 3;
        canvas.line(axle, {axle.x + 11 * std::cos(a), axle.y + 11 * std::sin(a)}, 2, ink);
    }
}

// A motocross bike: knobbly wheels, long-travel forks, engine block and
// exhaust, tank, long flat seat, high fenders, number plate; the rider
// standing on the pegs in a helmet.
void motorbike(Canvas& canvas, const Pose& bike, Rgb ink) {
    wheel(canvas, bike(-40, 0), 0.3, ink);
    wheel(canvas, bike(40, 0), 1.1, ink);
    canvas.line(bike(-40, 0), bike(-6, -12), 6, ink);                           // swingarm
    canvas.line(bike(-30, -6), bike(-14, -30), 4, ink);                         // shock
    canvas.polygon(bike({{-14, -6}, {12, -6}, {14, -24}, {-12, -26}}), ink);    // engine
    canvas.line(bike(-4, -6), bike(-20, -16), 4, ink);                          // exhaust
    canvas.line(bike(-20, -16), bike(-44, -30), 5, ink);                        // silencer
    canvas.polygon(bike({{-10, -24}, {20, -26}, {26, -38}, {-2, -40}}), ink);   // tank
    canvas.polygon(bike({{-46, -34}, {-4, -38}, {-4, -33}, {-42, -29}}), ink);  // seat
    canvas.polygon(bike({{-40, -31}, {-64, -32}, {-40, -25}}), ink);            // rear fender
    canvas.line(bike(40, 0), bike(25, -44), 7, ink);                            // fork
    canvas.polygon(bike({{28, -24}, {56, -26}, {34, -18}}), ink);               // front fender
    canvas.polygon(bike({{22, -36}, {34, -42}, {34, -28}}), ink);               // number plate
    canvas.line(bike(25, -44), bike(23, -50), 4, ink);                          // bar riser
    canvas.line(bike(18, -50), bike(30, -52), 3, ink);                          // handlebar
    // The rider: boots on the pegs, knees bent, arms to the bar, helmet.
    canvas.line(bike(-6, -10), bike(12, -30), 7, ink);
    canvas.line(bike(12, -30), bike(-12, -44), 8, ink);
    canvas.line(bike(-12, -44), bike(2, -70), 11, ink);
    canvas.line(bike(0, -66), bike(16, -58), 5, ink);
    canvas.line(bike(16, -58), bike(26, -51), 5, ink);
    canvas.disc(bike(8, -82), 10, 0, ink);
    canvas.line(bike(12, -80), bike(22, -78), 4, ink);  // visor peak
}

void draw(Canvas& canvas) {
    const Rgb zenith{18, 22, 58}, horizon{236, 128, 62}, sun{255, 214, 120};
    const Rgb hill{24, 20, 34}, ink{12, 10, 18};
    for (int y = 0; y < SCENE_HEIGHT; ++y) {
        Rgb sky = mix(zenith, horizon, std::pow(double(y) / 260.0, 1.6));
        for (int x = 0; x < SCENE_WIDTH; ++x) {
            canvas.set(x, y, sky);
        }
    }
    canvas.disc({350, 226}, 52, 0, sun);
    for (int x = 0; x < SCENE_WIDTH; ++x) {
        double top = hillHeight(x);
        // The kicker ramp on the left rises to a lip at x = 150.
        if (x >= 60 && x <= 150) {
            top = std::min(top, hillHeight(x) - (x - 60) * 0.75);
        }
        for (int y = int(top); y < SCENE_HEIGHT; ++y) {
            canvas.set(x, y, hill);
        }
    }
    motorbike(canvas, Pose({262, 128}, 18), ink);
}

}  // namespace

int main(int argc, char** argv) {
    platform::Log::setProgram("splashgen");
    if (argc != 2) {
        platform::Log::write("usage: splashgen OUT.png");
        return 2;
    }
    Canvas canvas;
    draw(canvas);
    std::string error;
    if (!platform::Png::write(argv[1], WIDTH, HEIGHT, canvas.data(), error)) {
        platform::Log::write("%s", error.c_str());
        return 1;
    }
    return 0;
}

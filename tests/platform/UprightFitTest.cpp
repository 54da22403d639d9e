// A portrait-only view in the landscape window: its upright picture's mapping
// both ways, the bars beside it (a press there touches nothing, a drag into
// them stays on the picture's edge), when the window shows it upright, and
// which views each layer of the screen draws (the whole screen, as dumps
// write it, is unchanged).
#include <gtest/gtest.h>

#include <cmath>

#include "platform/Application.h"
#include "platform/DesktopBackend.h"
#include "platform/UprightFit.h"
#include "platform/Window.h"

using namespace platform;

namespace {

using Turn = DesktopBackend::Turn;

// A view filled with one colour.
class UprightSwatch : public View {
  public:
    UprightSwatch(MainQueue& queue, Rect frame, uint32_t colour)
        : View(queue, frame), colour_(colour) {}

  protected:
    // Writes straight into the canvas with no clipping, so area must lie within it. The float is
    // ignored: the colour lands as it stands, which lets the tests compare exact pixel values.
    void draw(uint32_t* canvas, Rect area, float) const override {
        for (int y = int(area.y); y < int(area.y + area.height); ++y) {
            for (int x = int(area.x); x < int(area.x + area.width); ++x) {
                canvas[y * QuarterTurn::VIEW_WIDTH + x] = colour_;
            }
        }
    }

  private:
    uint32_t colour_;
};

}  // namespace

TEST(UprightFit, PointsMapBothWaysAndTheBarsTouchNothing) {
    // The picture fills the window's height, centred: 214 pixels wide from
    // 133, a view point about two thirds of a pixel.
    EXPECT_EQ(UprightFit::PICTURE_LEFT, 133);
    // The picture ends at 133 + 214 = 347, which leaves 480 - 347 = 133 pixels for the right bar
    // too. The axes scale slightly differently: 214 / 320 is about 0.669 across, 320 / 480 about
    // 0.667 down.
    EXPECT_EQ(UprightFit::PICTURE_WIDTH, 214);
    for (Point p : {Point{0, 0}, Point{10.75f, 20.25f}, Point{319.5f, 479.5f}, Point{160, 240}}) {
        Point back = UprightFit::toView(UprightFit::toWindow(p));
        // Compared with a tolerance because scaling by 214 / 320 and back can round.
        EXPECT_NEAR(back.x, p.x, 1e-4f);
        EXPECT_NEAR(back.y, p.y, 1e-4f);
    }
    // The view's far corner maps to the picture's outer edge, one past its last pixel column, 346,
    // and row, 319.
    Point bottomRight = UprightFit::toWindow({320, 480});
    EXPECT_FLOAT_EQ(bottomRight.x, 347.0f);
    EXPECT_FLOAT_EQ(bottomRight.y, 320.0f);

    // Window pixels at the picture's edges: whether a press there touches,
    // and the view point it lands on.
    struct Case {
        int x, y;
        bool touches;
        float viewX, viewY;
    };
    const float across = 1 / UprightFit::SCALE_X;  // view points a window pixel
    // A press counts at the centre of its pixel. For 240, 160 that is 240.5 - 133 = 107.5 pixels
    // into the picture, about 160.75 view points across, and 160.5 * 1.5 = 240.75 down. Columns
    // 132 and 347 are the nearest that miss.
    const Case cases[] = {{0, 160, false, 0, 0},
                          {132, 160, false, 0, 0},
                          {133, 0, true, 0.5f * across, 0.75f},
                          {240, 160, true, 107.5f * across, 240.75f},
                          {346, 319, true, 213.5f * across, 479.25f},
                          {347, 160, false, 0, 0},
                          {479, 319, false, 0, 0},
                          {200, -1, false, 0, 0},
                          {200, 320, false, 0, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(DesktopBackend::windowPixelTouchesScreen(c.x, c.y, Turn::Upright), c.touches)
            << c.x << "," << c.y;
        // Under the quarter turn there are no bars, so the same pixels all touch, even those at y
        // -1 and 320, outside the window.
        EXPECT_TRUE(DesktopBackend::windowPixelTouchesScreen(c.x, c.y, Turn::Quarter));
        // The zeros in the other cases are only fillers; no view point is expected for them.
        if (c.touches) {
            Point at = DesktopBackend::viewPointForWindowPixel(c.x, c.y, Turn::Upright);
            EXPECT_NEAR(at.x, c.viewX, 1e-3f) << c.x << "," << c.y;
            EXPECT_NEAR(at.y, c.viewY, 1e-3f) << c.x << "," << c.y;
        }
    }
}

TEST(UprightFit, ADragIntoABarStaysOnThePictureEdge) {
    struct Case {
        Point window;
        Point view;
    };
    // These are window points, not pixels, so no half is added. Each axis is clamped on its own to
    // half a point inside the view: for 20, 100 the x falls left of 133 and becomes 0.5, while y
    // stays 100 * 1.5 = 150. At 240, -30 it is y that is clamped, and x stays (240 - 133) * 320 /
    // 214 = 160.
    const Case cases[] = {{{20, 100}, {0.5f, 150}},
                          {{470, 100}, {319.5f, 150}},
                          {{240, -30}, {160, 0.5f}},
                          {{500, 400}, {319.5f, 479.5f}}};
    for (const Case& c : cases) {
        Point at = DesktopBackend::viewPointForWindowPoint(c.window, Turn::Upright);
        EXPECT_NEAR(at.x, c.view.x, 1e-3f) << c.window.x << "," << c.window.y;
        EXPECT_NEAR(at.y, c.view.y, 1e-3f) << c.window.x << "," << c.window.y;
    }
}

TEST(UprightFit, WindowIsUprightWhileAPortraitOnlyViewIsUpAndTurnedOtherwise) {
    Application::Options options;
    Application app(options);
    MainQueue& queue = app.mainQueue();
    auto window = std::make_shared<Window>(app);
    auto game = std::make_shared<UprightSwatch>(queue, Rect{0, 0, 320, 480}, 0xFF00FF00u);
    window->addSubview(game);
    window->makeKeyAndVisible();
    auto holder = std::make_shared<View>(queue, Rect{0, 0, 320, 480});
    auto editor = std::make_shared<UprightSwatch>(queue, Rect{0, 0, 320, 480}, 0xFF0000FFu);
    editor->setPortraitOnly(true);
    holder->addSubview(editor);

    // The cases are steps of one story on the same views: each setUp starts from the state the
    // last one left, so they cannot be reordered or dropped singly.
    struct Case {
        const char* what;
        std::function<void()> setUp;
        // Follows how visible the portrait-only view is, its holder's opacity included, and is 0
        // when it is hidden or off the window.
        float upright;
        // Has no in-between: touches are already upright at opacity 0.25, and go back to the
        // quarter turn at 0.75 once the view takes none.
        Turn touches;
    };
    const Case cases[] = {
        {"the game alone", [] {}, 0, Turn::Quarter},
        {"the editor up", [&] { window->addSubview(holder); }, 1, Turn::Upright},
        {"fading in", [&] { editor->setOpacity(0.25f); }, 0.25f, Turn::Upright},
        {"its holder half faded",
         [&] {
             // Back to full, so that the 0.5 expected can come only from the holder.
             editor->setOpacity(1);
             holder->setOpacity(0.5f);
         },
         0.5f, Turn::Upright},
        {"fading out, taking no touches",
         [&] {
             holder->setOpacity(1);
             editor->setOpacity(0.75f);
             editor->setUserInteractionEnabled(false);
         },
         0.75f, Turn::Quarter},
        {"hidden", [&] { editor->setHidden(true); }, 0, Turn::Quarter},
        {"shown again, then gone",
         [&] {
             // Everything set on the editor is undone, so only the holder's removal, which takes
             // the editor along, can explain the 0.
             editor->setHidden(false);
             editor->setUserInteractionEnabled(true);
             editor->setOpacity(1);
             holder->removeFromSuperview();
         },
         0, Turn::Quarter},
    };
    for (const Case& c : cases) {
        c.setUp();
        DesktopBackend::Showing showing = DesktopBackend::showingFor(app);
        EXPECT_FLOAT_EQ(showing.upright, c.upright) << c.what;
        EXPECT_EQ(showing.touches, c.touches) << c.what;
    }
}

TEST(UprightFit, LayersSplitTheScreenAndTheWholeScreenIsUnchanged) {
    Application::Options options;
    Application app(options);
    MainQueue& queue = app.mainQueue();
    auto window = std::make_shared<Window>(app);
    auto status = std::make_shared<UprightSwatch>(queue, Rect{0, 0, 320, 20}, 0xFF00FF00u);
    auto editor = std::make_shared<UprightSwatch>(queue, Rect{0, 100, 320, 100}, 0xFF0000FFu);
    editor->setPortraitOnly(true);
    // A plain view held by the editor belongs to its picture.
    auto row = std::make_shared<UprightSwatch>(queue, Rect{0, 10, 50, 10}, 0xFFFFFFFFu);
    // The row's frame is relative to the editor: y 10 inside a view at 100 covers screen rows 110
    // to 119, which is why its probe sits at y 115.
    editor->addSubview(row);
    window->addSubview(status);
    window->addSubview(editor);
    window->makeKeyAndVisible();
    EXPECT_EQ(app.portraitOnlyView(), editor.get());

    // Differs from every view's colour and from 0xFF000000, so each probe tells which source drew
    // the pixel.
    const uint32_t frameColour = 0xFFFF0000u;
    std::vector<uint32_t> frame(FrameSink::PIXELS, frameColour);
    std::vector<uint32_t> screen(FrameSink::PIXELS);
    auto at = [&](int x, int y) { return screen[size_t(y) * 320 + size_t(x)]; };
    struct Probe {
        int x, y;
        uint32_t all, turning, portraitOnly;
    };
    // Turning keeps the frame and the ordinary views, and shows the frame where the editor would
    // be. PortraitOnly keeps the editor and its row, and gives 0xFF000000 elsewhere, the frame
    // left out.
    const Probe probes[] = {
        {5, 5, 0xFF00FF00u, 0xFF00FF00u, 0xFF000000u},      // the status view
        {5, 50, frameColour, frameColour, 0xFF000000u},     // the frame
        {100, 150, 0xFF0000FFu, frameColour, 0xFF0000FFu},  // the editor
        {5, 115, 0xFFFFFFFFu, frameColour, 0xFFFFFFFFu},    // its row
    };
    for (const Probe& p : probes) {
        // All three compositions reuse one buffer, so each must overwrite the one before. At 5, 5
        // a PortraitOnly pass that skipped empty pixels would leave the status view's colour from
        // the Turning pass.
        app.composeScreen(frame.data(), screen.data());
        EXPECT_EQ(at(p.x, p.y), p.all) << p.x << "," << p.y;
        app.composeScreen(frame.data(), screen.data(), View::Layer::Turning);
        EXPECT_EQ(at(p.x, p.y), p.turning) << p.x << "," << p.y;
        app.composeScreen(frame.data(), screen.data(), View::Layer::PortraitOnly);
        EXPECT_EQ(at(p.x, p.y), p.portraitOnly) << p.x << "," << p.y;
    }
}

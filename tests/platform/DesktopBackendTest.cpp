// The desktop back end on SDL's dummy video driver: focus and quit events
// drive the life cycle, the mouse is one finger mapped through the quarter
// turn (its path sampled every 8 pixels, as FingerPath does), Escape is the
// phone's right soft key (held down, it presses once), a presented frame
// reaches the screen without the presenter waiting, and a portrait-only view
// is drawn upright with clicks landing on what is drawn.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cmath>
#include <cstdlib>

#include "platform/Application.h"
#include "platform/DesktopBackend.h"
#include "platform/DesktopFrameSink.h"
#include "platform/Log.h"
#include "platform/Window.h"

using namespace platform;

namespace {

class Recorder : public ApplicationDelegate, public TouchDelegate, public KeyDelegate {
  public:
    std::vector<std::string> calls;
    std::shared_ptr<Window> window;

    void applicationDidFinishLaunching(Application& app) override {
        calls.push_back("launch");
        window = std::make_shared<Window>(app);
        auto view = std::make_shared<View>(app.mainQueue(), Rect{0, 0, 320, 480});
        view->setTouchDelegate(this);
        window->addSubview(view);
        window->makeKeyAndVisible();
        app.setKeyDelegate(this);
        std::vector<uint32_t> frame(FrameSink::PIXELS, 0xFF00FF00u);
        app.frameSink().presentFrame(frame.data());
        // The events a user would cause, queued behind the launch.
        app.mainQueue().post([] {
            push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
            push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
            push(mouseButton(SDL_MOUSEBUTTONDOWN, 10, 20));
            SDL_Event motion{};
            motion.type = SDL_MOUSEMOTION;
            motion.motion.x = 30;
            motion.motion.y = 20;
            push(motion);
            push(mouseButton(SDL_MOUSEBUTTONUP, 31, 21));
            push(key(SDLK_ESCAPE, 0));
            push(key(SDLK_ESCAPE, 1));  // the key held: the repeat presses nothing
            push(key(SDLK_SPACE, 0));
            SDL_Event quit{};
            quit.type = SDL_QUIT;
            push(quit);
        });
    }
    void applicationWillResignActive(Application&) override { calls.push_back("resign"); }
    void applicationDidBecomeActive(Application&) override { calls.push_back("active"); }
    void applicationWillTerminate(Application&) override { calls.push_back("terminate"); }
    void touchBegan(View&, Point at) override { calls.push_back("began " + text(at)); }
    void touchMoved(View&, Point at) override { calls.push_back("moved " + text(at)); }
    void touchEnded(View&, Point at) override { calls.push_back("ended " + text(at)); }
    void touchCancelled(View&, Point at) override { calls.push_back("cancelled " + text(at)); }
    void phoneKeyPressed(PhoneKey key) override {
        calls.push_back(key == PhoneKey::RightSoft ? "right soft key" : "other key");
    }

    static std::string text(Point p) {
        char out[32];
        std::snprintf(out, sizeof out, "%g,%g", p.x, p.y);
        return out;
    }
    static void push(SDL_Event event) { ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError(); }
    static SDL_Event windowEvent(Uint8 which) {
        SDL_Event event{};
        event.type = SDL_WINDOWEVENT;
        event.window.event = which;
        return event;
    }
    static SDL_Event key(SDL_Keycode which, Uint8 repeat) {
        SDL_Event event{};
        event.type = SDL_KEYDOWN;
        event.key.keysym.sym = which;
        event.key.repeat = repeat;
        return event;
    }
    static SDL_Event mouseButton(Uint32 type, int x, int y) {
        SDL_Event event{};
        event.type = type;
        event.button.button = SDL_BUTTON_LEFT;
        event.button.x = x;
        event.button.y = y;
        return event;
    }
};

}  // namespace

TEST(DesktopBackend, DummyVideoRunsTheLifeCycleAndTheFinger) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application::Options options;
    options.backend = Application::BackendKind::Desktop;
    options.windowScale = 1;  // logical pixels = window pixels
    Application application(options);
    ASSERT_NE(application.desktopFrameSink(), nullptr);
    Recorder recorder;
    EXPECT_EQ(application.run(recorder), 0);
    auto expect = [](int x, int y) {
        return Recorder::text(DesktopBackend::viewPointForWindowPixel(x, y));
    };
    EXPECT_EQ(recorder.calls, (std::vector<std::string>{
                                  "launch", "active", "resign", "active", "began " + expect(10, 20),
                                  "moved " + expect(18, 20), "moved " + expect(26, 20),
                                  "ended " + expect(31, 21), "right soft key", "terminate"}));
    EXPECT_EQ(expect(10, 20), "299.5,10.5");
}

// DISPLAY names a server nobody answers on: SDL would fall back to drawing
// off screen, for ever and unseen. The run ends at once with the reason.
TEST(DesktopBackend, UnreachableDisplayEndsTheRunWithTheReason) {
    struct SavedVariable {
        const char* name;
        std::optional<std::string> value;
        explicit SavedVariable(const char* n) : name(n) {
            if (const char* v = std::getenv(n)) {
                value = v;
            }
        }
        ~SavedVariable() {
            if (value) {
                setenv(name, value->c_str(), 1);
            } else {
                unsetenv(name);
            }
        }
    } display("DISPLAY"), wayland("WAYLAND_DISPLAY"), driver("SDL_VIDEODRIVER");
    setenv("DISPLAY", ":4079", 1);  // no X server listens there
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
    std::vector<std::string> logged;
    Log::setSink([&](const std::string& line) { logged.push_back(line); });
    Application::Options options;
    options.backend = Application::BackendKind::Desktop;
    Application application(options);
    Recorder recorder;
    int status = application.run(recorder);
    Log::setSink(nullptr);
    EXPECT_EQ(status, 1);
    EXPECT_TRUE(recorder.calls.empty());
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("DISPLAY=:4079 cannot be reached); run with --headless"),
              std::string::npos)
        << logged[0];
}

namespace {

// A portrait-only view whose every pixel names its own view coordinates, over
// a game's view and green frame. Once the window has drawn it, the
// window's picture is read back and clicks are pushed at chosen pixels.
class UprightScene : public ApplicationDelegate, public TouchDelegate, public KeyDelegate {
  public:
    static constexpr uint32_t GAME_GREEN = 0xFF00FF00u;
    std::vector<uint32_t> picture;  // 480 x 320, as the window shows it
    std::vector<Point> began;       // the view points the clicks landed on
    std::vector<std::pair<int, int>> clicks;
    std::vector<std::string> keys;  // what the game's key delegate got

    // 0xAABBGGRR words; the blue byte's top bit keeps every code off black.
    static uint32_t code(int x, int y) { return 0xFF800000u | uint32_t(y) << 12 | uint32_t(x); }
    static bool decode(uint32_t pixel, int& x, int& y) {
        if ((pixel & 0xFF800000u) != 0xFF800000u) {
            return false;
        }
        x = int(pixel & 0xFFFu);
        y = int((pixel >> 12) & 0x7FFu);
        return true;
    }

    void applicationDidFinishLaunching(Application& app) override {
        window_ = std::make_shared<Window>(app);
        window_->addSubview(std::make_shared<View>(app.mainQueue(), Rect{0, 0, 320, 480}));
        auto editor = std::make_shared<CodedView>(app.mainQueue());
        editor->setPortraitOnly(true);
        editor->setTouchDelegate(this);
        window_->addSubview(editor);
        window_->makeKeyAndVisible();
        app.setKeyDelegate(this);
        std::vector<uint32_t> frame(FrameSink::PIXELS, GAME_GREEN);
        app.frameSink().presentFrame(frame.data());
        // The window draws at once, then every refresh.
        app.mainQueue().postAfter(100, [this] {
            readPicture();
            for (auto [x, y] : clicks) {
                Recorder::push(Recorder::mouseButton(SDL_MOUSEBUTTONDOWN, x, y));
                Recorder::push(Recorder::mouseButton(SDL_MOUSEBUTTONUP, x, y));
            }
            // Keys while the view is up, then once it has gone.
            Recorder::push(Recorder::key(SDLK_ESCAPE, 0));
            Recorder::push(arrow(SDL_KEYDOWN));
            Recorder::push(arrow(SDL_KEYUP));
            window_->mainQueue().postAfter(50, [this] {
                window_->subviews().back()->removeFromSuperview();
                Recorder::push(Recorder::key(SDLK_ESCAPE, 0));
                SDL_Event quit{};
                quit.type = SDL_QUIT;
                Recorder::push(quit);
            });
        });
    }
    void applicationWillResignActive(Application&) override {}
    void applicationDidBecomeActive(Application&) override {}
    void applicationWillTerminate(Application&) override {}
    void touchBegan(View&, Point at) override { began.push_back(at); }
    void touchMoved(View&, Point) override {}
    void touchEnded(View&, Point) override {}
    void touchCancelled(View&, Point) override {}
    void phoneKeyPressed(PhoneKey key) override {
        keys.push_back(key == PhoneKey::RightSoft ? "right soft key" : "arrow");
    }
    void phoneKeyReleased(PhoneKey) override { keys.push_back("arrow released"); }

  private:
    static SDL_Event arrow(Uint32 type) {
        SDL_Event event{};
        event.type = type;
        event.key.keysym.scancode = SDL_SCANCODE_LEFT;
        event.key.keysym.sym = SDLK_LEFT;
        return event;
    }

    class CodedView : public View {
      public:
        explicit CodedView(MainQueue& queue) : View(queue, Rect{0, 0, 320, 480}) {}

      protected:
        void draw(uint32_t* canvas, Rect, float) const override {
            for (int y = 0; y < 480; ++y) {
                for (int x = 0; x < 320; ++x) {
                    canvas[y * 320 + x] = code(x, y);
                }
            }
        }
    };

    // The one window of this run, as its renderer last drew it.
    void readPicture() {
        SDL_Window* shown = nullptr;
        for (Uint32 id = 1; id < 64 && shown == nullptr; ++id) {
            shown = SDL_GetWindowFromID(id);
        }
        ASSERT_NE(shown, nullptr);
        SDL_Renderer* renderer = SDL_GetRenderer(shown);
        ASSERT_NE(renderer, nullptr);
        picture.assign(size_t(QuarterTurn::WINDOW_WIDTH) * QuarterTurn::WINDOW_HEIGHT, 0);
        ASSERT_EQ(SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, picture.data(),
                                       QuarterTurn::WINDOW_WIDTH * 4),
                  0)
            << SDL_GetError();
    }

    std::shared_ptr<Window> window_;
};

}  // namespace

// A portrait-only view (the playlist editor) in the landscape window: drawn
// upright, scaled to the window's height between black bars, the game's
// picture nowhere; a click lands on the view pixel drawn under it, and a
// click in a bar touches nothing. Keys pressed while it is up reach nobody
// (the game would act on them unseen, later); releases do.
TEST(DesktopBackend, PortraitOnlyViewIsDrawnUprightAndClicksLandOnWhatIsDrawn) {
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application::Options options;
    options.backend = Application::BackendKind::Desktop;
    options.windowScale = 1;
    Application application(options);
    UprightScene scene;
    scene.clicks = {{133, 0}, {200, 40}, {240, 160}, {346, 319}, {20, 100}, {132, 5}, {400, 300}};
    EXPECT_EQ(application.run(scene), 0);
    unsetenv("SDL_VIDEODRIVER");
    ASSERT_EQ(scene.picture.size(), size_t(480 * 320));

    // Every window pixel: a bar is black; the picture shows the view pixel
    // the mouse maps it to, so its top row runs left to right along the
    // window's top.
    for (int wy = 0; wy < QuarterTurn::WINDOW_HEIGHT; ++wy) {
        for (int wx = 0; wx < QuarterTurn::WINDOW_WIDTH; ++wx) {
            const uint32_t shown = scene.picture[size_t(wy) * QuarterTurn::WINDOW_WIDTH + wx];
            if (!DesktopBackend::windowPixelTouchesScreen(wx, wy, DesktopBackend::Turn::Upright)) {
                ASSERT_EQ(shown & 0xFFFFFFu, 0u) << "bar pixel " << wx << "," << wy;
                continue;
            }
            int x = -1;
            int y = -1;
            ASSERT_TRUE(UprightScene::decode(shown, x, y)) << wx << "," << wy << ": " << shown;
            Point view =
                DesktopBackend::viewPointForWindowPixel(wx, wy, DesktopBackend::Turn::Upright);
            // A pixel centre exactly between two view pixels may show either.
            const bool between = view.x - std::floor(view.x) < 1e-3f;
            ASSERT_TRUE(x == int(view.x) || (between && x == int(view.x) - 1))
                << "window pixel " << wx << "," << wy << " shows " << x << " for " << view.x;
            ASSERT_EQ(y, int(view.y)) << "window pixel " << wx << "," << wy;
        }
    }
    // The clicks on the picture landed where their pixels are drawn; those in
    // the bars reached nobody.
    ASSERT_EQ(scene.began.size(), 4u);
    for (size_t i = 0; i < scene.began.size(); ++i) {
        auto [wx, wy] = scene.clicks[i];
        int x = -1;
        int y = -1;
        ASSERT_TRUE(UprightScene::decode(scene.picture[size_t(wy) * 480 + wx], x, y));
        EXPECT_NEAR(scene.began[i].x, float(x) + 0.5f, 0.5f) << "click " << wx << "," << wy;
        EXPECT_EQ(int(scene.began[i].y), y) << "click " << wx << "," << wy;
    }
    EXPECT_EQ(scene.keys, (std::vector<std::string>{"arrow released", "right soft key"}));
}

// The desktop back end on SDL's dummy video driver: focus and quit events
// drive the life cycle, the mouse is one finger mapped through the quarter
// turn (its path sampled every 8 pixels, as FingerPath does), Escape is the
// phone's right soft key (held down, it presses once), and a presented frame
// reaches the screen without the presenter waiting.
#include <gtest/gtest.h>

#include <SDL.h>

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

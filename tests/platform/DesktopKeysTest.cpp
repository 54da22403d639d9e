// The desktop window's keys on SDL's dummy video driver: the arrow keys are
// the phone's arrow keys, each held from its press to its release (repeats of
// a held key press nothing), Escape is the right soft key, other keys are
// nothing; no key tilts the accelerometer.
#include <gtest/gtest.h>

#include <SDL.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/Application.h"
#include "platform/DesktopBackend.h"
#include "platform/Window.h"

using namespace platform;

namespace {

// Turns a key into the words the expected list is written in. Each enumerator the switch names
// returns directly, so "?" is reached only by a value outside those five and would show up as a
// mismatch in the comparison.
std::string phoneKeyName(PhoneKey key) {
    switch (key) {
        case PhoneKey::RightSoft:
            return "right soft";
        case PhoneKey::Up:
            return "up";
        case PhoneKey::Down:
            return "down";
        case PhoneKey::Left:
            return "left";
        case PhoneKey::Right:
            return "right";
    }
    return "?";
}

// Builds the event as SDL would deliver it. SDL_Event is a union whose members all begin with the
// type, and the state is derived from that type so that the two cannot disagree. A nonzero repeat
// marks a key down that comes from holding the key.
SDL_Event windowKey(Uint32 type, SDL_Scancode code, SDL_Keycode sym, Uint8 repeat = 0) {
    SDL_Event event{};
    event.type = type;
    event.key.type = type;
    event.key.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    event.key.repeat = repeat;
    event.key.keysym.scancode = code;
    event.key.keysym.sym = sym;
    return event;
}

// Drives the run and records it. Launching makes the window and posts a task that pushes the SDL
// events; the key callbacks append to keys in the order they arrive, and a delayed task takes one
// accelerometer reading and ends the run.
class KeyRecorder : public ApplicationDelegate, public KeyDelegate {
  public:
    std::vector<std::string> keys;
    std::vector<Acceleration> readings;
    // Kept as a member so that the window outlives the launch callback that creates it.
    std::shared_ptr<Window> window;

    void applicationDidFinishLaunching(Application& app) override {
        window = std::make_shared<Window>(app);
        window->makeKeyAndVisible();
        app.setKeyDelegate(this);
        Application* application = &app;
        app.mainQueue().post([this, application] {
            const std::vector<SDL_Event> events = {
                windowKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT),
                windowKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, 1),  // held: repeats
                windowKey(SDL_KEYDOWN, SDL_SCANCODE_LEFT, SDLK_LEFT, 1),
                windowKey(SDL_KEYDOWN, SDL_SCANCODE_DOWN, SDLK_DOWN),  // brake while leaning
                windowKey(SDL_KEYUP, SDL_SCANCODE_LEFT, SDLK_LEFT),
                windowKey(SDL_KEYUP, SDL_SCANCODE_DOWN, SDLK_DOWN),
                windowKey(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, SDLK_RIGHT),
                windowKey(SDL_KEYUP, SDL_SCANCODE_RIGHT, SDLK_RIGHT),
                windowKey(SDL_KEYDOWN, SDL_SCANCODE_UP, SDLK_UP),
                windowKey(SDL_KEYUP, SDL_SCANCODE_UP, SDLK_UP),
                windowKey(SDL_KEYDOWN, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
                windowKey(SDL_KEYUP, SDL_SCANCODE_ESCAPE, SDLK_ESCAPE),
                windowKey(SDL_KEYDOWN, SDL_SCANCODE_SPACE, SDLK_SPACE),
                windowKey(SDL_KEYUP, SDL_SCANCODE_SPACE, SDLK_SPACE),
            };
            // Iterates by copy because SDL_PushEvent takes a pointer to a non-const event and the
            // list is const.
            for (SDL_Event event : events) {
                // SDL_PushEvent returns 1 when the event was queued, 0 when it was filtered out
                // and a negative number on error.
                ASSERT_EQ(SDL_PushEvent(&event), 1) << SDL_GetError();
            }
            // After the keys have been handled: what the accelerometer reads.
            application->mainQueue().postAfter(100, [this, application] {
                readings.push_back(application->accelerometer().reading());
                application->terminate();
            });
        });
    }
    void applicationWillResignActive(Application&) override {}
    void applicationDidBecomeActive(Application&) override {}
    // The recorder is declared after the application in the test and so is destroyed first;
    // clearing the delegate here leaves no pointer to it behind.
    void applicationWillTerminate(Application& app) override { app.setKeyDelegate(nullptr); }
    void phoneKeyPressed(PhoneKey key) override { keys.push_back("press " + phoneKeyName(key)); }
    void phoneKeyReleased(PhoneKey key) override { keys.push_back("release " + phoneKeyName(key)); }
};

}  // namespace

TEST(DesktopKeys, ArrowsAreThePhonesArrowKeysHeldUntilLetGo) {
    // Set before the application exists, because SDL picks its video driver when video is
    // initialised.
    setenv("SDL_VIDEODRIVER", "dummy", 1);
    Application::Options options;
    options.backend = Application::BackendKind::Desktop;
    options.windowScale = 1;
    Application application(options);
    const Acceleration before = application.accelerometer().reading();
    KeyRecorder recorder;
    EXPECT_EQ(application.run(recorder), 0);
    unsetenv("SDL_VIDEODRIVER");
    // Fourteen events leave nine entries: the two repeats and both space events add nothing, and
    // Escape is reported at its press only.
    EXPECT_EQ(recorder.keys,
              (std::vector<std::string>{"press left", "press down", "release left", "release down",
                                        "press right", "release right", "press up", "release up",
                                        "press right soft"}));
    ASSERT_EQ(recorder.readings.size(), 1u);
    EXPECT_EQ(recorder.readings[0].x, before.x);
    EXPECT_EQ(recorder.readings[0].y, before.y);
    EXPECT_EQ(recorder.readings[0].z, before.z);
}

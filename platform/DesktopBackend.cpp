#include "platform/DesktopBackend.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "platform/Application.h"
#include "platform/DesktopFrameSink.h"
#include "platform/Log.h"
#include "platform/SoftwareText.h"
#include "platform/UprightFit.h"

namespace platform {

DesktopBackend::DesktopBackend() : waker_(std::make_shared<Waker>()) {}

DesktopBackend::~DesktopBackend() = default;

bool DesktopBackend::open(Application& application, std::string& error) {
    // No SDL GL context on this thread (see the renderer below).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    SDL_SetHint(SDL_HINT_RENDER_DRIVER, "software");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        error = std::string("no SDL video: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    // Without a reachable display SDL falls back to its off-screen driver:
    // a window nobody sees. Only a driver asked for by name may be one.
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    const char* driver = SDL_GetCurrentVideoDriver();
    if ((asked == nullptr || asked[0] == '\0') && driver != nullptr &&
        (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        const char* display = std::getenv("DISPLAY");
        error = std::string("no display to open a window on (DISPLAY=") +
                (display != nullptr ? display : "") + " cannot be reached); run with --headless";
        return false;
    }
    // The idle timer is the screen saver here: off during a ride.
    application.services().setIdleTimerSwitch(
        [](bool disabled) { disabled ? SDL_DisableScreenSaver() : SDL_EnableScreenSaver(); });
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::write("no game controllers: %s", SDL_GetError());
    }
    int scale = std::clamp(application.options().windowScale, 1, 8);
    window_ = SDL_CreateWindow(application.options().title.c_str(), SDL_WINDOWPOS_CENTERED,
                               SDL_WINDOWPOS_CENTERED, QuarterTurn::WINDOW_WIDTH * scale,
                               QuarterTurn::WINDOW_HEIGHT * scale, SDL_WINDOW_RESIZABLE);
    if (window_ == nullptr) {
        error = std::string("no SDL window: ") + SDL_GetError();
        return false;
    }
    // The window only scales a finished frame: SDL's software renderer does
    // that well enough, and an SDL GL context on this thread would keep the
    // game's EGL context from ever being made current here (one GL dispatch
    // per thread), which the launch needs.
    renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_SOFTWARE);
    if (renderer_ == nullptr) {
        error = std::string("no SDL renderer: ") + SDL_GetError();
        return false;
    }
    // Mouse events then arrive in these logical pixels, letterbox included.
    SDL_RenderSetLogicalSize(renderer_, QuarterTurn::WINDOW_WIDTH, QuarterTurn::WINDOW_HEIGHT);
    texture_ = SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                                 QuarterTurn::WINDOW_WIDTH, QuarterTurn::WINDOW_HEIGHT);
    // A portrait-only view's upright picture, scaled into its place as drawn.
    uprightTexture_ =
        SDL_CreateTexture(renderer_, SDL_PIXELFORMAT_ABGR8888, SDL_TEXTUREACCESS_STREAMING,
                          QuarterTurn::VIEW_WIDTH, QuarterTurn::VIEW_HEIGHT);
    if (texture_ == nullptr || uprightTexture_ == nullptr) {
        error = std::string("no SDL texture: ") + SDL_GetError();
        return false;
    }
    frame_.assign(FrameSink::PIXELS, 0xFF000000u);
    canvas_.assign(FrameSink::PIXELS, 0);
    turned_.assign(FrameSink::PIXELS, 0);
    {
        std::lock_guard<std::mutex> lock(waker_->mutex);
        waker_->eventType = SDL_RegisterEvents(1);
        waker_->live = waker_->eventType != Uint32(-1);
    }
    std::weak_ptr<Waker> weak = waker_;
    application.mainQueue().setWakeHook([weak] {
        if (auto waker = weak.lock()) {
            std::lock_guard<std::mutex> lock(waker->mutex);
            if (waker->live) {
                SDL_Event event{};
                event.type = waker->eventType;
                SDL_PushEvent(&event);
            }
        }
    });
    return true;
}

void DesktopBackend::run(Application& application) {
    MainQueue& queue = application.mainQueue();
    Clock& clock = application.clock();
    int64_t lastRedraw = -REFRESH_MS;
    while (!application.terminationBegan()) {
        queue.runPosted();
        while (!application.terminationBegan() && queue.runOneTimerDueBy(clock.nowMillis())) {
            queue.runPosted();
        }
        if (application.terminationBegan()) {
            break;
        }
        int64_t now = clock.nowMillis();
        if (now - lastRedraw >= REFRESH_MS) {
            redraw(application);
            lastRedraw = now;
        }
        int64_t wait = lastRedraw + REFRESH_MS - now;
        if (std::optional<int64_t> timer = queue.nextTimerMillis()) {
            wait = std::min(wait, *timer - now);
        }
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, int(std::clamp<int64_t>(wait, 1, REFRESH_MS)))) {
            handle(application, event);
            while (!application.terminationBegan() && SDL_PollEvent(&event)) {
                handle(application, event);
            }
        }
    }
}

void DesktopBackend::close(Application& application) {
    application.services().setIdleTimerSwitch(nullptr);
    {
        std::lock_guard<std::mutex> lock(waker_->mutex);
        waker_->live = false;
    }
    application.mainQueue().setWakeHook(nullptr);
    if (controller_ != nullptr) {
        SDL_GameControllerClose(controller_);
        controller_ = nullptr;
    }
    for (SDL_Texture** texture : {&texture_, &uprightTexture_}) {
        if (*texture != nullptr) {
            SDL_DestroyTexture(*texture);
            *texture = nullptr;
        }
    }
    if (renderer_ != nullptr) {
        SDL_DestroyRenderer(renderer_);
        renderer_ = nullptr;
    }
    if (window_ != nullptr) {
        SDL_DestroyWindow(window_);
        window_ = nullptr;
    }
    if (sdlStarted_) {
        SDL_Quit();
        sdlStarted_ = false;
    }
}

DesktopBackend::Showing DesktopBackend::showingFor(const Application& application) {
    Showing showing;
    if (const View* portrait = application.portraitOnlyView()) {
        showing.upright = std::clamp(portrait->shownOpacity(), 0.0f, 1.0f);
        // As hit testing sees it: a view faded (nearly) out takes no touch.
        if (portrait->userInteractionEnabled() && showing.upright > 0.01f) {
            showing.touches = Turn::Upright;
        }
    }
    return showing;
}

Point DesktopBackend::viewPointForWindowPoint(Point window, Turn turn) {
    if (turn == Turn::Upright) {
        return UprightFit::keptOnScreen(UprightFit::toView(window));
    }
    float wx = std::clamp(window.x, 0.0f, float(QuarterTurn::WINDOW_WIDTH - 1));
    float wy = std::clamp(window.y, 0.0f, float(QuarterTurn::WINDOW_HEIGHT - 1));
    return QuarterTurn::toView({wx + 0.5f, wy + 0.5f});
}

bool DesktopBackend::windowPixelTouchesScreen(int x, int y, Turn turn) {
    return turn == Turn::Quarter ||
           UprightFit::onScreen(UprightFit::toView({float(x) + 0.5f, float(y) + 0.5f}));
}

void DesktopBackend::mousePressed(Application& application, int x, int y) {
    const Turn turn = showingFor(application).touches;
    if (!windowPixelTouchesScreen(x, y, turn)) {
        return;  // a bar beside the upright picture: nothing is there to touch
    }
    fingerDown_ = true;
    fingerTurn_ = turn;
    fingerPath_.press({float(x), float(y)});
    application.touch(TouchPhase::Began, viewPointForWindowPixel(x, y, turn));
}

void DesktopBackend::mouseMoved(Application& application, int x, int y) {
    fingerPath_.moveTo({float(x), float(y)}, [&](Point at) {
        application.touch(TouchPhase::Moved, viewPointForWindowPoint(at, fingerTurn_));
    });
}

void DesktopBackend::mouseReleased(Application& application, int x, int y) {
    fingerPath_.release({float(x), float(y)}, [&](Point at) {
        application.touch(TouchPhase::Moved, viewPointForWindowPoint(at, fingerTurn_));
    });
    fingerDown_ = false;
    application.touch(TouchPhase::Ended, viewPointForWindowPixel(x, y, fingerTurn_));
}

Point DesktopBackend::viewPointForWindowPixel(int x, int y, Turn turn) {
    if (turn == Turn::Upright) {
        return viewPointForWindowPoint({float(x) + 0.5f, float(y) + 0.5f}, turn);
    }
    int wx = std::clamp(x, 0, QuarterTurn::WINDOW_WIDTH - 1);
    int wy = std::clamp(y, 0, QuarterTurn::WINDOW_HEIGHT - 1);
    return QuarterTurn::toView({float(wx) + 0.5f, float(wy) + 0.5f});
}

void DesktopBackend::tiltForWindowDirection(double dx, double dy, double& x, double& y) {
    Point view = QuarterTurn::directionToView({float(dx), float(dy)});
    // Device x runs with the view's x; device y points to the top of the
    // portrait screen, against the view's y.
    x = std::clamp(double(view.x), -1.0, 1.0);
    y = std::clamp(-double(view.y), -1.0, 1.0);
}

void DesktopBackend::handle(Application& application, const SDL_Event& event) {
    switch (event.type) {
        case SDL_QUIT:
            application.terminate();
            break;
        case SDL_WINDOWEVENT:
            if (event.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                fingerDown_ = false;
                application.resignActive();
            } else if (event.window.event == SDL_WINDOWEVENT_FOCUS_GAINED) {
                application.becomeActive();
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (event.button.button == SDL_BUTTON_LEFT && !fingerDown_) {
                mousePressed(application, event.button.x, event.button.y);
            }
            break;
        case SDL_MOUSEMOTION:
            if (fingerDown_) {
                mouseMoved(application, event.motion.x, event.motion.y);
            }
            break;
        case SDL_MOUSEBUTTONUP:
            if (event.button.button == SDL_BUTTON_LEFT && fingerDown_) {
                mouseReleased(application, event.button.x, event.button.y);
            }
            break;
        case SDL_KEYDOWN:
            // A portrait-only view up in the game's place (the playlist editor)
            // takes no keys: a press would wait for the suspended game and act,
            // unseen, once the view closes. Releases pass, so that no key held
            // from before sticks.
            if (showingFor(application).touches == Turn::Upright) {
                break;
            }
            handleKey(application, event.key);
            break;
        case SDL_KEYUP:
            handleKey(application, event.key);
            break;
        case SDL_CONTROLLERAXISMOTION:
            updateTilt(application);
            break;
        case SDL_CONTROLLERDEVICEADDED:
            if (controller_ == nullptr) {
                controller_ = SDL_GameControllerOpen(event.cdevice.which);
            }
            break;
        case SDL_CONTROLLERDEVICEREMOVED:
            if (controller_ != nullptr && SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(
                                              controller_)) == event.cdevice.which) {
                SDL_GameControllerClose(controller_);
                controller_ = nullptr;
                updateTilt(application);
            }
            break;
        default:
            break;
    }
}

namespace {

// The phone's arrow key a window key stands for, by its place on the
// keyboard; none for any other key.
std::optional<PhoneKey> arrowKeyOf(SDL_Scancode code) {
    switch (code) {
        case SDL_SCANCODE_UP:
            return PhoneKey::Up;
        case SDL_SCANCODE_DOWN:
            return PhoneKey::Down;
        case SDL_SCANCODE_LEFT:
            return PhoneKey::Left;
        case SDL_SCANCODE_RIGHT:
            return PhoneKey::Right;
        default:
            return std::nullopt;
    }
}

}  // namespace

// The arrows press the phone's keys and nothing else: they do not tilt too,
// since a held lean key is the bike's whole lean (it sets tilt aside), and a
// simulated tilt would linger as a lean of its own on the frame a key is let
// go, whichever of the two reached the game first.
void DesktopBackend::handleKey(Application& application, const SDL_KeyboardEvent& key) {
    if (key.repeat != 0) {
        return;  // a held key is one press until it is let go
    }
    const bool down = key.type == SDL_KEYDOWN;
    if (key.keysym.sym == SDLK_ESCAPE) {
        if (down) {
            application.phoneKey(PhoneKey::RightSoft);
        }
        return;
    }
    if (std::optional<PhoneKey> arrow = arrowKeyOf(key.keysym.scancode)) {
        if (down) {
            application.phoneKey(*arrow);
        } else {
            application.phoneKeyReleased(*arrow);
        }
    }
}

void DesktopBackend::updateTilt(Application& application) {
    double dx = 0;
    double dy = 0;
    if (controller_ != nullptr) {
        auto axis = [&](SDL_GameControllerAxis which) {
            int value = SDL_GameControllerGetAxis(controller_, which);
            return std::abs(value) < STICK_DEAD_ZONE ? 0.0 : double(value) / 32767.0;
        };
        dx = axis(SDL_CONTROLLER_AXIS_LEFTX);
        dy = axis(SDL_CONTROLLER_AXIS_LEFTY);
    }
    double x;
    double y;
    tiltForWindowDirection(dx, dy, x, y);
    application.accelerometer().setReading(Accelerometer::fromTilt(x, y));
}

namespace {

// Words of the reason broken into lines that fit `width` pixels.
std::vector<std::string> wrappedLines(const SoftwareText& text, const std::string& reason,
                                      int width) {
    std::vector<std::string> lines(1);
    size_t at = 0;
    while (at < reason.size()) {
        size_t end = reason.find(' ', at);
        end = end == std::string::npos ? reason.size() : end;
        std::string word = reason.substr(at, end - at);
        std::string joined = lines.back().empty() ? word : lines.back() + " " + word;
        if (!lines.back().empty() && text.width(joined) > width) {
            lines.push_back(word);
        } else {
            lines.back() = joined;
        }
        at = end + 1;
    }
    return lines;
}

}  // namespace

void DesktopBackend::showLaunchFailure(Application& application, const std::string& reason) {
    if (renderer_ == nullptr || texture_ == nullptr) {
        return;
    }
    if (const uint32_t* latest = application.desktopFrameSink()->takeLatest()) {
        std::copy(latest, latest + FrameSink::PIXELS, frame_.begin());
    }
    application.composeScreen(frame_.data(), canvas_.data());
    QuarterTurn::turnFrame(canvas_.data(), turned_.data());
    for (uint32_t& p : turned_) {
        p = 0xFF000000u | ((p >> 2) & 0x3F3F3Fu);  // a quarter of its light
    }
    // The text is set upright in a view-sized scratch canvas, then laid on the
    // landscape picture row by row (the window shows it unturned).
    constexpr int W = QuarterTurn::VIEW_WIDTH;
    constexpr int MARGIN = 16;
    constexpr int LINE = 20;
    SoftwareText text(15);
    std::vector<uint32_t> scratch(FrameSink::PIXELS, 0);
    std::vector<std::string> lines = wrappedLines(text, reason, W - 2 * MARGIN);
    int baseline = 40;
    for (const std::string& line : lines) {
        text.draw(scratch.data(), line, MARGIN, float(baseline), {0, 0, float(W), 480.0f},
                  0xFFFFFFFFu, 1.0f);
        baseline += LINE;
    }
    const int left = (QuarterTurn::WINDOW_WIDTH - W) / 2;
    for (int y = 0; y < QuarterTurn::WINDOW_HEIGHT; ++y) {
        for (int x = 0; x < W; ++x) {
            const uint32_t p = scratch[y * W + x];
            if ((p & 0xFFFFFFu) != 0) {
                turned_[y * QuarterTurn::WINDOW_WIDTH + left + x] = 0xFF000000u | p;
            }
        }
    }
    SDL_UpdateTexture(texture_, nullptr, turned_.data(), QuarterTurn::WINDOW_WIDTH * 4);
    SDL_SetTextureColorMod(texture_, 255, 255, 255);
    const Uint32 until = SDL_GetTicks() + FAILURE_SHOWN_MS;
    while (SDL_GetTicks() < until) {
        SDL_RenderClear(renderer_);
        SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
        SDL_RenderPresent(renderer_);
        SDL_Event event;
        if (SDL_WaitEventTimeout(&event, 100) &&
            (event.type == SDL_QUIT || event.type == SDL_KEYDOWN ||
             event.type == SDL_MOUSEBUTTONDOWN)) {
            break;
        }
    }
}

void DesktopBackend::redraw(Application& application) {
    if (const uint32_t* latest = application.desktopFrameSink()->takeLatest()) {
        std::copy(latest, latest + FrameSink::PIXELS, frame_.begin());
    }
    const float upright = showingFor(application).upright;
    SDL_SetRenderDrawColor(renderer_, 0, 0, 0, 255);
    SDL_RenderClear(renderer_);
    if (upright < 1.0f) {
        drawTurned(application, 1.0f - upright);
    }
    if (upright > 0.0f) {
        drawUpright(application, upright < 1.0f);
    }
    SDL_RenderPresent(renderer_);
}

// The screen without its portrait-only views, turned a quarter, at `light`
// (1 as it is, less while an upright picture fades in over it).
void DesktopBackend::drawTurned(Application& application, float light) {
    application.composeScreen(frame_.data(), canvas_.data(), View::Layer::Turning);
    QuarterTurn::turnFrame(canvas_.data(), turned_.data());
    SDL_UpdateTexture(texture_, nullptr, turned_.data(), QuarterTurn::WINDOW_WIDTH * 4);
    const auto level = Uint8(std::lround(255.0f * std::clamp(light, 0.0f, 1.0f)));
    SDL_SetTextureColorMod(texture_, level, level, level);
    SDL_RenderCopy(renderer_, texture_, nullptr, nullptr);
}

// The portrait-only views upright in their place, drawn over black at their
// own opacity: added to the dimmed turned picture, the two crossfade.
void DesktopBackend::drawUpright(Application& application, bool overTurned) {
    application.composeScreen(frame_.data(), canvas_.data(), View::Layer::PortraitOnly);
    SDL_UpdateTexture(uprightTexture_, nullptr, canvas_.data(), QuarterTurn::VIEW_WIDTH * 4);
    SDL_SetTextureBlendMode(uprightTexture_, overTurned ? SDL_BLENDMODE_ADD : SDL_BLENDMODE_NONE);
    const SDL_Rect place{UprightFit::PICTURE_LEFT, UprightFit::PICTURE_TOP,
                         UprightFit::PICTURE_WIDTH, UprightFit::PICTURE_HEIGHT};
    SDL_RenderCopy(renderer_, uprightTexture_, nullptr, &place);
}

}  // namespace platform

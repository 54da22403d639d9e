// The playlist editor on the real launch path, headless: a test game sets up
// the playlist and opens the editor from its loop; scripted touches press Add,
// pick two songs, drag one above the other and press Done; dump lines show
// the screen before, during and after. The loop stands still while the editor
// is open, the saved list holds the two ids in the edited order, and the
// dumps show the bar and the rows' titles in that order.
#include <gtest/gtest.h>

#include <atomic>
#include <cmath>

#include <SDL.h>
#include "MusicFolder.h"
#include "ShellHarness.h"
#include "StandInGame.h"
#include "game/Game.h"
#include "nativewrappers/iphone/PlaylistController.h"

#include "platform/DesktopBackend.h"
#include "platform/MusicLibrary.h"
#include "platform/QuarterTurn.h"
#include "platform/UprightFit.h"
#include "platform/UserDefaults.h"

namespace {

using namespace shelltest;
using nativewrappers::iphone::IPhoneNativeWrapper;

// The loop frames at which the test game sets up the playlist and opens the
// editor (after the splash has gone).
constexpr int32_t PLAYLIST_SETUP_AT = 60;
constexpr int32_t PLAYLIST_OPEN_AT = 70;

std::atomic<int32_t> playlistGameOpenedAt{-1};

class PlaylistGame : public game::StandInGame {
  public:
    VX_CLASS(PlaylistGame, StandInGame, "vaultrix.test.PlaylistGame")
    void tick() override {
        StandInGame::tick();
        int32_t frame = getTicks();
        if (frame == PLAYLIST_SETUP_AT && IPhoneNativeWrapper::isPlaylistFunctionalityAvailable()) {
            IPhoneNativeWrapper::playlistInitialize();
        } else if (frame == PLAYLIST_OPEN_AT) {
            playlistGameOpenedAt.store(frame);
            IPhoneNativeWrapper::playlistOpen();
        }
    }
    PlaylistGame* VELMinvokeconstructor() {
        StandInGame::VELMinvokeconstructor();
        return this;
    }
};

// RGBA bytes of a dump.
struct PlaylistShot {
    std::vector<uint8_t> rgba;
    uint32_t at(int x, int y) const {
        const uint8_t* p = &rgba[size_t(y * 320 + x) * 4];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];  // 0xRRGGBB
    }
    // The rightmost column in [from, to) of a row's text band that is not white.
    int textRightEdge(int row, int from, int to) const {
        int top = int(PlaylistController::BAR_HEIGHT + row * PlaylistController::ROW_HEIGHT);
        int right = -1;
        for (int y = top + 8; y < top + 36; ++y) {
            for (int x = from; x < to; ++x) {
                if (at(x, y) != 0xFFFFFF) {
                    right = std::max(right, x);
                }
            }
        }
        return right;
    }
    bool barShown() const { return at(160, 2) == 0xDEE2E6 && at(160, 40) == 0xDEE2E6; }
};

PlaylistShot readPlaylistShot(const std::filesystem::path& path) {
    std::string error;
    auto png = platform::Png::read(path.string(), error);
    EXPECT_TRUE(png) << path << ": " << error;
    return PlaylistShot{png ? png->rgba : std::vector<uint8_t>(320 * 480 * 4)};
}

std::string playlistTap(int ms, int x, int y) {
    return std::to_string(ms) + " touch down " + std::to_string(x) + " " + std::to_string(y) +
           "\n" + std::to_string(ms + 40) + " touch up " + std::to_string(x) + " " +
           std::to_string(y) + "\n";
}

TEST(PlaylistEditor, AddPickMoveDoneEditsTheSavedListWhileTheLoopWaits) {
    ShellDirs dirs;
    vxtest::MusicFolder folder;
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    ASSERT_TRUE(folder.addSong("a.wav", wav, 0.5, 440, "Go"));
    ASSERT_TRUE(folder.addSong("b.wav", wav, 0.5, 660, "A much longer title of a song"));
    musicFolderIs = folder.music();
    auto shot = [&](const char* name) { return dirs.documents() / name; };

    // Rows of the picker and the editor: the first at y 66, the second at 110.
    std::string script = "3200 dump " + shot("before.png").string() + "\n" + "4000 dump " +
                         shot("open.png").string() + "\n" + playlistTap(4100, 279, 22) +  // Add
                         playlistTap(4200, 100, 66) +   // the picker's first song
                         playlistTap(4300, 100, 110) +  // and its second
                         "4400 dump " + shot("picker.png").string() + "\n" +
                         playlistTap(4500, 279, 22) +  // the picker's Done
                         "4600 dump " + shot("added.png").string() + "\n" +
                         "4700 touch down 295 110\n4720 touch move 295 90\n"
                         "4740 touch move 295 70\n4760 touch up 295 70\n" +  // drag up
                         "4800 dump " +
                         shot("moved.png").string() + "\n" + playlistTap(4900, 41, 22) +  // Done
                         "5800 dump " + shot("after.png").string() + "\n" + "6000 terminate\n";

    playlistGameOpenedAt = -1;
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> { return jnew<PlaylistGame>(); });
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = script;
    int32_t ticksAt[3] = {-1, -1, -1};
    run.afterLaunch = [&](platform::Application& app) {
        int i = 0;
        for (int64_t ms : {4050, 4850, 5700}) {
            app.mainQueue().postAfter(ms, [&ticksAt, i] {
                if (auto loop = core::MainThread::getInstance()) {
                    ticksAt[i] = loop->getTicks();
                }
            });
            ++i;
        }
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    game::Game::setFactory(nullptr);
    musicFolderIs.clear();

    ASSERT_EQ(playlistGameOpenedAt.load(), PLAYLIST_OPEN_AT);
    // The loop stood still while the editor was open, and went on after Done.
    EXPECT_EQ(ticksAt[0], ticksAt[1]);
    EXPECT_GT(ticksAt[2], ticksAt[1]);
    EXPECT_LE(ticksAt[0], PLAYLIST_OPEN_AT + 1);

    platform::UserDefaults saved(folder.defaultsFile());
    using platform::MusicLibrary;
    EXPECT_EQ(saved.integers(IPhoneNativeWrapper::PLAYLIST_KEY),
              (std::vector<int64_t>{int64_t(MusicLibrary::persistentIdOf("b.wav")),
                                    int64_t(MusicLibrary::persistentIdOf("a.wav"))}));
    auto calls = run.servicesCalls;
    auto shown = std::find(calls.begin(), calls.end(), "statusBarHidden 0");
    EXPECT_NE(shown, calls.end());
    EXPECT_NE(std::find(shown, calls.end(), "statusBarHidden 1"), calls.end());

    // The dumps: the game, then the editor's bar with its rows, then the game.
    PlaylistShot before = readPlaylistShot(shot("before.png"));
    PlaylistShot open = readPlaylistShot(shot("open.png"));
    PlaylistShot added = readPlaylistShot(shot("added.png"));
    PlaylistShot moved = readPlaylistShot(shot("moved.png"));
    PlaylistShot after = readPlaylistShot(shot("after.png"));
    EXPECT_FALSE(before.barShown());
    EXPECT_TRUE(open.barShown());
    EXPECT_EQ(open.textRightEdge(0, 42, 266), -1) << "an empty list has no rows";
    EXPECT_TRUE(added.barShown());
    EXPECT_TRUE(moved.barShown());
    EXPECT_FALSE(after.barShown());
    // Row text widths: "Go" is short, the other title long; the drag swapped them.
    int shortEdge = added.textRightEdge(0, 42, 266);
    int longEdge = added.textRightEdge(1, 42, 266);
    EXPECT_GT(shortEdge, 44);
    EXPECT_GT(longEdge, shortEdge + 100);
    EXPECT_EQ(moved.textRightEdge(0, 42, 266), longEdge);
    EXPECT_EQ(moved.textRightEdge(1, 42, 266), shortEdge);
}

// The application ends while the editor is open: the list is saved as Done
// would save it, and the suspended loop still ends.
TEST(PlaylistEditor, EndingWithTheEditorOpenKeepsTheEdits) {
    ShellDirs dirs;
    vxtest::MusicFolder folder;
    ASSERT_TRUE(folder.addSong("a.wav", SF_FORMAT_WAV | SF_FORMAT_PCM_16, 0.5, 440, "Go"));
    musicFolderIs = folder.music();
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> { return jnew<PlaylistGame>(); });
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.script = playlistTap(4100, 279, 22) + playlistTap(4200, 100, 66) +
                 playlistTap(4300, 279, 22) + "4500 terminate\n";
    EXPECT_EQ(run.run(scenario, dirs), 0);
    game::Game::setFactory(nullptr);
    musicFolderIs.clear();
    platform::UserDefaults saved(folder.defaultsFile());
    EXPECT_EQ(saved.integers(IPhoneNativeWrapper::PLAYLIST_KEY),
              (std::vector<int64_t>{int64_t(platform::MusicLibrary::persistentIdOf("a.wav"))}));
}

// The landscape window as its renderer last drew it (480 x 320 words,
// 0xAABBGGRR; the window at scale 1).
std::vector<uint32_t> readDesktopPicture() {
    SDL_Window* shown = nullptr;
    for (Uint32 id = 1; id < 64 && shown == nullptr; ++id) {
        shown = SDL_GetWindowFromID(id);
    }
    SDL_Renderer* renderer = shown != nullptr ? SDL_GetRenderer(shown) : nullptr;
    std::vector<uint32_t> picture(size_t(platform::QuarterTurn::WINDOW_WIDTH) *
                                  platform::QuarterTurn::WINDOW_HEIGHT);
    if (renderer == nullptr ||
        SDL_RenderReadPixels(renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, picture.data(),
                             platform::QuarterTurn::WINDOW_WIDTH * 4) != 0) {
        ADD_FAILURE() << "no picture of the window: " << SDL_GetError();
    }
    return picture;
}

// What the window showed of the editor: whether every pixel of the upright
// picture is the editor's pixel that a click there lands on, the bars black;
// and the title's ink in the bar, in window pixels.
struct UprightCheck {
    int mismatches = 0;
    int barPixelsLit = 0;
    int inkLeft = 480, inkRight = -1, inkTop = 320, inkBottom = -1;
};

UprightCheck checkUpright(const std::vector<uint32_t>& picture,
                          const std::vector<uint32_t>& editor) {
    using platform::DesktopBackend;
    using platform::UprightFit;
    UprightCheck check;
    const float barBottom = PlaylistController::BAR_HEIGHT * UprightFit::SCALE_Y;
    const float titleLeft =
        UprightFit::toWindow(
            {PlaylistController::LEFT_BUTTON.x + PlaylistController::LEFT_BUTTON.width, 0})
            .x;
    const float titleRight = UprightFit::toWindow({PlaylistController::RIGHT_BUTTON.x, 0}).x;
    for (int wy = 0; wy < platform::QuarterTurn::WINDOW_HEIGHT; ++wy) {
        for (int wx = 0; wx < platform::QuarterTurn::WINDOW_WIDTH; ++wx) {
            const uint32_t shown = picture[size_t(wy) * 480 + size_t(wx)] & 0xFFFFFFu;
            if (!DesktopBackend::windowPixelTouchesScreen(wx, wy, DesktopBackend::Turn::Upright)) {
                check.barPixelsLit += shown != 0;
                continue;
            }
            platform::Point at =
                DesktopBackend::viewPointForWindowPixel(wx, wy, DesktopBackend::Turn::Upright);
            auto editorAt = [&](int x) {
                return editor[size_t(at.y) * 320 + size_t(x)] & 0xFFFFFFu;
            };
            // A pixel centre exactly between two view pixels may show either.
            const bool between = at.x - std::floor(at.x) < 1e-3f && at.x >= 1;
            check.mismatches +=
                shown != editorAt(int(at.x)) && !(between && shown == editorAt(int(at.x) - 1));
            // Dark ink (the text colour) in the bar between the buttons.
            const float centre = float(wx) + 0.5f;
            const uint32_t brightest =
                std::max({shown & 0xFF, (shown >> 8) & 0xFF, (shown >> 16) & 0xFF});
            if (float(wy) < barBottom && centre > titleLeft && centre < titleRight &&
                brightest < 0x80) {
                check.inkLeft = std::min(check.inkLeft, wx);
                check.inkRight = std::max(check.inkRight, wx);
                check.inkTop = std::min(check.inkTop, wy);
                check.inkBottom = std::max(check.inkBottom, wy);
            }
        }
    }
    return check;
}

// The desktop back end: the same editing with the mouse in the landscape
// window (SDL's dummy video driver; the same runs under xvfb-run). The editor
// is portrait only: the window shows it upright, scaled to the window's height
// between black bars (its title reads left to right along the top), and the
// clicks are aimed at the upright picture; Done closes it, and the game's
// turned picture fills the window again.
TEST(PlaylistEditor, DesktopWindowShowsItUprightAndTheMouseEditsTheList) {
    setenv("SDL_VIDEODRIVER", "dummy", 0);  // xvfb-run may name x11
    ShellDirs dirs;
    vxtest::MusicFolder folder;
    const int wav = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    ASSERT_TRUE(folder.addSong("a.wav", wav, 0.5, 440, "Go"));
    ASSERT_TRUE(folder.addSong("b.wav", wav, 0.5, 660, "A much longer title of a song"));
    musicFolderIs = folder.music();
    game::Game::setFactory([]() -> JavaPtr<core::MainThread> { return jnew<PlaylistGame>(); });

    // Mouse steps in view points: Add, two songs, the picker's Done, a drag
    // of the second row to the first, Done.
    struct MouseStep {
        Uint32 type;
        float x, y;
    };
    const std::vector<MouseStep> steps = {
        {SDL_MOUSEBUTTONDOWN, 279, 22},  {SDL_MOUSEBUTTONUP, 279, 22},
        {SDL_MOUSEBUTTONDOWN, 100, 66},  {SDL_MOUSEBUTTONUP, 100, 66},
        {SDL_MOUSEBUTTONDOWN, 100, 110}, {SDL_MOUSEBUTTONUP, 100, 110},
        {SDL_MOUSEBUTTONDOWN, 279, 22},  {SDL_MOUSEBUTTONUP, 279, 22},
        {SDL_MOUSEBUTTONDOWN, 295, 110}, {SDL_MOUSEMOTION, 295, 80},
        {SDL_MOUSEBUTTONUP, 295, 70},    {SDL_MOUSEBUTTONDOWN, 41, 22},
        {SDL_MOUSEBUTTONUP, 41, 22}};
    int32_t ticksWhileOpen[2] = {-1, -1};
    int32_t ticksAtDone = -1;
    UprightCheck open;
    bool openDrawn = false;
    std::vector<uint32_t> afterPicture;
    float uprightAfter = -1;
    constexpr int MAX_POLLS = 400;  // about 20 s
    int polls = 0;
    std::shared_ptr<std::function<void(size_t)>> stepsKeeper;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.backend = platform::Application::BackendKind::Desktop;
    run.windowScale = 1;  // the picture read back in logical pixels
    run.afterLaunch = [&](platform::Application& app) {
        auto next = std::make_shared<std::function<void(size_t)>>();
        stepsKeeper = next;  // the steps refer to themselves weakly
        std::weak_ptr<std::function<void(size_t)>> weak = next;
        *next = [&app, &steps, &ticksWhileOpen, &ticksAtDone, &open, &openDrawn, &afterPicture,
                 &uprightAfter, &polls, weak](size_t step) {
            auto again = [&app, &polls, weak](size_t at, int64_t ms) {
                if (++polls > MAX_POLLS) {
                    ADD_FAILURE() << "gave up at step " << at;  // e.g. Done never reached
                    app.requestTermination();
                    return;
                }
                app.mainQueue().postAfter(ms, [weak, at] {
                    if (auto self = weak.lock()) {
                        (*self)(at);
                    }
                });
            };
            JavaPtr<core::MainThread> loop = core::MainThread::getInstance();
            auto editor = playlistEditor();
            if (step == 0 &&
                (!editor || editor->superview() == nullptr || editor->opacity() < 1.0f)) {
                again(0, 20);  // wait until the editor has faded in
                return;
            }
            if (step == 0 && !openDrawn) {
                openDrawn = true;  // and the window has drawn it so
                again(0, 4 * platform::DesktopBackend::REFRESH_MS);
                return;
            }
            if (step == 0) {
                std::vector<uint32_t> noFrame(platform::FrameSink::PIXELS);
                std::vector<uint32_t> screen(platform::FrameSink::PIXELS);
                app.composeScreen(noFrame.data(), screen.data(),
                                  platform::View::Layer::PortraitOnly);
                open = checkUpright(readDesktopPicture(), screen);
            }
            if (step == 1 && loop != nullptr) {
                ticksWhileOpen[0] = loop->getTicks();  // the frame that opened it is over
            }
            if (step < steps.size()) {
                SDL_Event event{};
                event.type = steps[step].type;
                platform::Point window =
                    platform::UprightFit::toWindow({steps[step].x, steps[step].y});
                // The window's logical pixels, as the renderer reports them.
                int x = int(window.x);
                int y = int(window.y);
                if (event.type == SDL_MOUSEMOTION) {
                    event.motion.x = x;
                    event.motion.y = y;
                } else {
                    event.button.button = SDL_BUTTON_LEFT;
                    event.button.x = x;
                    event.button.y = y;
                }
                if (step == steps.size() - 2 && loop != nullptr) {
                    ticksWhileOpen[1] = loop->getTicks();
                }
                SDL_PushEvent(&event);
                again(step + 1, 60);
                return;
            }
            // Done: once the editor has faded out and the game went on.
            if (loop != nullptr && loop->getTicks() > ticksWhileOpen[1] + 5 && editor &&
                editor->superview() == nullptr) {
                ticksAtDone = loop->getTicks();
                uprightAfter = platform::DesktopBackend::showingFor(app).upright;
                afterPicture = readDesktopPicture();
                app.requestTermination();
                return;
            }
            again(step, 50);
        };
        app.mainQueue().postAfter(100, [weak] {
            if (auto self = weak.lock()) {
                (*self)(0);
            }
        });
    };
    EXPECT_EQ(run.run(scenario, dirs), 0);
    game::Game::setFactory(nullptr);
    musicFolderIs.clear();
    unsetenv("SDL_VIDEODRIVER");

    // Upright: the editor's pixels where the mouse finds them, black bars,
    // and the title a line of ink across the middle of the bar.
    EXPECT_EQ(open.mismatches, 0);
    EXPECT_EQ(open.barPixelsLit, 0);
    EXPECT_GT(open.inkRight - open.inkLeft, 2 * (open.inkBottom - open.inkTop))
        << "the title's ink is not a line across the window";
    EXPECT_NEAR((open.inkLeft + open.inkRight) / 2, 240, 8);
    // Done closed it: the loop went on, the list was saved, and the window
    // shows the game turned a quarter, filling it (the bars' columns too).
    EXPECT_EQ(ticksWhileOpen[0], ticksWhileOpen[1]) << "the loop ran while the editor was open";
    EXPECT_GT(ticksAtDone, ticksWhileOpen[1]);
    EXPECT_EQ(uprightAfter, 0.0f);
    ASSERT_EQ(afterPicture.size(), size_t(480 * 320));
    int lit = 0;
    for (int y = 0; y < 320; ++y) {
        lit += (afterPicture[size_t(y) * 480 + 20] & 0xFFFFFFu) != 0;
    }
    EXPECT_GT(lit, 300);
    platform::UserDefaults saved(folder.defaultsFile());
    EXPECT_EQ(saved.integers(IPhoneNativeWrapper::PLAYLIST_KEY),
              (std::vector<int64_t>{int64_t(platform::MusicLibrary::persistentIdOf("b.wav")),
                                    int64_t(platform::MusicLibrary::persistentIdOf("a.wav"))}));
}

}  // namespace

// The playlist editor on the real launch path, headless: a test game sets up
// the playlist and opens the editor from its loop; scripted touches press Add,
// pick two songs, drag one above the other and press Done; dump lines show
// the screen before, during and after. The loop stands still while the editor
// is open, the saved list holds the two ids in the edited order, and the
// dumps show the bar and the rows' titles in that order.
#include <gtest/gtest.h>

#include <atomic>

#include <SDL.h>
#include "MusicFolder.h"
#include "ShellHarness.h"
#include "StandInGame.h"
#include "game/Game.h"
#include "nativewrappers/iphone/PlaylistController.h"

#include "platform/MusicLibrary.h"
#include "platform/QuarterTurn.h"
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

// The desktop back end: the same editing with the mouse, in the landscape
// window (SDL's dummy video driver; the same runs under xvfb-run).
TEST(PlaylistEditor, TheMouseEditsTheListInTheDesktopWindow) {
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
    std::shared_ptr<std::function<void(size_t)>> stepsKeeper;
    Scenario scenario;
    ShellRun run;
    run.ownMIDlet = true;
    run.backend = platform::Application::BackendKind::Desktop;
    run.afterLaunch = [&](platform::Application& app) {
        auto next = std::make_shared<std::function<void(size_t)>>();
        stepsKeeper = next;  // the steps refer to themselves weakly
        std::weak_ptr<std::function<void(size_t)>> weak = next;
        *next = [&app, &steps, &ticksWhileOpen, &ticksAtDone, weak](size_t step) {
            auto again = [&app, weak](size_t at, int64_t ms) {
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
            if (step == 1 && loop != nullptr) {
                ticksWhileOpen[0] = loop->getTicks();  // the frame that opened it is over
            }
            if (step < steps.size()) {
                SDL_Event event{};
                event.type = steps[step].type;
                platform::Point window =
                    platform::QuarterTurn::toWindow({steps[step].x, steps[step].y});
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
            if (loop != nullptr && loop->getTicks() > ticksWhileOpen[1] + 5) {
                ticksAtDone = loop->getTicks();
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

    EXPECT_EQ(ticksWhileOpen[0], ticksWhileOpen[1]) << "the loop ran while the editor was open";
    EXPECT_GT(ticksAtDone, ticksWhileOpen[1]);
    platform::UserDefaults saved(folder.defaultsFile());
    EXPECT_EQ(saved.integers(IPhoneNativeWrapper::PLAYLIST_KEY),
              (std::vector<int64_t>{int64_t(platform::MusicLibrary::persistentIdOf("b.wav")),
                                    int64_t(platform::MusicLibrary::persistentIdOf("a.wav"))}));
}

}  // namespace

// The trick book and the bike selection through the whole shell with the
// game's own bundle: a test start opens menu 25, or starts mission 0 (whose
// bike and rider the player chooses) into menu 8, once the main menu shows.
// Scripted touches swipe the bike row and the frames dumped on the way are
// probed: the arrows on the bike row, the showcase changing with the bike,
// the same pictures in two runs, and the options store holding the new bike
// after terminate. To look at the pictures, name a folder in
// VX_BOOK_RUN_FRAMES.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "PngReader.h"
#include "ShellHarness.h"
#include "core/ActionHandler.h"
#include "core/RM.h"
#include "game/Game.h"
#include "game3d/Game3d.h"
#include "javax/microedition/rms/RecordStore.h"

namespace {

using namespace shelltest;
using game3d::Game3d;

enum class BookStart { TrickBook, Selection };

std::atomic<BookStart> bookStart{BookStart::TrickBook};
std::atomic<bool> bookOpened{false};  // the test start opened the screen
std::atomic<int32_t> bookEntry{-1};
std::atomic<int32_t> bookBike{-1};
std::string bookOptionsStore;

// The game with a test start: once the main menu shows it opens the screen.
class BookRunGame : public Game3d {
  public:
    VX_CLASS(BookRunGame, Game3d, "vaultrix.test.BookRunGame")
    BookRunGame* VELMinvokeconstructor() {
        Game3d::VELMinvokeconstructor();
        return this;
    }
    void tick() override {
        Game3d::tick();
        if (!opened && state == STATE_MENUS && getCurrentMenu() == MENU_MAIN) {
            opened = true;
            bookOpened = true;
            if (core::RM::getStoreNames() != nullptr) {
                bookOptionsStore = (*core::RM::getStoreNames())[0]->val();
            }
            if (bookStart == BookStart::TrickBook) {
                executeAction(createAction(17, MENU_TRICK_BOOK_TILED));  // push
            } else {
                executeAction(createAction(25, 0));  // mission 0: choose bike and rider
            }
        }
        bookEntry = trickBookEntry;
        bookBike = selectedBike;
    }
    bool opened = false;
};

JavaPtr<core::MainThread> makeBookRunGame() {
    return JavaPtr<core::MainThread>(jnew<BookRunGame>());
}

struct BookFrame {
    int width = 0;
    int height = 0;
    std::vector<int32_t> argb;
    // Scene (x, y) of the 480 x 320 landscape screen: frame (319 - y, x).
    uint32_t at(int32_t x, int32_t y) const {
        return static_cast<uint32_t>(argb[static_cast<size_t>(x * width + (319 - y))]);
    }
};

BookFrame readBookFrame(const std::filesystem::path& path) {
    BookFrame f;
    EXPECT_TRUE(vxtest::readPng(path.string(), f.width, f.height, f.argb)) << path;
    EXPECT_EQ(f.width, 320);
    EXPECT_EQ(f.height, 480);
    return f;
}

int brightness(uint32_t argb) {
    return static_cast<int>((argb >> 16 & 0xFF) + (argb >> 8 & 0xFF) + (argb & 0xFF));
}

// The arrows' 40 x 40 chevron (the bundle's images 113 and 214).
bool chevronCovers(int32_t x, int32_t y, bool pointingLeft) {
    const int32_t u = pointingLeft ? x : 39 - x;
    const int32_t d = (y * 2 - 39 < 0 ? 39 - y * 2 : y * 2 - 39) / 2;
    return u >= 4 && u <= 34 && u - 14 <= d * 3 / 2 && d * 3 / 2 <= u - 4 && d <= 17;
}

// How much brighter the chevron's pixels are than the rest of its box
// centred at (cx, cy): clearly above 0 where the arrow is drawn.
int chevronContrast(const BookFrame& f, int32_t cx, int32_t cy, bool pointingLeft) {
    int64_t in = 0, out = 0, nIn = 0, nOut = 0;
    for (int32_t y = 0; y < 40; ++y) {
        for (int32_t x = 0; x < 40; ++x) {
            const int b = brightness(f.at(cx - 20 + x, cy - 20 + y));
            if (chevronCovers(x, y, pointingLeft)) {
                in += b;
                ++nIn;
            } else {
                out += b;
                ++nOut;
            }
        }
    }
    return static_cast<int>(in / nIn - out / nOut);
}

// Pixels of the screen's middle third that differ between two frames.
int middleDifference(const BookFrame& a, const BookFrame& b) {
    int n = 0;
    for (int32_t y = 107; y < 213; ++y) {
        for (int32_t x = 160; x < 320; ++x) {
            n += a.at(x, y) != b.at(x, y) ? 1 : 0;
        }
    }
    return n;
}

std::string fileBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

class BookRunFixture : public ::testing::Test {
  protected:
    void TearDown() override { game::Game::setFactory(nullptr); }

    // One run from a fresh documents folder; the dumps go into frames.
    void runOnce(const ShellDirs& dirs, BookStart start, const std::string& script) {
        core::RM::dropAll();
        dirs.copyPacksFrom(VX_BUNDLE_DIR);
        bookStart = start;
        bookOpened = false;
        game::Game::setFactory(&makeBookRunGame);
        Scenario scenario;
        ShellRun run;
        run.ownMIDlet = true;
        run.script = script;
        EXPECT_EQ(run.run(scenario, dirs), 0);
        game::Game::setFactory(nullptr);
        ASSERT_TRUE(bookOpened.load()) << "the main menu showed";
    }
    // The dumps' bytes, kept past the run's folder.
    static std::vector<std::string> bytesOf(const std::vector<std::filesystem::path>& files) {
        std::vector<std::string> out;
        for (const auto& f : files) {
            out.push_back(fileBytes(f));
            EXPECT_FALSE(out.back().empty()) << f;
        }
        return out;
    }
    // Copies the dumps where VX_BOOK_RUN_FRAMES names, to look at them.
    static void keep(const std::vector<std::filesystem::path>& files) {
        const char* where = std::getenv("VX_BOOK_RUN_FRAMES");
        if (where == nullptr) {
            return;
        }
        std::filesystem::create_directories(where);
        for (const auto& f : files) {
            std::filesystem::copy_file(f, std::filesystem::path(where) / f.filename(),
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
};

using TrickBookOnScreen = BookRunFixture;
using SelectionOnScreen = BookRunFixture;

TEST_F(TrickBookOnScreen, TheChosenTrickPlaysBehindTheListTheSameInTwoRuns) {
    std::vector<std::filesystem::path> dumps[2];
    std::vector<std::string> pictures[2];
    for (int runIndex = 0; runIndex < 2; ++runIndex) {
        ShellDirs dirs;
        const auto frames = dirs.documents() / "frames";
        std::filesystem::create_directories(frames);
        dumps[runIndex] = {frames / "trick-book-1.png", frames / "trick-book-2.png"};
        // A drag up the list moves the next trick to the centre, where it
        // becomes the demo's trick.
        const std::string script = "15000 dump " + dumps[runIndex][0].string() +
                                   "\n"
                                   "15500 touch down 100 240\n"  // game (240, 220)
                                   "15550 touch move 140 240\n"
                                   "15600 touch move 180 240\n"
                                   "15650 touch move 220 240\n"
                                   "15700 touch up 220 240\n"  // game (240, 100)
                                   "19000 dump " +
                                   dumps[runIndex][1].string() +
                                   "\n"
                                   "19100 terminate\n";
        runOnce(dirs, BookStart::TrickBook, script);
        const BookFrame before = readBookFrame(dumps[runIndex][0]);
        const BookFrame after = readBookFrame(dumps[runIndex][1]);
        EXPECT_GT(middleDifference(before, after), 500) << "the rider moves";
        // The default tricks are 0, 2, 3, 8 and 9: the fling carries the
        // list two rows on, and the centred row's trick plays.
        EXPECT_EQ(bookEntry.load(), 3);
        pictures[runIndex] = bytesOf(dumps[runIndex]);
        if (runIndex == 0) {
            keep(dumps[0]);
        }
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << "two runs dump the same pictures";
}

TEST_F(SelectionOnScreen, ASwipeOnTheBikeRowShowsTheNextBikeAndStoresIt) {
    std::vector<std::filesystem::path> dumps[2];
    std::vector<std::string> pictures[2];
    for (int runIndex = 0; runIndex < 2; ++runIndex) {
        ShellDirs dirs;
        const auto frames = dirs.documents() / "frames";
        std::filesystem::create_directories(frames);
        dumps[runIndex] = {frames / "selection-before.png", frames / "selection-after.png"};
        // Game (360, 260) to (120, 260): a swipe to the left on the bike row.
        const std::string script = "15000 dump " + dumps[runIndex][0].string() +
                                   "\n"
                                   "15500 touch down 60 360\n"
                                   "15550 touch move 60 300\n"
                                   "15600 touch move 60 240\n"
                                   "15650 touch move 60 180\n"
                                   "15700 touch up 60 120\n"
                                   "18000 dump " +
                                   dumps[runIndex][1].string() +
                                   "\n"
                                   "18100 terminate\n";
        runOnce(dirs, BookStart::Selection, script);
        EXPECT_EQ(bookBike.load(), 1);
        const BookFrame before = readBookFrame(dumps[runIndex][0]);
        const BookFrame after = readBookFrame(dumps[runIndex][1]);
        // The bike row at bottom - height / 4: arrow 113 at the left quarter
        // while bike 2 follows, 214 at the right quarter once it shows.
        constexpr int32_t rowY = 320 - 320 / 4;
        EXPECT_GT(chevronContrast(before, 120, rowY, true), 12);
        EXPECT_LT(chevronContrast(before, 360, rowY, false), 6);
        EXPECT_LT(chevronContrast(after, 120, rowY, true), 6);
        EXPECT_GT(chevronContrast(after, 360, rowY, false), 12);
        EXPECT_GT(middleDifference(before, after), 500) << "the showcase shows the other bike";

        // After terminate the options store holds bike 2.
        ASSERT_FALSE(bookOptionsStore.empty());
        setAppPaths(dirs.bundle().c_str(), dirs.documents().c_str());
        javax::microedition::rms::RecordStore::forgetAllStores();
        core::RM::forgetRMS();
        JavaPtr<core::RM::Names> names(new core::RM::Names(1));
        (*names)[0] = JavaPtr<java::lang::String>(new java::lang::String(bookOptionsStore.c_str()));
        core::RM::initRMS(names);
        core::RM::Ints options = core::RM::getRMSInts(0);
        ASSERT_NE(options, nullptr);
        ASSERT_GE(options->length, 2);
        EXPECT_EQ((*options)[Game3d::OPTION_BIKE], 2);
        core::RM::forgetRMS();
        javax::microedition::rms::RecordStore::forgetAllStores();
        pictures[runIndex] = bytesOf(dumps[runIndex]);
        if (runIndex == 0) {
            keep(dumps[0]);
        }
    }
    EXPECT_TRUE(pictures[0] == pictures[1]) << "two runs dump the same pictures";
}

}  // namespace

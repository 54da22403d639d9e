// The headless script: every event form parses to its event; bad lines are
// refused with their line number and reason.
#include <gtest/gtest.h>

#include "TempDir.h"
#include "platform/HeadlessScript.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>

using platform::HeadlessScript;
using Kind = HeadlessScript::Kind;

TEST(HeadlessScript, ParsesEveryEventForm) {
    const char* text =
        "# a comment line\n"
        "\n"
        "200 touch down 100 100   # trailing comment\n"
        "230\ttouch move 120.5 100\n"
        "260 touch up 120 100\r\n"
        "270 touch cancel 0 479\n"
        "300 tilt 0.2 -0.1 -0.97\n"
        "900 resign\n"
        "1200 active\n"
        "1500 dump shot.png\n"
        "1600 audio-interrupt begin\n"
        "1700 audio-interrupt end\n"
        "1800 terminate\n"
        "1800 key down left\n"
        "1900 key up right";
    std::string error;
    auto script = HeadlessScript::parse(text, error);
    ASSERT_TRUE(script) << error;
    // Coordinates an event does not carry are expected to be 0: a touch leaves z at 0, and resign
    // leaves all three.
    struct Expected {
        int64_t time;
        Kind kind;
        double x, y, z;
        int line;
    };
    // Two events share time 1800 and must stay in script order: equal times are accepted, and only
    // a time that goes back is refused.
    const Expected expected[] = {
        {200, Kind::TouchDown, 100, 100, 0, 3},
        {230, Kind::TouchMove, 120.5, 100, 0, 4},
        {260, Kind::TouchUp, 120, 100, 0, 5},
        {270, Kind::TouchCancel, 0, 479, 0, 6},
        {300, Kind::Tilt, 0.2, -0.1, -0.97, 7},
        {900, Kind::Resign, 0, 0, 0, 8},
        {1200, Kind::Active, 0, 0, 0, 9},
        {1500, Kind::Dump, 0, 0, 0, 10},
        {1600, Kind::AudioInterruptBegin, 0, 0, 0, 11},
        {1700, Kind::AudioInterruptEnd, 0, 0, 0, 12},
        {1800, Kind::Terminate, 0, 0, 0, 13},
        {1800, Kind::KeyDown, 0, 0, 0, 14},
        {1900, Kind::KeyUp, 0, 0, 0, 15},
    };
    // An assertion rather than an expectation, since the loop and the checks after it index into
    // events().
    ASSERT_EQ(script->events().size(), std::size(expected));
    for (size_t i = 0; i < std::size(expected); ++i) {
        const auto& event = script->events()[i];
        SCOPED_TRACE("event " + std::to_string(i));
        EXPECT_EQ(event.timeMs, expected[i].time);
        EXPECT_EQ(event.kind, expected[i].kind);
        EXPECT_DOUBLE_EQ(event.x, expected[i].x);
        EXPECT_DOUBLE_EQ(event.y, expected[i].y);
        EXPECT_DOUBLE_EQ(event.z, expected[i].z);
        EXPECT_EQ(event.line, expected[i].line);
    }
    EXPECT_EQ(script->events()[7].file, "shot.png");
    EXPECT_EQ(script->events()[11].arrow, HeadlessScript::Arrow::Left);
    EXPECT_EQ(script->events()[12].arrow, HeadlessScript::Arrow::Right);
}

TEST(HeadlessScript, RefusesBadLinesWithLineNumberAndReason) {
    struct Case {
        const char* text;
        const char* error;
    };
    // Several cases sit on a limit: x 320 and y 480 are refused, while the parsing test accepts y
    // 479. The twenty-digit time does not fit in 64 bits, and "nan" must be refused although
    // strtod would accept it. In cases of two lines the first is valid, which shows that the
    // number reported is that of the offending line.
    const Case cases[] = {
        {"100 jump", "line 1: unknown event 'jump'"},
        {"# ok\nabc resign", "line 2: time 'abc' is not a whole number of milliseconds"},
        {"-5 resign", "line 1: time '-5' is not a whole number of milliseconds"},
        {"10.5 resign", "line 1: time '10.5' is not a whole number of milliseconds"},
        {"99999999999999999999 resign",
         "line 1: time '99999999999999999999' is not a whole number"},
        {"100", "line 1: an event must follow the time"},
        {"100 touch", "line 1: touch must be followed by down, move, up or cancel"},
        {"100 touch press 1 1", "line 1: touch must be followed by down, move, up or cancel"},
        {"100 audio-interrupt", "line 1: audio-interrupt must be followed by begin or end"},
        {"100 audio-interrupt begin 2", "line 1: audio-interrupt takes no arguments"},
        {"100 touch down 1", "line 1: touch takes 2 numbers"},
        {"100 touch down 1 2 3", "line 1: touch takes 2 numbers"},
        {"100 touch down x 2", "line 1: 'x' is not a number"},
        {"100 touch down 320 5", "line 1: touch point lies outside the 320 x 480 view"},
        {"100 touch up 5 480", "line 1: touch point lies outside the 320 x 480 view"},
        {"100 touch move -1 5", "line 1: touch point lies outside the 320 x 480 view"},
        {"100 tilt 0.1 0.2", "line 1: tilt takes 3 numbers"},
        {"100 tilt nan 0 0", "line 1: 'nan' is not a number"},
        {"100 tilt 9 0 0", "line 1: tilt values must lie within +-8 g"},
        {"100 resign now", "line 1: resign takes no arguments"},
        {"100 dump", "line 1: dump takes one file name"},
        {"100 key left", "line 1: key must be followed by down or up"},
        {"100 key down", "line 1: a key event names one arrow: left, right, up or down"},
        {"100 key up escape", "line 1: a key event names one arrow: left, right, up or down"},
        {"100 key down left right", "line 1: a key event names one arrow: left, right, up or down"},
        {"500 resign\n400 active", "line 2: time 400 goes back before 500"},
    };
    for (const Case& c : cases) {
        // A fresh string for each case, so that a message left by the previous one cannot satisfy
        // the check.
        std::string error;
        EXPECT_FALSE(HeadlessScript::parse(c.text, error)) << c.text;
        // rfind with position 0 can match only at the start, so this is a prefix test. The
        // overflow case relies on it: its expected text stops at "whole number", before the rest
        // of the message.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << "script: " << c.text << "\nerror: " << error;
    }
}

// A script without events is valid and yields an empty object, whereas a file that cannot be read
// yields none and sets the error.
TEST(HeadlessScript, EmptyScriptAndMissingFile) {
    std::string error;
    auto empty = HeadlessScript::parse("# nothing\n\n   \n", error);
    ASSERT_TRUE(empty);
    EXPECT_TRUE(empty->empty());

    platform_test::TempDir dir;
    EXPECT_FALSE(HeadlessScript::load(dir.file("missing.txt"), error));
    EXPECT_NE(error.find("missing.txt: cannot be read"), std::string::npos) << error;

    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before load opens it.
    std::ofstream(dir.file("bad.txt")) << "100 resign\n200 fly\n";
    EXPECT_FALSE(HeadlessScript::load(dir.file("bad.txt"), error));
    // Load puts the file's path in front of the message from parsing. The check uses find because
    // the temporary folder's path comes first.
    EXPECT_NE(error.find("bad.txt: line 2: unknown event 'fly'"), std::string::npos) << error;
}

// A message quotes what it refuses readably: bytes that are not printable
// ASCII escaped (a NUL no longer cuts it), a long word cut; an editor's
// byte-order mark before the first line is not part of it.
TEST(HeadlessScript, MessagesEscapeBinaryBytesAndCutLongWords) {
    using namespace std::string_literals;
    // The text is a std::string, not a char pointer as in the table of bad lines, because one case
    // holds a NUL that would end a C string early.
    struct Case {
        std::string text;
        std::string error;
    };
    const Case cases[] = {
        {"100 j\0mp\x1b[2J\n"s, "line 1: unknown event 'j\\x00mp\\x1b[2J'"},
        {"100 caf\xc3\xa9 1 2\n"s, "line 1: unknown event 'caf\\xc3\\xa9'"},
        {"100 a\\b\n"s, "line 1: unknown event 'a\\x5cb'"},
        {"100 " + std::string(10'000'000, 'x') + "\n",
         "line 1: unknown event '" + std::string(40, 'x') + "...'"},
        {"\xEF\xBB\xBF"
         "100 resign\n\xEF\xBB\xBF"
         "200 active\n"s,
         "line 2: time '\\xef\\xbb\\xbf200' is not a whole number of milliseconds"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(HeadlessScript::parse(c.text, error));
        // Compares the whole message, so that the closing quote and anything after the cut are
        // checked as well.
        EXPECT_EQ(error, c.error);
    }
    std::string error;
    auto marked = HeadlessScript::parse("\xEF\xBB\xBF# a comment\n100 resign\n", error);
    ASSERT_TRUE(marked) << error;
    EXPECT_EQ(marked->events().size(), 1u);
}

// Opening a FIFO for reading normally blocks until a writer comes, and none does here, so a load
// that simply opened the path would hang the test. The kind of file has to be settled first.
TEST(HeadlessScript, FolderOrFifoIsRefusedWithoutReading) {
    platform_test::TempDir dir;
    std::filesystem::create_directories(dir.path() / "folder");
    ASSERT_EQ(mkfifo(dir.file("fifo").c_str(), 0600), 0);
    for (const char* name : {"folder", "fifo"}) {
        std::string error;
        EXPECT_FALSE(HeadlessScript::load(dir.file(name), error));
        EXPECT_EQ(error, dir.file(name) + ": is not a regular file");
    }
}

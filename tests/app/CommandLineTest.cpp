// The flags of vaultrix: what each sets, and every refusal with its reason.
#include <gtest/gtest.h>

#include <vector>

#include "nativewrappers/iphone/CommandLine.h"

namespace {

std::optional<CommandLine> parse(std::vector<const char*> args, std::string& error) {
    // The program name takes slot 0, as in a real argv, so the flags under test start at index 1.
    // args is a copy, so the caller's list stays as it was.
    args.insert(args.begin(), "vaultrix");
    return CommandLine::parse(int(args.size()), args.data(), error);
}

TEST(CommandLine, ReadsEveryFlag) {
    std::string error;
    auto line = parse({"--headless", "--script", "s.txt", "--frames", "25", "--dump", "out",
                       "--bundle", "b", "--documents", "d", "--realtime", "--music", "m"},
                      error);
    // ASSERT rather than EXPECT: going on would dereference an empty optional.
    ASSERT_TRUE(line) << error;
    EXPECT_TRUE(line->headless);
    EXPECT_TRUE(line->realtime);
    EXPECT_EQ(line->script, "s.txt");
    EXPECT_EQ(line->frames, 25);
    EXPECT_EQ(line->dump, "out");
    EXPECT_EQ(line->bundle, "b");
    EXPECT_EQ(line->documents, "d");
    EXPECT_EQ(line->music, "m");

    // No flags at all is a valid line. Its frame count of 0 means none was given, since --frames
    // itself takes only 1 and up.
    line = parse({}, error);
    ASSERT_TRUE(line);
    EXPECT_FALSE(line->headless);
    EXPECT_EQ(line->frames, 0);
    line = parse({"--help"}, error);
    ASSERT_TRUE(line);
    EXPECT_TRUE(line->help);
}

TEST(CommandLine, RefusesWithReason) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    // The value cases include --headless so that the bad value is the only fault; the last three
    // leave it out to get that refusal instead. An empty value counts as a missing one.
    const Case cases[] = {
        {{"--fast"}, "unknown option \"--fast\" (see --help)"},
        {{"--headless", "--script"}, "--script needs a value"},
        {{"--headless", "--dump", ""}, "--dump needs a value"},
        {{"--headless", "--frames", "0"},
         "--frames needs a whole number from 1 to 1000000000, not \"0\""},
        {{"--headless", "--frames", "12x"},
         "--frames needs a whole number from 1 to 1000000000, not \"12x\""},
        {{"--headless", "--frames", "-3"},
         "--frames needs a whole number from 1 to 1000000000, not \"-3\""},
        {{"--script", "s.txt"}, "--script needs --headless"},
        {{"--frames", "3"}, "--frames needs --headless"},
        {{"--realtime"}, "--realtime needs --headless"},
    };
    for (const Case& c : cases) {
        // Fresh for each case, so a message left by the one before cannot satisfy the comparison.
        std::string error;
        EXPECT_FALSE(parse(c.args, error)) << c.error;
        EXPECT_EQ(error, c.error);
    }
}

}  // namespace

// User defaults: values survive a reload, awkward characters round-trip, a
// corrupt file is ignored without a crash and replaced by the next change.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

using platform::UserDefaults;

TEST(UserDefaults, ValuesSurviveAReload) {
    platform_test::TempDir dir;
    std::string path = dir.file("vaultrix/defaults");  // the folder is made on write
    {
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.string("name"));
        EXPECT_TRUE(defaults.setString("name", "tab\there\nnew line 100% \r"));
        EXPECT_TRUE(defaults.setIntegers("playlist_items", {1, -2, INT64_MAX, INT64_MIN}));
        EXPECT_TRUE(defaults.setIntegers("empty", {}));
        EXPECT_TRUE(defaults.setString("key\twith tab", "x"));
        EXPECT_TRUE(defaults.setString("gone", "y"));
        EXPECT_TRUE(defaults.remove("gone"));
    }
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    UserDefaults reloaded(path);
    EXPECT_EQ(reloaded.string("name"), "tab\there\nnew line 100% \r");
    EXPECT_EQ(reloaded.integers("playlist_items"),
              (std::vector<int64_t>{1, -2, INT64_MAX, INT64_MIN}));
    EXPECT_EQ(reloaded.integers("empty"), std::vector<int64_t>{});
    EXPECT_EQ(reloaded.string("key\twith tab"), "x");
    EXPECT_FALSE(reloaded.string("gone"));
    EXPECT_FALSE(reloaded.integers("name"));  // a string is no list
}

TEST(UserDefaults, CorruptFilesAreIgnoredWithTheirLine) {
    struct Case {
        const char* text;
        const char* error;
    };
    const Case cases[] = {
        {"", "line 1: empty file"},
        {"something else\n", "line 1: not a defaults file"},
        {"vaultrix-defaults 1\nkey only\n", "line 2: expected KEY TAB TYPE TAB VALUE"},
        {"vaultrix-defaults 1\nk\tx\tv\n", "line 2: unknown type"},
        {"vaultrix-defaults 1\nk\ti\t1,,2\n", "line 2: bad integer list"},
        {"vaultrix-defaults 1\nk\ti\t99999999999999999999\n", "line 2: bad integer list"},
        {"vaultrix-defaults 1\nk\ts\t%2\n", "line 2: bad escape in value"},
        {"vaultrix-defaults 1\n\ts\tv\n", "line 2: bad key"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_FALSE(UserDefaults::parse(c.text, error)) << c.text;
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }

    platform_test::TempDir dir;
    std::string path = dir.file("defaults");
    std::ofstream(path) << "vaultrix-defaults 1\nk\ti\tnot numbers\n";
    std::vector<std::string> logged;
    platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
    UserDefaults defaults(path);
    platform::Log::setSink(nullptr);
    EXPECT_FALSE(defaults.integers("k"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("line 2: bad integer list"), std::string::npos) << logged[0];
    EXPECT_TRUE(defaults.setString("fresh", "1"));
    EXPECT_EQ(UserDefaults(path).string("fresh"), "1");
}

TEST(UserDefaults, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(UserDefaults::defaultPath(), "/tmp/xdg-test/vaultrix/defaults");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(UserDefaults::defaultPath(),
              std::string(std::getenv("HOME")) + "/.config/vaultrix/defaults");
    if (saved) {
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

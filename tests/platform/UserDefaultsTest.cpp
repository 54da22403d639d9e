// User defaults: values survive a reload, awkward characters round-trip, a
// corrupt file is ignored without a crash and replaced by the next change, a
// settings file behind links is saved through them.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "OtherAccount.h"
#include "TempDir.h"
#include "platform/Log.h"
#include "platform/UserDefaults.h"

using platform::UserDefaults;

// Runs UserDefaults against real files in temporary folders and checks three things: what the
// object answers, what reached the disk and what was logged. A typical test makes a file or link,
// builds an object on its path, which loads it, changes a value, then opens the path again to see
// what was saved. The log sink is shared by the whole process, so a test that captures lines sets
// the sink before the load and clears it before its vector goes away. Work as a second account
// happens in a forked child that reports through a pipe.
TEST(UserDefaults, ValuesSurviveAReload) {
    platform_test::TempDir dir;
    std::string path = dir.file("vaultrix/defaults");  // the folder is made on write
    {
        // The block ends this object before the reload, so the values checked afterwards can only
        // have come from the file.
        UserDefaults defaults(path);
        EXPECT_FALSE(defaults.string("name"));
        // Tab and newline separate fields and lines in the file and % starts an escape, so this
        // value would break its own entry if written raw.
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
    // A stored empty list comes back as an optional holding an empty vector, while a missing key
    // such as "gone" gives no value at all.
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
        // rfind with position 0 can match only at the start, so this is a prefix test: the message
        // may carry more detail after the expected words.
        EXPECT_EQ(error.rfind(c.error, 0), 0u) << c.text << " -> " << error;
    }

    platform_test::TempDir dir;
    std::string path = dir.file("defaults");
    // The unnamed stream closes at the end of this statement, so the whole text is on disk before
    // the load.
    std::ofstream(path) << "vaultrix-defaults 1\nk\ti\tnot numbers\n";
    std::vector<std::string> logged;
    platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
    // Loading happens in the constructor, which is why the sink can be cleared on the next line
    // and the complaint is already in the vector.
    UserDefaults defaults(path);
    platform::Log::setSink(nullptr);
    EXPECT_FALSE(defaults.integers("k"));
    ASSERT_EQ(logged.size(), 1u);
    EXPECT_NE(logged[0].find("line 2: bad integer list"), std::string::npos) << logged[0];
    EXPECT_TRUE(defaults.setString("fresh", "1"));
    // A second object parses the file afresh, so this passes only if the change replaced the
    // corrupt text with a valid file.
    EXPECT_EQ(UserDefaults(path).string("fresh"), "1");
}

TEST(UserDefaults, DefaultPathFollowsXdgConfigHome) {
    const char* saved = std::getenv("XDG_CONFIG_HOME");
    // Copied because a later setenv may invalidate the pointer getenv returned; after this, saved
    // serves only as a flag for whether the variable was set.
    std::string keep = saved ? saved : "";
    setenv("XDG_CONFIG_HOME", "/tmp/xdg-test", 1);
    EXPECT_EQ(UserDefaults::defaultPath(), "/tmp/xdg-test/vaultrix/defaults");
    setenv("XDG_CONFIG_HOME", "relative", 1);  // not absolute: ignored, as the XDG rules say
    // Makes sure HOME is set, since the expected path below builds a std::string from getenv,
    // which must not be null.
    setenv("HOME", std::getenv("HOME") ? std::getenv("HOME") : "/root", 1);
    EXPECT_EQ(UserDefaults::defaultPath(),
              std::string(std::getenv("HOME")) + "/.config/vaultrix/defaults");
    // Unset and empty are different states of the environment, so a variable that was absent is
    // removed again, not set to "".
    if (saved) {
        setenv("XDG_CONFIG_HOME", keep.c_str(), 1);
    } else {
        unsetenv("XDG_CONFIG_HOME");
    }
}

// A settings file kept in a dotfiles folder, reached through a chain of links
// as stow-like tools make them: read and saved through the links, which stay
// links; the file keeps its own permission bits, and no temporary is left
// beside it or beside the links.
TEST(UserDefaults, ALinkedDefaultsFileIsSavedThroughItsLink) {
    platform_test::TempDir dir;
    std::filesystem::create_directories(dir.file("dotfiles/vaultrix"));
    std::filesystem::create_directories(dir.file("config/vaultrix"));
    const std::string kept = dir.file("dotfiles/vaultrix/defaults");
    std::ofstream(kept) << "vaultrix-defaults 1\nname\ts\tkept\n";
    // The group write bit is one that a new file usually lacks under the common umask 022, so a
    // save that replaced the file without carrying its mode over would show up below.
    std::filesystem::permissions(kept, std::filesystem::perms(0664));  // a group's to share
    // A relative target resolves from the folder holding the link: config/vaultrix/defaults leads
    // to config/middle, and that leads to dotfiles/vaultrix/defaults.
    std::filesystem::create_symlink("../dotfiles/vaultrix/defaults", dir.file("config/middle"));
    const std::string path = dir.file("config/vaultrix/defaults");
    std::filesystem::create_symlink("../middle", path);

    std::vector<std::string> logged;
    platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
    {
        UserDefaults defaults(path);
        EXPECT_EQ(defaults.string("name"), "kept");
        EXPECT_TRUE(defaults.setIntegers("playlist_items", {3, 1, 2}));
        EXPECT_FALSE(defaults.linkRefused());
    }
    platform::Log::setSink(nullptr);
    EXPECT_EQ(logged, std::vector<std::string>{});
    EXPECT_TRUE(std::filesystem::is_symlink(path));
    EXPECT_TRUE(std::filesystem::is_symlink(dir.file("config/middle")));
    EXPECT_EQ(std::filesystem::read_symlink(path), "../middle");
    // symlink_status does not follow links, so this proves that the kept file is itself still a
    // regular file.
    ASSERT_TRUE(std::filesystem::is_regular_file(std::filesystem::symlink_status(kept)));
    EXPECT_EQ(std::filesystem::status(kept).permissions(), std::filesystem::perms(0664));
    EXPECT_EQ(UserDefaults(kept).integers("playlist_items"), (std::vector<int64_t>{3, 1, 2}));
    EXPECT_EQ(UserDefaults(kept).string("name"), "kept");
    // Looks in the folder of the file and in those of both links, as a temporary could have been
    // made beside any of the three.
    for (const char* folder : {"dotfiles/vaultrix", "config/vaultrix", "config"}) {
        for (const auto& entry : std::filesystem::directory_iterator(dir.file(folder))) {
            EXPECT_EQ(entry.path().filename().string().find(".vaultrix-"), std::string::npos)
                << "a temporary left behind: " << entry.path();
        }
    }
}

// A settings link that leads to no regular file (a directory, a FIFO,
// nothing) is named once however many saves follow, and left as it is.
TEST(UserDefaults, ADefaultsLinkToAnythingElseIsNamedOnceAndLeftAlone) {
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        std::string line;  // after "defaults LINK: a link to TARGET"
    };
    // Opening a FIFO to read normally blocks until a writer arrives, so a load that did so without
    // checking the type would hang here.
    const std::vector<Case> cases = {
        {"a directory", [](const std::string& at) { std::filesystem::create_directory(at); },
         ", which is not a regular file"},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         ", which is not a regular file"},
        {"nothing", [](const std::string&) {}, ", which leads nowhere (No such file or directory)"},
    };
    for (const Case& c : cases) {
        platform_test::TempDir dir;
        const std::string target = dir.file("elsewhere");
        c.make(target);
        const std::string path = dir.file("defaults");
        std::filesystem::create_symlink(target, path);
        std::vector<std::string> logged;
        platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
        {
            UserDefaults defaults(path);
            // A setter returns false when the value did not reach the disk, yet the value stays in
            // memory, as the string check below shows.
            EXPECT_FALSE(defaults.setString("a", "1")) << c.what;
            EXPECT_TRUE(defaults.linkRefused()) << c.what;
            EXPECT_FALSE(defaults.setIntegers("b", {2})) << c.what;
            EXPECT_EQ(defaults.string("a"), "1") << "kept for the run: " << c.what;
        }
        platform::Log::setSink(nullptr);
        // One line has to cover the load and both failed saves; a second warning would make the
        // vectors differ.
        EXPECT_EQ(logged,
                  std::vector<std::string>{"defaults " + path + ": a link to " + target + c.line +
                                           "; left alone: settings are kept for this run "
                                           "only"})
            << c.what;
        EXPECT_TRUE(std::filesystem::is_symlink(path)) << c.what;
        EXPECT_EQ(std::filesystem::read_symlink(path), target) << c.what;
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
            names.push_back(entry.path().filename().string());
        }
        // Directory iteration has no set order. Comparing the full sorted listing also catches a
        // stray file under any name.
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (c.what == std::string("nothing")
                              ? std::vector<std::string>{"defaults"}
                              : std::vector<std::string>{"defaults", "elsewhere"}))
            << c.what;
    }
}

namespace {

// What identifies a file's state: owner, permission bits, inode and bytes.
std::string settingsFileState(const std::string& path) {
    // Zeroed first, so a failed lstat gives zeros and not leftover stack bytes.
    struct stat info {};
    ::lstat(path.c_str(), &info);
    std::ifstream in(path, std::ios::binary);
    // The inode is included because a replacement by rename would change it even if the bytes and
    // mode stayed the same.
    return std::to_string(info.st_uid) + " " + std::to_string(info.st_mode) + " " +
           std::to_string(info.st_ino) + " " +
           std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs body as the other account in a child; the lines it logged, or
// nullopt when the child could not become that account.
std::optional<std::vector<std::string>> linesLoggedAsOtherAccount(
    const std::function<void()>& body) {
    int report[2];
    // This line matches nothing the caller expects, so a failed pipe fails the test, where nullopt
    // would skip it.
    if (::pipe(report) != 0) {
        return std::vector<std::string>{"no pipe"};
    }
    // The change of account stays in the child, and the parent remains root. The child has its own
    // copy of memory, so its log lines must come back through the pipe. It leaves by _exit, which
    // keeps it from running the parent's exit handlers or the remaining tests.
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::close(report[0]);
        if (!vxtest::becomeOtherAccount()) {
            ::_exit(vxtest::CANNOT_ACT);
        }
        platform::Log::setSink([&](const std::string& line) {
            const std::string framed = line + "\n";
            (void)!::write(report[1], framed.data(), framed.size());
        });
        body();
        ::_exit(0);
    }
    ::close(report[1]);
    std::string text;
    char buffer[1024];
    // The read returns 0 once the last write end closes, which is why the parent closed its own
    // first. Draining before waitpid keeps the child from blocking on a full pipe.
    for (ssize_t n; (n = ::read(report[0], buffer, sizeof buffer)) > 0;) {
        text.append(buffer, size_t(n));
    }
    ::close(report[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (WIFEXITED(status) && WEXITSTATUS(status) == vxtest::CANNOT_ACT) {
        return std::nullopt;
    }
    std::vector<std::string> lines;
    // For "a\nbc\n" this takes "a" from 0 to 1, then "bc" from 2 to 4, and stops at 5. A tail
    // without a newline is dropped.
    for (size_t at = 0, end; (end = text.find('\n', at)) != std::string::npos; at = end + 1) {
        lines.push_back(text.substr(at, end - at));
    }
    return lines;
}

}  // namespace

// Another account's settings file, reached through this account's link into
// a folder anyone may write: one this account cannot read is never replaced,
// nor one it may not write; one line each for the run, however many saves.
TEST(UserDefaults, AnotherAccountsSettingsFileIsNeverReplaced) {
    if (!vxtest::isRoot()) {
        GTEST_SKIP() << "needs root to own files of two accounts";
    }
    platform_test::TempDir dir;
    // Without the sticky bit the system would let the other account rename a new file over root's,
    // so only the checks in UserDefaults protect these files.
    std::filesystem::permissions(dir.path(), std::filesystem::perms(0777));  // not sticky
    const std::string unreadable = dir.file("root-private");
    const std::string readOnly = dir.file("root-shared");
    std::ofstream(unreadable) << "vaultrix-defaults 1\nplaylist_items\ti\t1,2\n";
    std::ofstream(readOnly) << "vaultrix-defaults 1\nplaylist_items\ti\t3\n";
    std::filesystem::permissions(unreadable, std::filesystem::perms(0600));
    std::filesystem::permissions(readOnly, std::filesystem::perms(0644));
    const std::string mine = dir.file("nobodys");
    std::filesystem::create_directory(mine);
    ASSERT_EQ(::chown(mine.c_str(), vxtest::OTHER_ACCOUNT, vxtest::OTHER_ACCOUNT), 0);
    const std::string toUnreadable = mine + "/defaults-a";
    const std::string toReadOnly = mine + "/defaults-b";
    std::filesystem::create_symlink(unreadable, toUnreadable);
    std::filesystem::create_symlink(readOnly, toReadOnly);
    const std::string unreadableBefore = settingsFileState(unreadable);
    const std::string readOnlyBefore = settingsFileState(readOnly);

    const auto lines = linesLoggedAsOtherAccount([&] {
        for (const std::string& path : {toUnreadable, toReadOnly}) {
            UserDefaults defaults(path);
            defaults.setIntegers("playlist_items", {7});
            defaults.setIntegers("playlist_items", {8});
            // A failed gtest expectation in the child would be lost with its memory, so a lost
            // value is reported as an extra log line, which breaks the comparison in the parent.
            if (defaults.integers("playlist_items") != std::vector<int64_t>{8}) {
                platform::Log::write("the run lost its change");
            }
        }
    });
    if (!lines) {
        GTEST_SKIP() << "cannot act as another account here";
    }
    const std::string settingsKept = "; settings are kept for this run only";
    // The first file fails at load. The second is readable, so it is refused only when saving. Two
    // saves each still give one line per file.
    EXPECT_EQ(*lines,
              (std::vector<std::string>{
                  "defaults " + toUnreadable +
                      ": cannot be read (Permission denied); starting empty, and it is left as it "
                      "is" +
                      settingsKept,
                  "defaults " + toReadOnly + ", a link to " + readOnly +
                      " is another account's file (uid 0, mode 0644), which this account may not "
                      "write" +
                      settingsKept}));
    EXPECT_EQ(settingsFileState(unreadable), unreadableBefore);
    EXPECT_EQ(settingsFileState(readOnly), readOnlyBefore);
    EXPECT_TRUE(std::filesystem::is_symlink(toUnreadable));
    EXPECT_TRUE(std::filesystem::is_symlink(toReadOnly));
    for (const auto& entry : std::filesystem::directory_iterator(dir.path())) {
        EXPECT_EQ(entry.path().filename().string().find(".vaultrix-"), std::string::npos)
            << "a temporary left behind: " << entry.path();
    }

    // Root's own settings, missing, where only its privilege could make them
    // (in the other account's folder): nothing is made there.
    const std::string missing = mine + "/config/vaultrix/defaults";
    std::vector<std::string> logged;
    platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
    {
        UserDefaults defaults(missing);
        EXPECT_FALSE(defaults.setIntegers("playlist_items", {1}));
        EXPECT_FALSE(defaults.setIntegers("playlist_items", {2}));
    }
    platform::Log::setSink(nullptr);
    // The uid is written out here, so it must agree with OTHER_ACCOUNT, to which the folder was
    // given above.
    EXPECT_EQ(logged,
              std::vector<std::string>{"defaults " + missing + ": not made, as " + mine +
                                       " is another account's folder (uid 65534)" + settingsKept});
    EXPECT_FALSE(std::filesystem::exists(mine + "/config"));
}

// A save killed before its rename leaves its temporary beside the settings
// file, or beside the file its link leads to: the next load removes those of
// copies that have ended, with one line, and leaves a running copy's and
// anything else.
TEST(UserDefaults, ALoadRemovesWhatKilledSavesLeftBehind) {
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    int status = 0;
    // Until it is reaped, an ended child still holds its process id as a zombie; after this wait
    // the id belongs to no process, barring reuse.
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    // For "defaults", process 1234 and number 0 this gives ".defaults.vaultrix-1234-0.tmp".
    const auto temporaryOf = [](const std::string& name, pid_t pid, int n) {
        return "." + name + ".vaultrix-" + std::to_string(pid) + "-" + std::to_string(n) + ".tmp";
    };
    for (const bool linked : {false, true}) {
        SCOPED_TRACE(linked ? "through a link" : "a plain file");
        platform_test::TempDir dir;
        std::filesystem::create_directories(dir.file("dotfiles"));
        const std::string path = dir.file("defaults");
        const std::string saved = linked ? dir.file("dotfiles/vaultrix") : path;
        std::ofstream(saved) << "vaultrix-defaults 1\nname\ts\tkept\n";
        if (linked) {
            std::filesystem::create_symlink(saved, path);
        }
        const std::filesystem::path folder = std::filesystem::path(saved).parent_path();
        const std::string name = std::filesystem::path(saved).filename().string();
        const std::vector<std::string> killed = {temporaryOf(name, ended, 0),
                                                 temporaryOf(name, ended, 5)};
        // The first two carry ids of running processes, this one and its parent. The third has an
        // ended id but belongs to another file's name.
        const std::vector<std::string> kept = {temporaryOf(name, ::getpid(), 1),
                                               temporaryOf(name, ::getppid(), 2),
                                               temporaryOf("other", ended, 0)};
        for (const std::string& leftover : killed) {
            std::ofstream(folder / leftover) << "vaultrix-defaults 1\nname\ts\thalf";
        }
        for (const std::string& leftover : kept) {
            std::ofstream(folder / leftover) << "x";
        }
        std::vector<std::string> logged;
        platform::Log::setSink([&](const std::string& line) { logged.push_back(line); });
        const UserDefaults defaults(path);
        // The second load finds nothing left to remove, so the log must still hold a single line.
        const UserDefaults again(path);
        platform::Log::setSink(nullptr);
        EXPECT_EQ(defaults.string("name"), "kept");
        // The line names the file the link leads to, not the link, because that is where the
        // temporaries lie.
        EXPECT_EQ(logged, std::vector<std::string>{"defaults " + saved +
                                                   ": 2 unfinished saves left by copies that "
                                                   "have ended: removed"});
        for (const std::string& leftover : killed) {
            EXPECT_FALSE(std::filesystem::exists(folder / leftover)) << leftover;
        }
        for (const std::string& leftover : kept) {
            EXPECT_TRUE(std::filesystem::exists(folder / leftover)) << leftover;
        }
    }
}

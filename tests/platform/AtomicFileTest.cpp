// Whole-file replacement: the new bytes land in full with no temporary left;
// anything at the target that is not a regular file is refused and untouched,
// and nothing beside it is touched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>

#include "OtherAccount.h"
#include "TempDir.h"
#include "platform/AtomicFile.h"

using platform::AtomicFile;
namespace fs = std::filesystem;

namespace {

// Reads the file as raw bytes. A file that cannot be opened gives an empty string, so a missing
// target shows up as a content mismatch.
std::string atomicFileContent(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace

TEST(AtomicFile, WritesANewFileAndReplacesAnOldOne) {
    platform_test::TempDir dir;
    std::string target = dir.file("state.bin");
    std::string error;
    ASSERT_TRUE(AtomicFile::write(target, std::string("first"), error)) << error;
    EXPECT_EQ(atomicFileContent(target), "first");
    ASSERT_TRUE(AtomicFile::write(target, std::string("second, longer"), error)) << error;
    EXPECT_EQ(atomicFileContent(target), "second, longer");
    const std::string fresh = dir.file("fresh.bin");
    // No bytes at all must still produce a file. The usual umask 022 takes nothing from 0600, so
    // the bits checked below are exactly the ones asked for.
    ASSERT_TRUE(AtomicFile::write(fresh, std::string(), error, 0600)) << error;
    EXPECT_EQ(fs::file_size(fresh), 0u);
    EXPECT_EQ(fs::status(fresh).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    // The iterator skips "." and "..", so the two entries are state.bin and fresh.bin.
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 2)
        << "a temporary stayed behind";
}

TEST(AtomicFile, RefusesEverythingButARegularFileAndLeavesItUntouched) {
    platform_test::TempDir dir;
    // The unnamed stream is destroyed at the end of the statement, which flushes and closes the
    // file before anything looks at it.
    std::ofstream(dir.file("real.txt")) << "keep me";
    // No reader ever opens this FIFO, so a plain blocking open for writing would hang the test
    // instead of failing it.
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.file("real.txt"), dir.file("link"));
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    fs::create_directory(dir.file("folder"));

    for (const char* name : {"fifo", "link", "dangling", "folder"}) {
        SCOPED_TRACE(name);
        std::string target = dir.file(name);
        // symlink_status looks at the link itself; status would follow it and report "link" as a
        // regular file and "dangling" as not found.
        auto before = fs::symlink_status(target).type();
        std::string error;
        EXPECT_FALSE(AtomicFile::write(target, std::string("new"), error));
        EXPECT_EQ(error, target + ": is not a regular file; left untouched");
        EXPECT_EQ(fs::symlink_status(target).type(), before);
        EXPECT_FALSE(fs::exists(fs::symlink_status(target + ".tmp")));

        // Written afresh for each name, so replace has a valid source and its refusal can only
        // come from the target.
        std::ofstream(dir.file("staged")) << "staged";
        EXPECT_FALSE(AtomicFile::replace(dir.file("staged"), target, error));
        EXPECT_EQ(fs::symlink_status(target).type(), before);
    }
    // The last two checks catch a write that went through a link: "link" leads to real.txt, and
    // "dangling" would have created "nowhere".
    EXPECT_EQ(atomicFileContent(dir.file("real.txt")), "keep me");
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
}

// Whatever a user keeps beside the target stays exactly as it was and blocks
// no write: entries at the old temporary's name "TARGET.tmp" (a file, a FIFO,
// a link, a directory), and even entries at names of the form ours take (the
// next ones this process would try), which are stepped around.
TEST(AtomicFile, WhateverIsBesideTheTargetStaysAsItWas) {
    platform_test::TempDir dir;
    const std::string target = dir.file("out.png");
    std::ofstream(dir.file("victim")) << "victim";
    // One kind of entry to plant beside the target: make creates it at the given path, check
    // proves it is unchanged after the writes.
    struct Row {
        const char* what;
        std::function<void(const std::string&)> make;
        std::function<void(const std::string&)> check;
    };
    const Row rows[] = {
        {"a file", [](const std::string& at) { std::ofstream(at) << "the user's notes"; },
         [](const std::string& at) { EXPECT_EQ(atomicFileContent(at), "the user's notes"); }},
        {"a FIFO", [](const std::string& at) { ASSERT_EQ(::mkfifo(at.c_str(), 0600), 0); },
         [](const std::string& at) { EXPECT_TRUE(fs::is_fifo(fs::symlink_status(at))); }},
        {"a link", [&](const std::string& at) { fs::create_symlink(dir.file("victim"), at); },
         [&](const std::string& at) {
             // Two ways to go wrong: replacing the link changes where it points, writing through
             // it changes the victim.
             EXPECT_EQ(fs::read_symlink(at), dir.file("victim"));
             EXPECT_EQ(atomicFileContent(dir.file("victim")), "victim");
         }},
        {"a directory",
         [](const std::string& at) {
             fs::create_directory(at);
             std::ofstream(at + "/inside") << "inside";
         },
         [](const std::string& at) {
             EXPECT_TRUE(fs::is_directory(fs::symlink_status(at)));
             EXPECT_EQ(atomicFileContent(at + "/inside"), "inside");
         }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.what);
        // Clears the previous row's entry. For a link, remove_all deletes the link and leaves the
        // victim alone.
        fs::remove_all(dir.file("out.png.tmp"));
        row.make(dir.file("out.png.tmp"));
        // Directories occupy numbers 0 to 3 of this process's temporary names; a process with pid
        // 1234 gets ".out.png.vaultrix-1234-0.tmp" and so on.
        for (int n = 0; n < 4; ++n) {
            fs::create_directory(dir.file(".out.png.vaultrix-" + std::to_string(getpid()) + "-" +
                                          std::to_string(n) + ".tmp"));
        }
        std::string error;
        for (const char* frame : {"frame 1", "frame 2"}) {
            ASSERT_TRUE(AtomicFile::write(target, std::string(frame), error)) << error;
            EXPECT_EQ(atomicFileContent(target), frame);
        }
        row.check(dir.file("out.png.tmp"));
        size_t entries = 0;
        for (const auto& entry : fs::directory_iterator(dir.path())) {
            const std::string name = entry.path().filename().string();
            // The four planted directories pass by their type, so a leftover temporary, being a
            // regular file, is the one that fails here.
            EXPECT_TRUE(name == "out.png" || name == "out.png.tmp" || name == "victim" ||
                        fs::is_directory(entry.symlink_status()))
                << name << " left behind";
            ++entries;
        }
        // Three named entries (out.png, out.png.tmp, victim) plus the four planted directories.
        // The iterator does not descend, so "inside" is not counted.
        EXPECT_EQ(entries, 3u + 4u);
        for (int n = 0; n < 4; ++n) {
            fs::remove(dir.file(".out.png.vaultrix-" + std::to_string(getpid()) + "-" +
                                std::to_string(n) + ".tmp"));
        }
    }
}

// Two programs replacing one file at once (two copies of the game saving a
// synced file): each temporary is its writer's own, so every write succeeds,
// and the file always holds one whole content, never an empty or half one.
TEST(AtomicFile, TwoWritersOfOneTargetNeverMeetInATemporary) {
    platform_test::TempDir dir;
    const std::string target = dir.file("prg.rs");
    // The contents differ in both letter and length, so a cut-off file or a mix of the two equals
    // neither.
    const std::string mine(3000, 'p');
    const std::string theirs(2000, 'c');
    std::string error;
    // The target exists before the fork, so a reader that finds it absent or empty has seen a real
    // gap.
    ASSERT_TRUE(AtomicFile::write(target, mine, error)) << error;
    constexpr int WRITES = 400;
    const pid_t other = fork();
    ASSERT_GE(other, 0);
    if (other == 0) {
        int failed = 0;
        for (int i = 0; i < WRITES; ++i) {
            std::string childError;
            failed += AtomicFile::write(target, theirs, childError) ? 0 : 1;
        }
        // _exit skips destructors and exit handlers, so the child neither runs dir's destructor on
        // the folder the parent still uses nor reports as a second gtest. The count is reduced to
        // 0 or 1 because an exit status keeps 8 bits: 256 failures would read as 0.
        _exit(failed == 0 ? 0 : 1);
    }
    // Counted here and checked after waitpid: an ASSERT inside the loop would return while the
    // child is still writing.
    int failed = 0;
    int torn = 0;
    for (int i = 0; i < WRITES; ++i) {
        failed += AtomicFile::write(target, mine, error) ? 0 : 1;
        const std::string now = atomicFileContent(target);
        torn += now == mine || now == theirs ? 0 : 1;
    }
    int status = 0;
    // From here on the child has ended, so the final content and the entry count no longer race
    // with it.
    ASSERT_EQ(waitpid(other, &status, 0), other);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other writer failed";
    EXPECT_EQ(failed, 0) << error;
    EXPECT_EQ(torn, 0) << "the file was seen empty or half written";
    const std::string last = atomicFileContent(target);
    EXPECT_TRUE(last == mine || last == theirs);
    EXPECT_EQ(std::distance(fs::directory_iterator(dir.path()), fs::directory_iterator()), 1)
        << "a temporary stayed behind";
}

TEST(AtomicFile, AMissingFolderIsAnErrorNamingTheTarget) {
    platform_test::TempDir dir;
    std::string target = dir.file("absent/state.bin");
    std::string error;
    EXPECT_FALSE(AtomicFile::write(target, std::string("x"), error));
    // rfind with position 0 is a "starts with" test; the system's own error text after "open: " is
    // left unchecked.
    EXPECT_EQ(error.rfind(target + ": cannot be written (open: ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(dir.file("absent")));
}

// A replaced file keeps its exact permission bits and its group, whatever the
// umask, written whole or through a link's temporary; a new file gets the
// bits asked for, less the umask.
TEST(AtomicFile, AReplacedFileKeepsItsPermissionBitsWhateverTheUmask) {
    for (const mode_t umaskNow : {mode_t(022), mode_t(077), mode_t(0)}) {
        for (const mode_t mode : {mode_t(0664), mode_t(0640), mode_t(0600), mode_t(0666)}) {
            // to_string prints decimal: umask 022 appears as 18, mode 0664 as 436.
            SCOPED_TRACE("umask " + std::to_string(umaskNow) + ", mode " + std::to_string(mode));
            platform_test::TempDir dir;
            const std::string whole = dir.file("whole.bin");
            const std::string linked = dir.file("linked.bin");
            for (const std::string& target : {whole, linked}) {
                std::ofstream(target) << "old";
                // The mode given at creation is cut by the umask, chmod's is not, so the starting
                // bits are exact.
                ASSERT_EQ(::chmod(target.c_str(), mode), 0);
            }
            // The umask belongs to the whole process. The results are kept in bools and asserted
            // after it is restored, since a failing ASSERT returns at once and would leave it
            // changed for later tests.
            const mode_t before = ::umask(umaskNow);
            std::string error;
            std::string temporary;
            int errorNumber = 0;
            const bool wrote = AtomicFile::write(whole, std::string("new"), error);
            // replace runs only once writeTemporary has succeeded and filled in the temporary's
            // path; 3 is the length of "new".
            const bool wroteLinked =
                AtomicFile::writeTemporary(linked, "new", 3, mode, temporary, error, errorNumber) &&
                AtomicFile::replace(temporary, linked, error);
            const bool madeNew =
                AtomicFile::write(dir.file("new.bin"), std::string("x"), error, 0666);
            ::umask(before);
            ASSERT_TRUE(wrote && wroteLinked && madeNew) << error;
            for (const std::string& target : {whole, linked}) {
                struct stat info {};
                ASSERT_EQ(::stat(target.c_str(), &info), 0);
                // 07777 drops the file type but keeps the setuid, setgid and sticky bits, so a
                // stray one would show.
                EXPECT_EQ(info.st_mode & 07777, mode) << target;
                EXPECT_EQ(atomicFileContent(target), "new");
            }
            // 0666 becomes 0644 under umask 022, 0600 under 077, and stays 0666 under 0.
            EXPECT_EQ(fs::status(dir.file("new.bin")).permissions() & fs::perms::all,
                      fs::perms(0666 & ~umaskNow));
        }
    }
    if (vxtest::isRoot()) {
        // A save shared by a group stays the group's.
        platform_test::TempDir dir;
        const std::string shared = dir.file("shared.bin");
        std::ofstream(shared) << "old";
        // The owner stays root and only the group changes, so a replacement that merely took
        // root's own group would be noticed.
        ASSERT_EQ(::chown(shared.c_str(), 0, vxtest::OTHER_ACCOUNT), 0);
        ASSERT_EQ(::chmod(shared.c_str(), 0664), 0);
        std::string error;
        ASSERT_TRUE(AtomicFile::write(shared, std::string("new"), error)) << error;
        struct stat info {};
        ASSERT_EQ(::stat(shared.c_str(), &info), 0);
        EXPECT_EQ(info.st_gid, vxtest::OTHER_ACCOUNT);
        EXPECT_EQ(info.st_mode & 07777, 0664u);
    }
}

// Whose file may be replaced: anything this account may write, and anything
// in a folder it owns; another account's file elsewhere not, root's
// privilege notwithstanding.
TEST(AtomicFile, AnotherAccountsFileIsReplacedOnlyInAFolderOfOurOwn) {
    if (!vxtest::isRoot()) {
        GTEST_SKIP() << "needs root to own files of two accounts";
    }
    platform_test::TempDir mine;
    platform_test::TempDir theirs;
    ASSERT_EQ(::chown(theirs.path().c_str(), vxtest::OTHER_ACCOUNT, vxtest::OTHER_ACCOUNT), 0);
    // Anyone may add and rename entries here and no sticky bit is set, so the folder itself stops
    // nobody and the file's owner and mode must decide.
    std::filesystem::permissions(theirs.path(), fs::perms(0777));
    struct Case {
        const platform_test::TempDir* folder;
        uid_t owner;
        mode_t mode;
        bool mayReplace;
    };
    // In their folder the file's write bits decide, though root could write regardless: 0644 gives
    // others no write, 0666 does; root's own 0444 lacks the owner's write bit, 0644 has it. In our
    // folder even their 0600 file may be replaced.
    const std::vector<Case> cases = {
        {&theirs, vxtest::OTHER_ACCOUNT, 0644, false},
        {&theirs, vxtest::OTHER_ACCOUNT, 0666, true},
        {&theirs, 0, 0444, false},
        {&theirs, 0, 0644, true},
        {&mine, vxtest::OTHER_ACCOUNT, 0600, true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string file = c.folder->file("save" + std::to_string(n++));
        std::ofstream(file) << "kept";
        ASSERT_EQ(::chown(file.c_str(), c.owner, c.owner), 0);
        ASSERT_EQ(::chmod(file.c_str(), c.mode), 0);
        std::string why;
        EXPECT_EQ(AtomicFile::mayReplace(file, why), c.mayReplace) << file << " " << why;
        // Only the first row gets here, which is why mode 0644 can be spelled out; the refusal of
        // root's own 0444 file has its wording left unchecked.
        if (!c.mayReplace && c.owner != 0) {
            EXPECT_EQ(why, file +
                               " is another account's file (uid 65534, mode 0644), which this "
                               "account may not write");
        }
    }
    std::string why;
    // With no file there, nobody's content is at stake, even in another account's folder.
    EXPECT_TRUE(AtomicFile::mayReplace(theirs.file("nothing"), why));
}

// Temporaries of a writer still running are never taken for a killed one's.
TEST(AtomicFile, OnlyAnEndedWritersTemporaryCountsAsLeftBehind) {
    const pid_t child = ::fork();
    if (child == 0) {
        ::_exit(0);
    }
    int status = 0;
    // Reaping matters: until it is waited for, an ended child remains as a zombie that still holds
    // its pid.
    ASSERT_EQ(waitpid(child, &status, 0), child);
    // No file is created at this path, so the verdict has to come from the pid within the name.
    const auto named = [](pid_t pid) {
        return "/x/.defaults.vaultrix-" + std::to_string(pid) + "-3.tmp";
    };
    EXPECT_TRUE(AtomicFile::writerHasEnded(named(child)));
    EXPECT_FALSE(AtomicFile::writerHasEnded(named(::getpid())));
    EXPECT_FALSE(AtomicFile::writerHasEnded(named(::getppid())));
    // With no number where the pid belongs, the writer is not taken to have ended.
    EXPECT_FALSE(AtomicFile::writerHasEnded("/x/.defaults.vaultrix-x-3.tmp"));
}

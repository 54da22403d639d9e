// The program holds its saves folder for its whole run, and every file its
// saves lead to through links: a second copy started on the same folder, or
// on a folder whose save leads to a file the first saves to, ends at once
// with one line and status 1, touching no save; once the holder is gone, even
// killed, the folder is free again. Another account, whose lock file there
// it cannot write, plays on with one line and changes nothing.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "LockHolder.h"
#include "OtherAccount.h"
#include "ShellHarness.h"
#include "javax/microedition/rms/RecordStoreFormat.h"
#include "platform/FolderLock.h"

namespace {

#ifdef VX_VAULTRIX

using Bytes = std::vector<uint8_t>;

// The one line a copy refused for a save file in use prints.
std::string refusalOf(const std::filesystem::path& shared, const std::filesystem::path& link) {
    return "vaultrix: launch failed: the save file " + shared.string() + ", which " +
           link.string() + " leads to, is in use by another copy of the game\n";
}

std::string textOf(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Runs the program headless for one frame on the folder; its exit status,
// with what it wrote to standard output in out and to standard error in err.
int runCopy(const std::filesystem::path& documents, const std::filesystem::path& out,
            const std::filesystem::path& err) {
    const std::string command = std::string(VX_VAULTRIX) + " --headless --frames 1 --bundle " +
                                VX_BUNDLE_DIR + " --documents " + documents.string() + " > " +
                                out.string() + " 2> " + err.string();
    const int status = std::system(command.c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(SecondCopy, ASecondCopyOnTheSameSavesEndsWithOneLineAndTouchesNothing) {
    shelltest::ShellDirs dirs;
    const std::filesystem::path documents = dirs.documents();
    const std::filesystem::path out = dirs.bundle() / "out.txt";
    const std::filesystem::path err = dirs.bundle() / "err.txt";
    // A save of the first copy, which the second must leave as it is.
    std::ofstream(documents / "rs_1", std::ios::binary) << "the first copy's ride";

    // The first copy: another process holding the folder as the program does.
    const std::string lockFile = (documents / platform::FolderLock::LOCK_FILE_NAME).string();
    const vxtest::LockHolder firstHolder = vxtest::forkLockHolder(lockFile);
    ASSERT_GE(firstHolder.pid, 0);
    const pid_t first = firstHolder.pid;
    ASSERT_TRUE(firstHolder.held);

    EXPECT_EQ(runCopy(documents, out, err), 1);
    EXPECT_EQ(textOf(err), "vaultrix: launch failed: the saves in " + documents.string() +
                               " are in use by another copy of the game\n");
    EXPECT_EQ(textOf(out), "") << "no frame statistics when no frame was presented";
    EXPECT_EQ(textOf(documents / "rs_1"), "the first copy's ride");

    // The first copy crashes: the kernel lets the folder go with it.
    kill(first, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(first, &status, 0), first);
    EXPECT_EQ(runCopy(documents, out, err), 0) << textOf(err);
}

using javax::microedition::rms::RecordStoreFormat;

// A copy of the program playing the demo ride on documents, its standard
// error readable from `errors`.
struct RunningCopy {
    pid_t pid = -1;
    std::FILE* errors = nullptr;
};

RunningCopy startDemoCopy(const std::filesystem::path& documents) {
    int pipeFds[2];
    if (pipe(pipeFds) != 0) {
        return {};
    }
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(pipeFds[1], STDERR_FILENO);
        close(pipeFds[0]);
        close(pipeFds[1]);
        if (freopen("/dev/null", "w", stdout) == nullptr) {
            _exit(126);
        }
        execl(VX_VAULTRIX, VX_VAULTRIX, "--headless", "--script", VX_PLAY_DEMO_SCRIPT, "--bundle",
              VX_BUNDLE_DIR, "--documents", documents.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(pipeFds[1]);
    return {pid, fdopen(pipeFds[0], "r")};
}

// Reads lines until one equal to `wanted` (true) or the end (false); every
// line read is added to `seen`.
bool readUntil(std::FILE* in, const std::string& wanted, std::string& seen) {
    char line[4096];
    while (std::fgets(line, sizeof line, in) != nullptr) {
        seen += line;
        if (wanted + "\n" == line) {
            return true;
        }
    }
    return false;
}

void readToTheEnd(std::FILE* in, std::string& seen) {
    for (char line[4096]; std::fgets(line, sizeof line, in) != nullptr;) {
        seen += line;
    }
}

// An empty store named name at file, which both folders' rs_1 lead to.
void makeStoreLinkedFromBoth(const std::filesystem::path& file, const std::string& name,
                             const shelltest::ShellDirs& first,
                             const shelltest::ShellDirs& second) {
    const Bytes empty =
        RecordStoreFormat::newFile(RecordStoreFormat::Units(name.begin(), name.end()), 0, 0, 1);
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(empty.data()), std::streamsize(empty.size()));
    for (const shelltest::ShellDirs* dirs : {&first, &second}) {
        std::filesystem::create_symlink(file, dirs->documents() / "rs_1");
    }
}

// Two copies, each on its own folder, whose progress store rs_1 is a link to
// one synced file: while the first runs, the second is refused with one line
// naming that file and touches nothing; the first goes on and saves its ride
// whole through its link.
TEST(SecondCopy, ASecondCopyWhoseSaveLeadsToAFileInUseIsRefused) {
    shelltest::ShellDirs first;
    shelltest::ShellDirs second;
    const std::filesystem::path synced = first.bundle().parent_path() / "synced";
    std::filesystem::create_directories(synced);
    const std::filesystem::path shared = synced / "prg.rs";
    makeStoreLinkedFromBoth(shared, "VAULTRIX_prg", first, second);
    // Named once the first copy opens its saves, long after it took its locks.
    std::filesystem::create_directory(first.documents() / "rs_tmp9");
    const std::string opened =
        "vaultrix: record store file rs_tmp9: not a record store (it is not a regular file); "
        "left alone";

    const RunningCopy running = startDemoCopy(first.documents());
    ASSERT_GE(running.pid, 0);
    ASSERT_NE(running.errors, nullptr);
    std::string firstErrors;
    ASSERT_TRUE(readUntil(running.errors, opened, firstErrors)) << firstErrors;
    // Held still while the second copy tries, so the first is surely running.
    ASSERT_EQ(kill(running.pid, SIGSTOP), 0);
    const std::filesystem::path out = second.bundle() / "out.txt";
    const std::filesystem::path err = second.bundle() / "err.txt";
    const int secondStatus = runCopy(second.documents(), out, err);
    ASSERT_EQ(kill(running.pid, SIGCONT), 0);
    readToTheEnd(running.errors, firstErrors);
    std::fclose(running.errors);
    int status = 0;
    ASSERT_EQ(waitpid(running.pid, &status, 0), running.pid);

    EXPECT_EQ(secondStatus, 1);
    EXPECT_EQ(textOf(err), refusalOf(shared, second.documents() / "rs_1"));
    EXPECT_EQ(textOf(out), "");
    std::vector<std::string> secondSaves;
    for (const auto& entry : std::filesystem::directory_iterator(second.documents())) {
        secondSaves.push_back(entry.path().filename().string());
    }
    std::sort(secondSaves.begin(), secondSaves.end());
    EXPECT_EQ(secondSaves,
              (std::vector<std::string>{platform::FolderLock::LOCK_FILE_NAME, "rs_1"}));
    EXPECT_TRUE(std::filesystem::is_symlink(second.documents() / "rs_1"));

    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << firstErrors;
    const std::string saved = textOf(shared);
    const RecordStoreFormat::Diagnosis d =
        RecordStoreFormat::diagnose(reinterpret_cast<const uint8_t*>(saved.data()), saved.size());
    EXPECT_EQ(d.kind, RecordStoreFormat::Diagnosis::WHOLE) << d.why;
    EXPECT_GT(d.header.version, 0) << "the first copy's ride was not saved";
    std::vector<std::string> besideShared;
    for (const auto& entry : std::filesystem::directory_iterator(synced)) {
        besideShared.push_back(entry.path().filename().string());
    }
    std::sort(besideShared.begin(), besideShared.end());
    EXPECT_EQ(besideShared, (std::vector<std::string>{".prg.rs.vaultrix.lock", "prg.rs"}));
}

// A link may lead into another copy's folder, to a store file it saves
// itself: while that copy holds its folder, a copy linking there is refused.
TEST(SecondCopy, ASecondCopyWhoseSaveLeadsIntoAFolderInUseIsRefused) {
    shelltest::ShellDirs first;
    shelltest::ShellDirs second;
    const std::filesystem::path theirs = first.documents() / "rs_1";
    std::ofstream(theirs, std::ios::binary) << "the first copy's ride";
    std::filesystem::create_symlink(theirs, second.documents() / "rs_1");
    const vxtest::LockHolder firstHolder =
        vxtest::forkLockHolder((first.documents() / platform::FolderLock::LOCK_FILE_NAME).string());
    ASSERT_GE(firstHolder.pid, 0);
    ASSERT_TRUE(firstHolder.held);

    const std::filesystem::path out = second.bundle() / "out.txt";
    const std::filesystem::path err = second.bundle() / "err.txt";
    const int secondStatus = runCopy(second.documents(), out, err);
    kill(firstHolder.pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(firstHolder.pid, &status, 0), firstHolder.pid);
    EXPECT_EQ(secondStatus, 1);
    EXPECT_EQ(textOf(err), refusalOf(theirs, second.documents() / "rs_1"));
    EXPECT_EQ(textOf(theirs), "the first copy's ride");
}

// Every entry of a folder with what identifies its state: kind, owner,
// permission bits, inode and contents (a link's text).
std::map<std::string, std::string> stateOf(const std::filesystem::path& folder) {
    std::map<std::string, std::string> state;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        state[entry.path().filename().string()] =
            std::to_string(info.st_mode) + " " + std::to_string(info.st_uid) + " " +
            std::to_string(info.st_ino) + " " +
            (S_ISLNK(info.st_mode) ? std::filesystem::read_symlink(entry.path()).string()
                                   : textOf(entry.path()));
    }
    return state;
}

// Runs the program for one frame on documents as the other account. It runs
// a copy beside the packs in dirs' bundle: the build tree may lie in a folder
// only this account can enter.
int runOtherCopy(const shelltest::ShellDirs& dirs, const std::filesystem::path& documents,
                 const std::filesystem::path& out, const std::filesystem::path& err) {
    const std::filesystem::path program = dirs.bundle() / "vaultrix";
    if (!std::filesystem::exists(program)) {
        std::filesystem::copy_file(VX_VAULTRIX, program);
        dirs.copyPacksFrom(VX_BUNDLE_DIR);
    }
    return vxtest::runAsOtherAccount({program.string(), "--headless", "--frames", "1", "--bundle",
                                      dirs.bundle().string(), "--documents", documents.string()},
                                     out.string(), err.string());
}

// A folder the other account can reach: the test's own are private.
void openToOtherAccount(const shelltest::ShellDirs& dirs) {
    std::filesystem::permissions(dirs.bundle().parent_path(), std::filesystem::perms(0755));
    std::filesystem::permissions(dirs.documents(), std::filesystem::perms(01777));
}

// How the other account finds a lock file this one made: another account's
// when the tests run as root (which then plays the other as nobody), else
// made unwritable for the test, readable or not.
std::string lockedOut(const std::filesystem::path& lockFile) {
    return "its lock file " + lockFile.string() +
           (vxtest::isRoot() ? " belongs to another account (uid 0)"
                             : " cannot be opened for writing (Permission denied)");
}
mode_t lockModeFor(bool readable) {
    return vxtest::isRoot() ? (readable ? 0644 : 0600) : (readable ? 0444 : 0000);
}

// One account plays on a shared saves folder; another account, which cannot
// write the folder's lock file (it is the first one's, or is older and even
// unreadable), launches there too: it goes on with one line, reads the saves
// and changes nothing there. While a copy of either account holds the
// folder, a copy of the other is refused.
TEST(SecondCopy, AnotherAccountPlaysOnSavesItCannotLockAndChangesNothing) {
    shelltest::ShellDirs dirs;
    openToOtherAccount(dirs);
    const std::filesystem::path documents = dirs.documents();
    const std::filesystem::path out = dirs.bundle() / "out.txt";
    const std::filesystem::path err = dirs.bundle() / "err.txt";
    ASSERT_EQ(runCopy(documents, out, err), 0) << textOf(err);
    const std::filesystem::path lockFile = documents / platform::FolderLock::LOCK_FILE_NAME;
    ASSERT_TRUE(std::filesystem::exists(documents / "rs_1")) << "the first account saved nothing";

    for (const bool readable : {true, false}) {
        SCOPED_TRACE(readable ? "a lock file it can read" : "a lock file it cannot read");
        ASSERT_EQ(::chmod(lockFile.c_str(), lockModeFor(readable)), 0);
        const auto before = stateOf(documents);
        const int status = runOtherCopy(dirs, documents, out, err);
        if (status == vxtest::CANNOT_ACT) {
            GTEST_SKIP() << "the program cannot be run as another account here";
        }
        EXPECT_EQ(status, 0) << textOf(err);
        EXPECT_EQ(textOf(err), "vaultrix: saves: nothing is saved in the documents folder " +
                                   documents.string() + ": " + lockedOut(lockFile) + "\n");
        EXPECT_EQ(stateOf(documents), before);
    }

    // A copy of the other account holds the folder (read-only): a second copy
    // of either account is refused.
    ASSERT_EQ(::chmod(lockFile.c_str(), lockModeFor(true)), 0);
    const vxtest::LockHolder other = vxtest::forkFolderHolderAsOtherAccount(documents.string());
    ASSERT_GE(other.pid, 0);
    EXPECT_TRUE(other.held);
    const std::string inUse = "vaultrix: launch failed: the saves in " + documents.string() +
                              " are in use by another copy of the game\n";
    EXPECT_EQ(runOtherCopy(dirs, documents, out, err), 1);
    EXPECT_EQ(textOf(err), inUse);
    EXPECT_EQ(runCopy(documents, out, err), 1);
    EXPECT_EQ(textOf(err), inUse);
    kill(other.pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(waitpid(other.pid, &status, 0), other.pid);
}

// The same for a save kept in a shared folder that both accounts' saves lead
// to through links: the other account cannot write the lock file beside it,
// reads it and saves nothing to it, with one line.
TEST(SecondCopy, AnotherAccountsLinkedSaveIsReadAndLeftAsItIs) {
    shelltest::ShellDirs first;
    shelltest::ShellDirs second;
    openToOtherAccount(first);
    openToOtherAccount(second);
    const std::filesystem::path shared = first.bundle().parent_path() / "shared";
    std::filesystem::create_directories(shared);
    std::filesystem::permissions(shared, std::filesystem::perms(01777));
    // The options, which every launch saves.
    const std::filesystem::path kept = shared / "opt.rs";
    makeStoreLinkedFromBoth(kept, "VAULTRIX_opt", first, second);
    const std::filesystem::path out = first.bundle() / "out.txt";
    const std::filesystem::path err = first.bundle() / "err.txt";
    ASSERT_EQ(runCopy(first.documents(), out, err), 0) << textOf(err);
    const std::filesystem::path lockFile = platform::FolderLock::lockFileFor(kept.string());
    ASSERT_EQ(::chmod(lockFile.c_str(), lockModeFor(true)), 0);
    // Writable by all: only the lock keeps the other account from saving.
    ASSERT_EQ(::chmod(kept.c_str(), 0666), 0);
    const auto before = stateOf(shared);

    const int status = runOtherCopy(first, second.documents(), out, err);
    if (status == vxtest::CANNOT_ACT) {
        GTEST_SKIP() << "the program cannot be run as another account here";
    }
    EXPECT_EQ(status, 0) << textOf(err);
    EXPECT_EQ(textOf(err), "vaultrix: saves: nothing is saved through record store file " +
                               (second.documents() / "rs_1").string() + ", a link to " +
                               kept.string() + ": " + lockedOut(lockFile) + "\n");
    EXPECT_EQ(stateOf(shared), before);
    EXPECT_TRUE(std::filesystem::is_symlink(second.documents() / "rs_1"));
}

// Runs the program for one frame on documents, as the other account or as
// this one.
int runAs(bool otherAccount, const shelltest::ShellDirs& dirs,
          const std::filesystem::path& documents, const std::filesystem::path& out,
          const std::filesystem::path& err) {
    return otherAccount ? runOtherCopy(dirs, documents, out, err) : runCopy(documents, out, err);
}

uid_t uidOf(bool otherAccount) {
    return otherAccount ? vxtest::OTHER_ACCOUNT : ::geteuid();
}

// A folder (made when missing) owned by one of the two accounts.
void ownFolder(const std::filesystem::path& folder, bool otherAccount, mode_t mode) {
    std::filesystem::create_directories(folder);
    ASSERT_EQ(::chown(folder.c_str(), uidOf(otherAccount), uidOf(otherAccount)), 0);
    ASSERT_EQ(::chmod(folder.c_str(), mode), 0);
}

std::vector<uid_t> ownersIn(const std::filesystem::path& folder) {
    std::vector<uid_t> owners;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        struct stat info {};
        ::lstat(entry.path().c_str(), &info);
        owners.push_back(info.st_uid);
    }
    return owners;
}

// The saves in a folder are the account's whose lock file is there: root,
// whose privilege opens every file, plays on another account's saves and
// changes nothing, with one line, whatever its umask; so does that account
// on root's (each the other's folder). The owner then plays on as before.
TEST(SecondCopy, AnAccountChangesNothingOfSavesAnotherAccountsLockHolds) {
    if (!vxtest::isRoot()) {
        GTEST_SKIP() << "needs root beside another account";
    }
    for (const bool rootFirst : {false, true}) {
        SCOPED_TRACE(rootFirst ? "nobody in root's folder" : "root in nobody's folder");
        shelltest::ShellDirs dirs;
        openToOtherAccount(dirs);
        const std::filesystem::path documents = dirs.documents();
        ownFolder(documents, !rootFirst, 0777);
        const std::filesystem::path out = dirs.bundle() / "out.txt";
        const std::filesystem::path err = dirs.bundle() / "err.txt";
        const int first = runAs(!rootFirst, dirs, documents, out, err);
        if (first == vxtest::CANNOT_ACT) {
            GTEST_SKIP() << "the program cannot be run as another account here";
        }
        ASSERT_EQ(first, 0) << textOf(err);
        ASSERT_TRUE(std::filesystem::exists(documents / "rs_1"));
        const auto before = stateOf(documents);

        const mode_t umaskBefore = ::umask(077);
        const int second = runAs(rootFirst, dirs, documents, out, err);
        ::umask(umaskBefore);
        EXPECT_EQ(second, 0) << textOf(err);
        const std::filesystem::path lockFile = documents / platform::FolderLock::LOCK_FILE_NAME;
        EXPECT_EQ(textOf(err), "vaultrix: saves: nothing is saved in the documents folder " +
                                   documents.string() + ": its lock file " + lockFile.string() +
                                   " belongs to another account (uid " +
                                   std::to_string(uidOf(!rootFirst)) + ")\n");
        EXPECT_EQ(stateOf(documents), before);
        EXPECT_EQ(runAs(!rootFirst, dirs, documents, out, err), 0);
        EXPECT_EQ(textOf(err), "") << "the owner's saves go on";
    }
}

// The owner of the saves folder takes over the lock file another account
// left there (root's, from a run that kept the user's home; or the other
// way round), readable or not, and saves its own rides again: what the other
// account saved there is replaced by the owner's saves.
TEST(SecondCopy, TheFoldersOwnerSavesAgainAfterAnotherAccountPlayedThere) {
    if (!vxtest::isRoot()) {
        GTEST_SKIP() << "needs root beside another account";
    }
    for (const bool ownerIsOther : {true, false}) {
        for (const mode_t leftMode : {0644, 0600}) {
            SCOPED_TRACE(std::string(ownerIsOther ? "nobody's folder" : "root's folder") +
                         ", lock file left " + std::to_string(leftMode));
            shelltest::ShellDirs dirs;
            openToOtherAccount(dirs);
            const std::filesystem::path documents = dirs.documents();
            ownFolder(documents, ownerIsOther, 0777);
            const std::filesystem::path out = dirs.bundle() / "out.txt";
            const std::filesystem::path err = dirs.bundle() / "err.txt";
            const int visitor = runAs(!ownerIsOther, dirs, documents, out, err);
            if (visitor == vxtest::CANNOT_ACT) {
                GTEST_SKIP() << "the program cannot be run as another account here";
            }
            ASSERT_EQ(visitor, 0) << textOf(err);
            const std::filesystem::path lockFile = documents / platform::FolderLock::LOCK_FILE_NAME;
            ASSERT_EQ(::chmod(lockFile.c_str(), leftMode), 0);
            ASSERT_EQ(ownersIn(documents), std::vector<uid_t>(2, uidOf(!ownerIsOther)));

            EXPECT_EQ(runAs(ownerIsOther, dirs, documents, out, err), 0) << textOf(err);
            EXPECT_EQ(textOf(err), "vaultrix: saves: the lock file " + lockFile.string() +
                                       ", left by another account (uid " +
                                       std::to_string(uidOf(!ownerIsOther)) + "), is taken over: " +
                                       documents.string() + " is this account's folder\n");
            EXPECT_EQ(ownersIn(documents), std::vector<uid_t>(2, uidOf(ownerIsOther)))
                << "the lock file and the saves are the owner's again";
            EXPECT_EQ(runAs(ownerIsOther, dirs, documents, out, err), 0);
            EXPECT_EQ(textOf(err), "");
        }
    }
}

// A store file that is a link to another account's save in a folder anyone
// may write (not sticky, so a rename would go through): nothing is saved
// there, with one line, and no lock file is made beside it; both ways.
TEST(SecondCopy, ALinkedSaveThisAccountMayNotWriteIsLeftAsItIs) {
    if (!vxtest::isRoot()) {
        GTEST_SKIP() << "needs root beside another account";
    }
    for (const bool linkerIsOther : {true, false}) {
        SCOPED_TRACE(linkerIsOther ? "nobody's link to root's save" : "root's link to nobody's");
        shelltest::ShellDirs dirs;
        openToOtherAccount(dirs);
        const std::filesystem::path shared = dirs.bundle().parent_path() / "shared";
        ownFolder(shared, !linkerIsOther, 0777);
        const std::filesystem::path theirs = shared / "opt.rs";
        const Bytes store = RecordStoreFormat::newFile(
            {'V', 'A', 'U', 'L', 'T', 'R', 'I', 'X', '_', 'o', 'p', 't'}, 0, 0, 1);
        std::ofstream(theirs, std::ios::binary)
            .write(reinterpret_cast<const char*>(store.data()), std::streamsize(store.size()));
        ASSERT_EQ(::chown(theirs.c_str(), uidOf(!linkerIsOther), uidOf(!linkerIsOther)), 0);
        ASSERT_EQ(::chmod(theirs.c_str(), 0644), 0);
        const std::filesystem::path documents = dirs.documents();
        ownFolder(documents, linkerIsOther, 0755);
        std::filesystem::create_symlink(theirs, documents / "rs_1");
        ASSERT_EQ(
            ::lchown((documents / "rs_1").c_str(), uidOf(linkerIsOther), uidOf(linkerIsOther)), 0);
        const auto before = stateOf(shared);
        const std::filesystem::path out = dirs.bundle() / "out.txt";
        const std::filesystem::path err = dirs.bundle() / "err.txt";

        const int status = runAs(linkerIsOther, dirs, documents, out, err);
        if (status == vxtest::CANNOT_ACT) {
            GTEST_SKIP() << "the program cannot be run as another account here";
        }
        EXPECT_EQ(status, 0) << textOf(err);
        EXPECT_EQ(textOf(err), "vaultrix: saves: nothing is saved through record store file " +
                                   (documents / "rs_1").string() + ", a link to " +
                                   theirs.string() + ": " + theirs.string() +
                                   " is another account's file (uid " +
                                   std::to_string(uidOf(!linkerIsOther)) +
                                   ", mode 0644), which this account may not write\n");
        EXPECT_EQ(stateOf(shared), before);
        EXPECT_TRUE(std::filesystem::is_symlink(documents / "rs_1"));
    }
}

// Root's launch with a user's home (sudo keeping HOME) makes no saves folder
// in the user's folders: it plays, saves nothing and says so in one line; the
// user's own launch then makes the folder and saves there.
TEST(SecondCopy, RootMakesNoSavesFolderInAnotherAccountsFolder) {
    if (!vxtest::isRoot()) {
        GTEST_SKIP() << "needs root beside another account";
    }
    shelltest::ShellDirs dirs;
    openToOtherAccount(dirs);
    const std::filesystem::path home = dirs.bundle().parent_path() / "home";
    ownFolder(home, true, 0755);
    const std::filesystem::path documents = home / ".local/share/vaultrix";
    const std::filesystem::path out = dirs.bundle() / "out.txt";
    const std::filesystem::path err = dirs.bundle() / "err.txt";

    EXPECT_EQ(runCopy(documents, out, err), 0) << textOf(err);
    EXPECT_EQ(textOf(err), "vaultrix: saves: nothing is saved: the documents folder " +
                               documents.string() + " is not made, as " + home.string() +
                               " is another account's folder (uid 65534)\n");
    EXPECT_TRUE(std::filesystem::is_empty(home));

    const int status = runOtherCopy(dirs, documents, out, err);
    if (status == vxtest::CANNOT_ACT) {
        GTEST_SKIP() << "the program cannot be run as another account here";
    }
    EXPECT_EQ(status, 0) << textOf(err);
    EXPECT_EQ(textOf(err), "");
    EXPECT_EQ(ownersIn(documents), std::vector<uid_t>(2, vxtest::OTHER_ACCOUNT));
}

// A settings save killed before its rename leaves its temporary beside the
// settings file; the next launch removes it with one line, and leaves a
// running copy's.
TEST(SecondCopy, TheNextLaunchRemovesTheTemporaryOfAKilledSettingsSave) {
    shelltest::ShellDirs dirs;
    const std::filesystem::path config = dirs.bundle().parent_path() / "config";
    const std::filesystem::path music = dirs.bundle().parent_path() / "music";
    std::filesystem::create_directories(config / "vaultrix");
    std::filesystem::create_directories(music);
    std::ofstream(config / "vaultrix/defaults") << "vaultrix-defaults 1\n";
    const pid_t ended = ::fork();
    if (ended == 0) {
        ::_exit(0);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(ended, &status, 0), ended);
    const std::filesystem::path killed =
        config / "vaultrix" / (".defaults.vaultrix-" + std::to_string(ended) + "-0.tmp");
    const std::filesystem::path running =
        config / "vaultrix" / (".defaults.vaultrix-" + std::to_string(::getpid()) + "-0.tmp");
    std::ofstream(killed) << "vaultrix-defaults 1\nplaylist_items\ti\t1";
    std::ofstream(running) << "vaultrix-defaults 1\n";

    // Long enough for the game to set up its playlist, which reads the
    // settings.
    const std::filesystem::path err = dirs.bundle() / "err.txt";
    const std::string command = "XDG_CONFIG_HOME=" + config.string() + " " + VX_VAULTRIX +
                                " --headless --frames 100 --bundle " + VX_BUNDLE_DIR +
                                " --documents " + dirs.documents().string() + " --music " +
                                music.string() + " > /dev/null 2> " + err.string();
    ASSERT_EQ(std::system(command.c_str()), 0) << textOf(err);
    EXPECT_EQ(textOf(err), "vaultrix: defaults " + (config / "vaultrix/defaults").string() +
                               ": 1 unfinished save left by a copy that has ended: removed\n");
    EXPECT_FALSE(std::filesystem::exists(killed));
    EXPECT_TRUE(std::filesystem::exists(running));
}

#endif  // VX_VAULTRIX

}  // namespace

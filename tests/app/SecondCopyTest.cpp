// The program holds its saves folder for its whole run: a second copy started
// on the same folder ends at once with one line and status 1, touching no
// save; once the holder is gone, even killed, the folder is free again.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "LockHolder.h"
#include "ShellHarness.h"
#include "platform/FolderLock.h"

namespace {

#ifdef VX_VAULTRIX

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

#endif  // VX_VAULTRIX

}  // namespace

// Whole-file replacement: the new bytes land in full with no temporary left;
// anything at the target that is not a regular file is refused and untouched.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "TempDir.h"
#include "platform/AtomicFile.h"

using platform::AtomicFile;
namespace fs = std::filesystem;

namespace {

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
    ASSERT_TRUE(AtomicFile::write(target, std::string(), error, 0600)) << error;
    EXPECT_EQ(fs::file_size(target), 0u);
    EXPECT_EQ(fs::status(target).permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_FALSE(fs::exists(target + ".tmp"));
}

TEST(AtomicFile, RefusesEverythingButARegularFileAndLeavesItUntouched) {
    platform_test::TempDir dir;
    std::ofstream(dir.file("real.txt")) << "keep me";
    ASSERT_EQ(::mkfifo(dir.file("fifo").c_str(), 0600), 0);
    fs::create_symlink(dir.file("real.txt"), dir.file("link"));
    fs::create_symlink(dir.file("nowhere"), dir.file("dangling"));
    fs::create_directory(dir.file("folder"));

    for (const char* name : {"fifo", "link", "dangling", "folder"}) {
        SCOPED_TRACE(name);
        std::string target = dir.file(name);
        auto before = fs::symlink_status(target).type();
        std::string error;
        EXPECT_FALSE(AtomicFile::write(target, std::string("new"), error));
        EXPECT_EQ(error, target + ": is not a regular file; left untouched");
        EXPECT_EQ(fs::symlink_status(target).type(), before);
        EXPECT_FALSE(fs::exists(fs::symlink_status(target + ".tmp")));

        std::ofstream(dir.file("staged")) << "staged";
        EXPECT_FALSE(AtomicFile::replace(dir.file("staged"), target, error));
        EXPECT_EQ(fs::symlink_status(target).type(), before);
    }
    EXPECT_EQ(atomicFileContent(dir.file("real.txt")), "keep me");
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
}

TEST(AtomicFile, ALinkLeftUnderTheTemporaryNameIsNotFollowed) {
    platform_test::TempDir dir;
    std::ofstream(dir.file("victim")) << "victim";
    fs::create_symlink(dir.file("victim"), dir.file("out.png.tmp"));
    std::string error;
    ASSERT_TRUE(AtomicFile::write(dir.file("out.png"), std::string("frame"), error)) << error;
    EXPECT_EQ(atomicFileContent(dir.file("out.png")), "frame");
    EXPECT_EQ(atomicFileContent(dir.file("victim")), "victim");
    EXPECT_FALSE(fs::exists(fs::symlink_status(dir.file("out.png.tmp"))));
}

TEST(AtomicFile, AMissingFolderIsAnErrorNamingTheTarget) {
    platform_test::TempDir dir;
    std::string target = dir.file("absent/state.bin");
    std::string error;
    EXPECT_FALSE(AtomicFile::write(target, std::string("x"), error));
    EXPECT_EQ(error.rfind(target + ": cannot be written (open: ", 0), 0u) << error;
    EXPECT_FALSE(fs::exists(dir.file("absent")));
}

// Where the bundle is found without --bundle (the first folder of the search
// that holds one), what a wrong --bundle is told, and the documents folder
// made when missing.
#include <gtest/gtest.h>

#include <fstream>

#include "TempDir.h"
#include "platform/Paths.h"

using platform::Paths;
using platform_test::TempDir;

namespace {

// Builds small folder trees in a temporary directory and runs Paths::resolve over tables of
// options, checking the folder chosen or the exact error text. touchFile makes the parent folders
// first, so one call gives both a bundle folder and the file that marks it. The options are given
// C strings, so the strings behind them are named locals that outlive the resolve calls.
void touchFile(const std::filesystem::path& path) {
    std::filesystem::create_directories(path.parent_path());
    std::ofstream(path) << "x";
}

TEST(Paths, BundleIsTheFirstSearchedFolderThatHoldsOne) {
    TempDir dir;
    const std::string program = dir.file("app");      // no bundle beside the program
    const std::string built = dir.file("bundle");     // the build tree's
    const std::string installed = dir.file("share");  // the installed one
    std::filesystem::create_directories(program);
    touchFile(dir.path() / "bundle" / "res.bin");
    touchFile(dir.path() / "share" / "Default.png");
    // Here res.bin is itself a folder, so a search that asked only whether the name exists would
    // stop at decoy.
    std::filesystem::create_directories(dir.path() / "decoy" / "res.bin");  // a folder, not a file
    struct Case {
        std::vector<std::string> search;
        std::string found;
    };
    // The first two cases hold the same folders in opposite order, so position decides between two
    // real bundles; program has neither marking file and is passed over.
    const Case cases[] = {
        {{program, built, installed}, built},
        {{program, installed, built}, installed},
        {{dir.file("decoy"), installed}, installed},
    };
    const std::string documents = dir.file("documents");
    for (const Case& c : cases) {
        Paths::Options options;
        options.documents = documents.c_str();
        options.bundleSearch = c.search;
        Paths paths;
        std::string error;
        ASSERT_TRUE(Paths::resolve(options, paths, error)) << error;
        EXPECT_EQ(paths.bundle(), c.found);
        // The test never creates this folder: the first case needs resolve to make it, the later
        // ones find it there.
        EXPECT_TRUE(std::filesystem::is_directory(paths.documents()));
    }
}

TEST(Paths, MissingOrWrongBundleIsOneMessageSayingWhy) {
    TempDir dir;
    touchFile(dir.path() / "a-file");
    std::filesystem::create_directories(dir.path() / "empty");
    struct Case {
        const char* bundle;
        std::vector<std::string> search;
        std::string message;
    };
    const std::string file = dir.file("a-file");
    const std::string missing = dir.file("missing");
    const std::string empty = dir.file("empty");
    // A given bundle is judged alone and named in the message; a null one turns to the search,
    // whose folders are listed in order.
    const Case cases[] = {
        {file.c_str(), {}, "bundle " + file + " is not a directory"},
        {missing.c_str(), {}, "bundle directory " + missing + " does not exist"},
        {nullptr,
         {empty, missing},
         "no bundle found (looked in " + empty + ", " + missing + "): pass --bundle DIR"},
    };
    const std::string documents = dir.file("documents");
    for (const Case& c : cases) {
        Paths::Options options;
        options.bundle = c.bundle;
        options.documents = documents.c_str();
        options.bundleSearch = c.search;
        Paths paths;
        std::string error;
        EXPECT_FALSE(Paths::resolve(options, paths, error));
        EXPECT_EQ(error, c.message);
    }
}

}  // namespace

// platform::Paths: the bundle and documents directories from the flags, the
// XDG rules and the executable's own path.
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "StorageFixture.h"
#include "platform/Paths.h"

namespace {

using platform::Paths;

// The environment belongs to the whole process, so each test's changes to XDG_DATA_HOME and HOME
// are undone afterwards, or later tests would resolve other directories.
class PathsTest : public vxtest::StorageTest {
  protected:
    void SetUp() override {
        StorageTest::SetUp();
        saveEnv("XDG_DATA_HOME", savedXdg, hadXdg);
        saveEnv("HOME", savedHome, hadHome);
    }
    void TearDown() override {
        restoreEnv("XDG_DATA_HOME", savedXdg, hadXdg);
        restoreEnv("HOME", savedHome, hadHome);
        StorageTest::TearDown();
    }
    // An unset variable and an empty one are different states, so had records which it was. The
    // value is copied because a later setenv may invalidate the pointer from getenv.
    static void saveEnv(const char* name, std::string& value, bool& had) {
        const char* v = std::getenv(name);
        had = v != nullptr;
        value = had ? v : "";
    }
    static void restoreEnv(const char* name, const std::string& value, bool had) {
        if (had) {
            setenv(name, value.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    // The check is an EXPECT because ASSERT cannot be used in a function that returns a value;
    // after a failure the caller gets the Paths as resolve left it.
    Paths resolved(Paths::Options options) {
        Paths paths;
        std::string error;
        EXPECT_TRUE(Paths::resolve(options, paths, error)) << error;
        return paths;
    }

    std::string savedXdg, savedHome;
    bool hadXdg = false, hadHome = false;
};

TEST_F(PathsTest, FlagsWinAndMissingDocumentsAreCreated) {
    // Neither "new" nor "saves" exists, so both levels must be created, and the trailing slashes
    // must not show in the result. The string is a named variable because the options hold only a
    // pointer to its characters.
    std::string docs = (root / "new" / "saves").string() + "//";
    Paths paths = resolved({bundle.c_str(), docs.c_str(), {}});
    ASSERT_TRUE(std::filesystem::is_directory(root / "new" / "saves"));
    EXPECT_EQ(paths.bundle(), std::filesystem::canonical(bundle).string());
    EXPECT_EQ(paths.documents(), std::filesystem::canonical(root / "new" / "saves").string());
}

TEST_F(PathsTest, DocumentsFollowTheXdgRules) {
    // Both variables are set, so the first result shows that XDG_DATA_HOME wins over HOME.
    setenv("XDG_DATA_HOME", (root / "data").c_str(), 1);
    setenv("HOME", (root / "home").c_str(), 1);
    std::string documentsDir = resolved({bundle.c_str(), nullptr, {}}).documents();
    EXPECT_EQ(documentsDir, std::filesystem::canonical(root / "data" / "vaultrix").string());
    // The XDG rules treat an empty value as unset and ignore a relative one, so both fall back to
    // .local/share under HOME.
    for (const char* unusable : {"", "relative/dir"}) {
        setenv("XDG_DATA_HOME", unusable, 1);
        documentsDir = resolved({bundle.c_str(), nullptr, {}}).documents();
        EXPECT_EQ(documentsDir,
                  std::filesystem::canonical(root / "home/.local/share/vaultrix").string());
    }
    // With no flag and neither variable there is nowhere to put the documents; the error must name
    // the flag that would help.
    unsetenv("XDG_DATA_HOME");
    unsetenv("HOME");
    Paths paths;
    std::string error;
    EXPECT_FALSE(Paths::resolve({bundle.c_str(), nullptr, {}}, paths, error));
    EXPECT_NE(error.find("--documents"), std::string::npos) << error;
}

TEST_F(PathsTest, TheBundleDefaultsToTheExecutablesDirectory) {
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe");
    EXPECT_EQ(resolved({nullptr, documents.c_str(), {}}).bundle(),
              std::filesystem::canonical(self.parent_path()).string());
}

TEST_F(PathsTest, UnusableDirectoriesAreClearErrors) {
    writeDoc("plain", vxtest::Bytes{1});
    // These strings must outlive the rows, which keep pointers into them.
    std::string missing = (root / "nowhere").string();
    std::string notADir = doc("plain").string();
    std::string underFile = notADir + "/sub";
    struct Row {
        const char* bundle;
        const char* documents;
        std::string mentions;
    };
    // A missing bundle is an error, whereas a missing documents directory is created if it can be.
    // In the last row it cannot, because its parent is a regular file, and the message must
    // contain that file's path.
    const Row rows[] = {
        {missing.c_str(), documents.c_str(), missing},
        {bundle.c_str(), notADir.c_str(), notADir},
        {bundle.c_str(), underFile.c_str(), notADir},
    };
    for (const Row& row : rows) {
        Paths paths;
        std::string error;
        EXPECT_FALSE(Paths::resolve({row.bundle, row.documents, {}}, paths, error));
        EXPECT_NE(error.find(row.mentions), std::string::npos) << error;
    }
}

}  // namespace

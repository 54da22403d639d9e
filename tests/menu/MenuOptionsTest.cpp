// The menu's options over real record stores in a temporary documents
// directory: defaults for a missing or damaged record, the rewrite on exit,
// the stored orientation at launch, and a failed save.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include <cstdlib>
#include <filesystem>

#include "../framework/TextFixture.h"
#include "JavaStrings.h"
#include "core/RM.h"
#include "java/io/AppPaths.h"
#include "java/io/FileFaults.h"
#include "java/lang/String.h"
#include "javax/microedition/midlet/MIDlet.h"
#include "javax/microedition/rms/RecordStore.h"
#include "menu/Menu.h"

namespace vx::test {
namespace {

using core::RM;
using javax::microedition::rms::RecordStore;

// Used by both the menu and storeOptions, so that a record written by one is found by the other.
const char* const OPTIONS_STORE_NAME = "VX_menuoptions";

JavaPtr<java::lang::String> optionsStoreName() {
    return JavaPtr<java::lang::String>(new java::lang::String(OPTIONS_STORE_NAME));
}

// Opens one store, the options, and writes its defaults: sound on (4) and
// orientation 1 (7).
class OptionsMenu : public menu::Menu {
  public:
    VX_CLASS(OptionsMenu, Menu, "vaultrix.test.OptionsMenu")
    OptionsMenu* VELMinvokeconstructor() {
        Menu::VELMinvokeconstructor();
        return this;
    }
    // The options are the only name in the list, so their index is 0; the tests use that same 0 in
    // isDirty, setRMS and saveStore.
    void initRMS() override {
        JavaPtr<RM::Names> names(new RM::Names(1));
        (*names)[0] = optionsStoreName();
        RM::initRMS(names);
        setOptionsStoreIndex(0);
    }
    // The base class runs first because it creates the array written to below. Without defaults
    // the two values are left alone.
    void setInitialOptions(bool defaults) override {
        Menu::setInitialOptions(defaults);
        if (defaults) {
            options[OPTION_SOUND] = 1;
            options[OPTION_ORIENTATION] = 1;
        }
    }
};

// Keeps the length it is given, which lets a test store records that are too short or too long.
RM::Ints optionInts(const std::vector<int32_t>& values) {
    RM::Ints a(new JArray<int32_t>(static_cast<int32_t>(values.size())));
    for (size_t k = 0; k < values.size(); ++k) {
        (*a)[static_cast<int32_t>(k)] = values[k];
    }
    return a;
}

class MenuOptionsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // mkdtemp replaces the X characters inside the string itself, so pattern holds the real
        // path only after the call.
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-menuopt-XXXXXX");
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        std::filesystem::create_directories(root / "bundle");
        std::filesystem::create_directories(root / "documents");
        // Both paths are members, so the pointers passed to setAppPaths stay valid until TearDown
        // replaces them with null.
        bundlePath = (root / "bundle").string();
        documentsPath = (root / "documents").string();
        vxtest::setUpFramework();
        ::setAppPaths(bundlePath.c_str(), documentsPath.c_str());
        java::io::FileFaults::disarmAll();
        restartStores();
    }
    // The stores are forgotten and the paths cleared before the directory is deleted. The
    // error_code overload keeps a failed removal from throwing out of the clean-up.
    void TearDown() override {
        java::io::FileFaults::disarmAll();
        RM::forgetRMS();
        RecordStore::forgetAllStores();
        ::setAppPaths(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }
    std::filesystem::path root;
    std::string bundlePath;
    std::string documentsPath;
    // Stands in for ending the program: RM and RecordStore drop what they hold in memory while the
    // files stay in the documents directory, so the next launch has to read from disk.
    static void restartStores() {
        RM::forgetRMS();
        RecordStore::forgetAllStores();
    }
    // A previous run left this record.
    static void storeOptions(const std::vector<int32_t>& values) {
        JavaPtr<RM::Names> names(new RM::Names(1));
        (*names)[0] = optionsStoreName();
        RM::initRMS(names);
        RM::setRMS(0, optionInts(values));
        RM::saveStore(0);
        ASSERT_EQ(RM::getRMSError(), 0);
        restartStores();
    }
    // The constructor alone leaves the menu without options; onGameloopStart is the step that
    // opens the store and loads them.
    JavaPtr<OptionsMenu> launch() {
        JavaPtr<OptionsMenu> m = jnew<OptionsMenu>();
        m->VELMinvokeconstructor();
        m->onGameloopStart();
        return m;
    }
    // A menu without options gives an empty list, so a comparison fails with a readable message
    // instead of the test crashing.
    static std::vector<int32_t> optionsOf(const JavaPtr<OptionsMenu>& m) {
        std::vector<int32_t> out;
        RM::Ints o = m->getOptions();
        for (int32_t k = 0; o != nullptr && k < o->length; ++k) {
            out.push_back((*o)[k]);
        }
        return out;
    }
};

// The eight options as OptionsMenu sets them for a new store: all 0 except sound at 4 and
// orientation at 7.
const std::vector<int32_t> DEFAULTS = {0, 0, 0, 0, 1, 0, 0, 1};

// 7 and 9 are one short of and one past the right length, and the filling of 2 would show up if
// any part of the bad record were kept. The second launch reads what the exit wrote: the defaults
// again, now from a record of the right length, so nothing is dirty.
TEST_F(MenuOptionsTest, WrongLengthRecordsGiveDefaultsRewrittenOnExit) {
    for (int32_t length : {7, 9}) {
        SCOPED_TRACE(length);
        storeOptions(std::vector<int32_t>(static_cast<size_t>(length), 2));
        JavaPtr<OptionsMenu> m = launch();
        EXPECT_EQ(optionsOf(m), DEFAULTS);
        m->onExitGame();
        restartStores();
        JavaPtr<OptionsMenu> again = launch();
        EXPECT_EQ(optionsOf(again), DEFAULTS);
        EXPECT_FALSE(RM::isDirty(0)) << "a good record is not rewritten";
        restartStores();
    }
}

TEST_F(MenuOptionsTest, StoredOptionsComeBackAndAChangeMarksDirtyOnce) {
    storeOptions({0, 0, 0, 0, 0, 5, 0, 1});
    JavaPtr<OptionsMenu> m = launch();
    EXPECT_EQ(optionsOf(m), (std::vector<int32_t>{0, 0, 0, 0, 0, 5, 0, 1}));
    EXPECT_FALSE(RM::isDirty(0));
    m->setOption(5, 5);
    EXPECT_FALSE(RM::isDirty(0)) << "an unchanged value marks nothing";
    m->setOption(5, 6);
    EXPECT_TRUE(RM::isDirty(0));
}

// The first menu is never launched, so it has read no store and gives the orientation a menu
// starts with. Of the stored values only 3 is taken over; 7, 0 and -2 leave the start value, and a
// new store brings the default 1.
TEST_F(MenuOptionsTest, StoredOrientationIsAppliedAtLaunch) {
    JavaPtr<OptionsMenu> fresh = jnew<OptionsMenu>();
    fresh->VELMinvokeconstructor();
    const int32_t start = fresh->getLogicalScreenOrientation();
    struct Case {
        std::vector<int32_t> stored;  // empty: a new store
        int32_t orientation;
    } cases[] = {
        {{0, 0, 0, 0, 1, 0, 0, 3}, 3},      {{}, 1},  // the defaults' upright
        {{0, 0, 0, 0, 1, 0, 0, 7}, start},            // not an orientation: logged, kept
        {{0, 0, 0, 0, 1, 0, 0, 0}, start},            // 0 keeps the start
        {{0, 0, 0, 0, 1, 0, 0, -2}, start},
    };
    // Each case needs a documents directory of its own, or the empty case would find the record of
    // the one before. The fixture has already been set up once, so TearDown comes first.
    for (const Case& c : cases) {
        TearDown();
        SetUp();
        if (!c.stored.empty()) {
            storeOptions(c.stored);
        }
        JavaPtr<OptionsMenu> m = launch();
        EXPECT_EQ(m->getLogicalScreenOrientation(), c.orientation)
            << (c.stored.empty() ? -1 : c.stored[7]);
    }
}

TEST_F(MenuOptionsTest, AFailedSaveKeepsTheStoreDirty) {
    JavaPtr<OptionsMenu> m = launch();
    m->setOption(5, 3);
    // Armed only after the launch, so that opening and loading the store are not affected and the
    // save is the step that fails. The store has to stay dirty, or the change would be lost
    // without another attempt to write it.
    java::io::FileFaults::arm(java::io::FileFaults::WRITE);
    testing::internal::CaptureStderr();
    m->executeAction(core::ActionHandler::createAction(menu::Menu::ACTION_SAVE_OPTIONS, 0));
    std::string log = testing::internal::GetCapturedStderr();
    java::io::FileFaults::disarmAll();
    EXPECT_NE(log.find("saving store 0 failed"), std::string::npos) << log;
    EXPECT_TRUE(RM::isDirty(0));
}

TEST_F(MenuOptionsTest, OptionsBeforeLoadingReadZero) {
    JavaPtr<OptionsMenu> m = jnew<OptionsMenu>();
    m->VELMinvokeconstructor();
    EXPECT_EQ(m->getOption(4), 0);
}

// Answers for the version alone and returns null for other keys, so the name is missing. The
// spaces around the value are there to be trimmed.
JavaPtr<java::lang::String> versionOnly(const JavaPtr<java::lang::String>& key) {
    if (key != nullptr &&
        key->equals(JavaPtr<java::lang::String>(new java::lang::String("MIDlet-Version")))) {
        return JavaPtr<java::lang::String>(new java::lang::String(" 1.2 "));
    }
    return nullptr;
}

JavaPtr<java::lang::String> namedVaultrix(const JavaPtr<java::lang::String>& key) {
    if (key != nullptr &&
        key->equals(JavaPtr<java::lang::String>(new java::lang::String("MIDlet-Name")))) {
        return JavaPtr<java::lang::String>(new java::lang::String(" Vaultrix "));
    }
    return nullptr;
}

// Value 0 is the name and value 1 the version. The name is put in upper case and the version is
// not, which is why a missing name reads "NULL" and a missing version "null".
TEST_F(MenuOptionsTest, DescriptorValuesAreTrimmedAndAMissingNameIsNULL) {
    using javax::microedition::midlet::MIDlet;
    JavaPtr<OptionsMenu> m = jnew<OptionsMenu>();
    m->VELMinvokeconstructor();
    MIDlet::setAppPropertyLookup(versionOnly);
    m->loadJadParams();
    EXPECT_EQ(text(m->getJadValue(0)), "NULL");
    EXPECT_EQ(text(m->getJadValue(1)), "1.2");
    MIDlet::setAppPropertyLookup(namedVaultrix);
    // Loading again replaces both values: the version found by the first lookup must not linger.
    m->loadJadParams();
    EXPECT_EQ(text(m->getJadValue(0)), "VAULTRIX");
    EXPECT_EQ(text(m->getJadValue(1)), "null");
    // The lookup is static and would otherwise still answer in later tests.
    MIDlet::setAppPropertyLookup(nullptr);
}

}  // namespace
}  // namespace vx::test

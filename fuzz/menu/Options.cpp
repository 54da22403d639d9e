// Fuzz target: the menu's options record. The input is the whole content of
// the options store, written through the saved-data mirror into a real
// record store; a new run then loads it (loadRMS) and toggles every option.
// Whatever the bytes, the options come out as exactly 8 ints.
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "core/Point.h"
#include "core/RM.h"
#include "core/Rect.h"
#include "core/math/FM.h"
#include "core/temporaries/Temporaries.h"
#include "java/io/AppPaths.h"
#include "java/lang/String.h"
#include "javax/microedition/rms/RecordStore.h"
#include "menu/Menu.h"

namespace {

using core::RM;
using javax::microedition::rms::RecordStore;

// Gives the record layer a list of one name, so store index 0 is the only one in use. The harness
// and the menu's initRMS both come through here, which makes the bytes written and the bytes
// loaded share one record store.
void nameTheStore() {
    JavaPtr<RM::Names> names(new RM::Names(1));
    (*names)[0] = JavaPtr<java::lang::String>(new java::lang::String("VX_fuzzopt"));
    RM::initRMS(names);
}

// The options layer alone: no texts, no sound, actions counted only.
class FuzzOptionsMenu : public menu::Menu {
  public:
    VX_CLASS(FuzzOptionsMenu, Menu, "vaultrix.fuzz.FuzzOptionsMenu")
    FuzzOptionsMenu* VELMinvokeconstructor() {
        Menu::VELMinvokeconstructor();
        return this;
    }
    // Index 0 must match the index the fuzz entry passes to setRMS and saveStore, or the menu
    // would load a store the input never reached.
    void initRMS() override {
        nameTheStore();
        setOptionsStoreIndex(0);
    }
    void detectLanguage() override { setLanguage(0); }
    void executeAction(int32_t) override { ++actions; }
    int actions = 0;
};

// A plain array needs no destructor, so the exit handler can still read the path while static
// objects are being torn down.
char workPath[256];

// Runs at process exit; the error_code overload reports a failed removal through its argument
// instead of throwing there.
void removeWorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(workPath, ignored);
}

void prepare() {
    // The static initialiser runs the setup once per process, on the first input of accepted size;
    // later inputs reuse the directory and the global objects.
    static bool done = [] {
        core::math::FM::FM_globalStaticCreate();
        core::temporaries::Temporaries::Temporaries_globalStaticCreate();
        core::Point::Point_globalStaticCreate();
        core::Rect::Rect_globalStaticCreate();
        RM::RM_globalStaticCreate();
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        // The process id keeps parallel fuzzing processes out of each other's directories.
        std::filesystem::path made = base / ("vx-fuzz-menuopt-" + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        std::snprintf(workPath, sizeof workPath, "%s", made.c_str());
        std::atexit(removeWorkDirectory);
        setAppPaths(made.c_str(), made.c_str());
        return true;
    }();
    (void)done;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The bound also keeps the casts of size to int32_t below exact.
    if (size > 4096) {
        return 0;
    }
    prepare();
    RM::forgetRMS();
    RecordStore::forgetAllStores();
    nameTheStore();
    RM::Bytes blob(new JArray<signed char>(static_cast<int32_t>(size)));
    for (size_t i = 0; i < size; ++i) {
        (*blob)[static_cast<int32_t>(i)] = static_cast<signed char>(data[i]);
    }
    RM::setRMS(0, blob);
    RM::saveStore(0);
    // Both layers are forgotten after the save, so that the menu starts from what was stored and
    // not from state left by the writing half.
    RM::forgetRMS();
    RecordStore::forgetAllStores();

    JavaPtr<FuzzOptionsMenu> m = jnew<FuzzOptionsMenu>();
    m->VELMinvokeconstructor();
    m->loadRMS();
    // Runs one step past each end: with 8 options the indices go from -1 to 8, and only 0 to 7
    // name a real option.
    for (int32_t option = -1; option <= menu::Menu::OPTION_COUNT; ++option) {
        m->toggleOption(option);
        m->getOption(option);
    }
    if (m->getOptions() == nullptr || m->getOptions()->length != menu::Menu::OPTION_COUNT) {
        std::abort();
    }
    m->onExitGame();
    RM::forgetRMS();
    RecordStore::forgetAllStores();
    std::filesystem::remove_all(workPath);
    // The directory is recreated empty because prepare will not make it again, and the next input
    // must not find this one's files.
    std::filesystem::create_directories(workPath);
    return 0;
}

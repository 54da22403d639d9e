// Fuzzes the record-store reader: the input is a store file. The format
// readers must stay inside the bytes and agree with each other; a store opened
// from the file must survive every operation, and a change that succeeds must
// read back, also after a fresh open. Files live in a private directory (on
// /dev/shm when there is one, so the syncs cost nothing), one per process.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/AppPaths.h"
#include "java/lang/Exception.h"
#include "java/lang/String.h"
#include "javax/microedition/rms/RecordEnumeration.h"
#include "javax/microedition/rms/RecordFilter.h"
#include "javax/microedition/rms/RecordStore.h"
#include "javax/microedition/rms/RecordStoreException.h"
#include "javax/microedition/rms/RecordStoreFormat.h"

namespace {

using javax::microedition::rms::RecordEnumeration;
using javax::microedition::rms::RecordFilter;
using javax::microedition::rms::RecordStore;
using javax::microedition::rms::RecordStoreException;
using Format = javax::microedition::rms::RecordStoreFormat;

#define REQUIRE(condition)    \
    do {                      \
        if (!(condition)) {   \
            __builtin_trap(); \
        }                     \
    } while (false)

class AcceptAll : public java::lang::Object, public virtual RecordFilter {
  public:
    VX_CLASS_ID("vaultrix.fuzz.AcceptAll")
    void* castAsTypeID(int32_t id) override {
        return id == RecordFilter::getClassTypeID() ? static_cast<RecordFilter*>(this)
                                                    : Object::castAsTypeID(id);
    }
    bool matches(const JavaPtr<JArray<signed char>>&) override { return true; }
};

int64_t fixedClock() {
    return 1700000000000;
}

constexpr const char* WORK_PREFIX = "vx-fuzz-rms-";

// Directories of earlier runs whose process is gone (libFuzzer ends with
// _Exit, so no exit hook of ours runs).
void removeStaleDirectories(const std::filesystem::path& base) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(base, error)) {
        std::string name = entry.path().filename().string();
        if (name.rfind(WORK_PREFIX, 0) != 0) {
            continue;
        }
        long pid = std::strtol(name.c_str() + std::strlen(WORK_PREFIX), nullptr, 10);
        if (pid > 0 && kill(static_cast<pid_t>(pid), 0) != 0 && errno == ESRCH) {
            std::filesystem::remove_all(entry.path(), error);
        }
    }
}

// This run's directory in plain storage, for the exit hook of a normal exit.
char workPath[4096];

void removeWorkDirectory() {
    std::error_code ignored;
    std::filesystem::remove_all(workPath, ignored);
}

const std::filesystem::path& workDirectory() {
    static const std::filesystem::path dir = [] {
        std::filesystem::path base = std::filesystem::is_directory("/dev/shm")
                                         ? std::filesystem::path("/dev/shm")
                                         : std::filesystem::temp_directory_path();
        removeStaleDirectories(base);
        std::filesystem::path made = base / (WORK_PREFIX + std::to_string(getpid()));
        std::filesystem::create_directories(made);
        std::snprintf(workPath, sizeof workPath, "%s", made.c_str());
        std::atexit(removeWorkDirectory);
        setAppPaths(made.c_str(), made.c_str());
        RecordStore::setClock(fixedClock);
        return made;
    }();
    return dir;
}

void emptyDirectory(const std::filesystem::path& dir) {
    for (const auto& entry : std::filesystem::directory_iterator(dir)) {
        std::filesystem::remove_all(entry.path());
    }
}

JavaPtr<java::lang::String> str(const char* s) {
    return JavaPtr<java::lang::String>(new java::lang::String(s));
}

JavaPtr<JArray<signed char>> bytes(const std::string& s) {
    JavaPtr<JArray<signed char>> a(new JArray<signed char>(static_cast<int32_t>(s.size())));
    for (size_t i = 0; i < s.size(); ++i) {
        (*a)[static_cast<int32_t>(i)] = static_cast<signed char>(s[i]);
    }
    return a;
}

bool sameText(const JavaPtr<JArray<signed char>>& a, const std::string& s) {
    if (a->length != static_cast<int32_t>(s.size())) {
        return false;
    }
    for (size_t i = 0; i < s.size(); ++i) {
        if ((*a)[static_cast<int32_t>(i)] != static_cast<signed char>(s[i])) {
            return false;
        }
    }
    return true;
}

// The readers alone: every extent inside the file, back to back.
void checkFormatReaders(const uint8_t* data, size_t size) {
    Format::Units name;
    if (Format::readName(data, size, name)) {
        REQUIRE(!name.empty() && name.size() <= Format::MAX_NAME_UNITS);
    }
    Format::Header header;
    Format::readHeader(data, size, header);
    for (int format : {0, 1}) {
        Format::Scan scan = Format::scanRecords(data, size, format);
        size_t at = Format::recordsStart(data, size, format);
        REQUIRE(scan.cleanEnd >= at && scan.cleanEnd <= size);
        for (const auto& extent : scan.extents) {
            REQUIRE(extent.offset == at && extent.offset + extent.size <= size);
            Format::recordVerified(data, size, extent, format);
            at += extent.size;
        }
        // The damaged tail starts inside the file, never inside the header.
        const size_t soundEnd = Format::soundEnd(data, size, format);
        REQUIRE(soundEnd <= size && soundEnd >= Format::recordsStart(data, size, format));
        size_t damaged = 0;
        for (const Format::Bytes& piece : Format::damagedPieces(data, size, format)) {
            damaged += piece.size();
        }
        REQUIRE(damaged <= size);
    }
}

// Opens the store the file names and works it; successful changes must read back.
void workStore(const JavaPtr<java::lang::String>& name) {
    JavaPtr<RecordStore> store;
    try {
        store = RecordStore::openRecordStore(name, false);
    } catch (RecordStoreException&) {
        return;  // a damaged header: refused, nothing else to do
    }
    JavaPtr<JArray<int32_t>> ids = store->getRecordIDs();
    for (int32_t i = 0; i < ids->length; ++i) {
        try {
            JavaPtr<JArray<signed char>> record = store->getRecord((*ids)[i]);
            REQUIRE(record != nullptr);
        } catch (RecordStoreException&) {
        }
    }
    JavaPtr<RecordEnumeration> all =
        store->enumerateRecords(JavaPtr<AcceptAll>(new AcceptAll()), nullptr, false);
    std::string added = "fuzz record";
    int32_t id = store->addRecord(bytes(added), 0, static_cast<int32_t>(added.size()));
    REQUIRE(sameText(store->getRecord(id), added));
    // Every listed record, damaged or not, can be overwritten and deleted.
    ids = store->getRecordIDs();
    if (ids->length > 0) {
        const std::string replaced = "replaced";
        store->setRecord((*ids)[0], bytes(replaced), 0, static_cast<int32_t>(replaced.size()));
        REQUIRE(sameText(store->getRecord((*ids)[0]), replaced));
        if ((*ids)[0] != id) {
            store->deleteRecord((*ids)[0]);
        } else {
            added = replaced;
        }
    }
    all->destroy();
    store->closeRecordStore();
    RecordStore::forgetAllStores();
    store = RecordStore::openRecordStore(name, false);
    REQUIRE(sameText(store->getRecord(id), added));
    store->closeRecordStore();
    RecordStore::deleteRecordStore(name);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::filesystem::path& dir = workDirectory();
    emptyDirectory(dir);
    RecordStore::forgetAllStores();
    checkFormatReaders(data, size);
    {
        std::ofstream out(dir / "rs_1", std::ios::binary);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    }
    JavaPtr<java::lang::String> name = RecordStore::getRecordStoreName(str("rs_1"));
    if (name->length() > 0) {
        workStore(name);
    }
    RecordStore::forgetAllStores();
    return 0;
}

// Shared set-up of the storage tests: a fresh temporary bundle and documents
// directory per test (the file layer's roots point at them), no remembered
// record stores, the record-store clock fixed, every file fault disarmed.
#pragma once

#include <gtest/gtest.h>
#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "JArray.h"
#include "JavaPtr.h"
#include "java/io/AppPaths.h"
#include "java/io/FileFaults.h"
#include "java/lang/String.h"
#include "javax/microedition/rms/RecordStore.h"

namespace vxtest {

using Bytes = std::vector<uint8_t>;

inline JavaPtr<java::lang::String> jstr(const std::string& s) {
    return JavaPtr<java::lang::String>(new java::lang::String(s.c_str()));
}

inline JavaPtr<java::lang::String> junits(const std::vector<unsigned short>& units) {
    return JavaPtr<java::lang::String>(
        new java::lang::String(units.data(), static_cast<int32_t>(units.size())));
}

inline JavaPtr<JArray<signed char>> jbytes(const std::string& s) {
    JavaPtr<JArray<signed char>> a(new JArray<signed char>(static_cast<int32_t>(s.size())));
    for (size_t i = 0; i < s.size(); ++i) {
        (*a)[static_cast<int32_t>(i)] = static_cast<signed char>(s[i]);
    }
    return a;
}

inline std::string text(const JavaPtr<JArray<signed char>>& a) {
    return a == nullptr || a->length <= 0
               ? std::string()
               : std::string(reinterpret_cast<char*>(a->data), static_cast<size_t>(a->length));
}

// "766C7366 0001" -> bytes (spaces ignored).
inline Bytes hex(const std::string& digits) {
    Bytes out;
    std::string clean;
    for (char c : digits) {
        if (c != ' ') {
            clean += c;
        }
    }
    for (size_t i = 0; i + 1 < clean.size(); i += 2) {
        out.push_back(static_cast<uint8_t>(std::stoul(clean.substr(i, 2), nullptr, 16)));
    }
    return out;
}

// Root reads and writes whatever the permission bits say. While one of these
// lives, the calling thread loses that override (its effective capabilities
// CAP_DAC_OVERRIDE and CAP_DAC_READ_SEARCH), so a chmod binds it as it binds
// a user; they come back when it ends. For a user it changes nothing.
class PermissionsObeyed {
  public:
    PermissionsObeyed() {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (syscall(SYS_capget, &header_, saved_) != 0) {
            return;
        }
        __user_cap_data_struct without[2] = {saved_[0], saved_[1]};
        without[0].effective &= ~((1u << CAP_DAC_OVERRIDE) | (1u << CAP_DAC_READ_SEARCH));
        changed_ = syscall(SYS_capset, &header_, without) == 0;
    }
    ~PermissionsObeyed() {
        if (changed_) {
            syscall(SYS_capset, &header_, saved_);
        }
    }
    PermissionsObeyed(const PermissionsObeyed&) = delete;
    PermissionsObeyed& operator=(const PermissionsObeyed&) = delete;

  private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool changed_ = false;
};

inline int64_t clockAtZero() {
    return 0;
}

class StorageTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string pattern = (std::filesystem::temp_directory_path() / "vx-storage-XXXXXX");
        char* made = mkdtemp(pattern.data());
        ASSERT_NE(made, nullptr);
        root = made;
        bundle = root / "bundle";
        documents = root / "documents";
        std::filesystem::create_directories(bundle);
        std::filesystem::create_directories(documents);
        setAppPaths(bundle.c_str(), documents.c_str());
        javax::microedition::rms::RecordStore::forgetAllStores();
        javax::microedition::rms::RecordStore::setClock(clockAtZero);
        java::io::FileFaults::disarmAll();
    }

    void TearDown() override {
        java::io::FileFaults::disarmAll();
        javax::microedition::rms::RecordStore::forgetAllStores();
        javax::microedition::rms::RecordStore::setClock(nullptr);
        setAppPaths(nullptr, nullptr);
        std::error_code ignored;
        std::filesystem::remove_all(root, ignored);
    }

    std::filesystem::path doc(const std::string& name) const { return documents / name; }

    Bytes readDoc(const std::string& name) const {
        std::ifstream in(doc(name), std::ios::binary);
        return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }

    void writeDoc(const std::string& name, const Bytes& bytes) const {
        std::ofstream out(doc(name), std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }

    // Sorted names of the documents directory.
    std::vector<std::string> listDocs() const {
        std::vector<std::string> names;
        for (const auto& entry : std::filesystem::directory_iterator(documents)) {
            names.push_back(entry.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

    std::filesystem::path root;
    std::filesystem::path bundle;
    std::filesystem::path documents;
};

}  // namespace vxtest

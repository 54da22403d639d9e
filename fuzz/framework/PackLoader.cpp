// Fuzz target: the resource loader over an in-memory bundle. The input is a
// list of files, each a name byte (255: res.bin, 0-31: g<n>.bin, 32-254:
// r<n>.bin), a 16-bit big-endian length and the bytes. The target preloads
// sub-pack 0 (read from the index at its head), drives the main-pack loader to its end and then
// touches every id through the getters and table reads (sub-pack swaps, own files).
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include <cstring>

#include "core/RM.h"
#include "java/io/ByteArrayInputStream.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"

namespace {

std::map<std::string, std::vector<uint8_t>>& files() {
    static std::map<std::string, std::vector<uint8_t>> table;
    return table;
}

JavaPtr<java::io::InputStream> open(const JavaPtr<java::lang::String>& path) {
    auto found = files().find(path->val());
    if (found == files().end()) {
        return nullptr;
    }
    JavaPtr<JArray<signed char>> bytes(
        new JArray<signed char>(static_cast<int32_t>(found->second.size())));
    if (!found->second.empty()) {
        std::memcpy(bytes->data, found->second.data(), found->second.size());
    }
    return jnew<java::io::ByteArrayInputStream>(bytes);
}

void splitFiles(const uint8_t* data, size_t size) {
    files().clear();
    size_t at = 0;
    while (at + 3 <= size) {
        int name = data[at];
        size_t length = (static_cast<size_t>(data[at + 1]) << 8) | data[at + 2];
        at += 3;
        length = std::min(length, size - at);
        std::string path = name == 255 ? "/res.bin"
                           : name < 32 ? "/g" + std::to_string(name) + ".bin"
                                       : "/r" + std::to_string(name) + ".bin";
        files()[path].assign(data + at, data + at + length);
        at += length;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using core::RM;
    splitFiles(data, size);
    RM::RM_globalStaticCreate();
    java::lang::Class::setResourceOpener(&open);
    RM::dropAll();
    RM::preloadPack(0);
    for (int calls = 0; calls < 2000 && RM::load(); ++calls) {
    }
    for (int id = -1; id <= RM::MAX_RESOURCES; ++id) {
        RM::getValue(id, 0, 0);
        RM::getValue(id, 1, 2);
        RM::getValue(id, 3);
        RM::getWidth(id);
        RM::getLength(id);
        RM::getNumChildren(id, 0);
        RM::getLink(id, 0, 1);
        RM::setValue(id, 0, 1, 5);
    }
    RM::reload(40);
    RM::unloadPack(0);
    RM::get(RM::addResource(nullptr, 4, 1, 1));
    return 0;
}

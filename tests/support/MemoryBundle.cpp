/*
 * Answers resource lookups from a table of byte vectors and counts the opens that succeed. The
 * table and counts are process-wide, so each install() replaces what an earlier test left.
 */
#include "MemoryBundle.h"

#include <algorithm>
#include <cstring>

#include "core/RM.h"
#include "java/lang/Class.h"
#include "java/lang/String.h"

namespace testsupport {

namespace {

std::map<std::string, int>& openCounts() {
    static std::map<std::string, int> counts;
    return counts;
}

// Strips one leading slash, so "/res.bin" finds the key "res.bin". An unknown name gives null and
// is not counted.
JavaPtr<java::io::InputStream> open(const JavaPtr<java::lang::String>& path) {
    std::string name = path->val();
    if (!name.empty() && name[0] == '/') {
        name.erase(0, 1);
    }
    auto found = MemoryBundle::files().find(name);
    if (found == MemoryBundle::files().end()) {
        return nullptr;
    }
    ++openCounts()[name];
    return byteStream(found->second);
}

}  // namespace

JavaPtr<java::io::ByteArrayInputStream> byteStream(const std::vector<uint8_t>& bytes) {
    JavaPtr<JArray<signed char>> array(new JArray<signed char>(static_cast<int32_t>(bytes.size())));
    // An empty vector's data() may be null, which memcpy must not receive.
    if (!bytes.empty()) {
        std::memcpy(array->data, bytes.data(), bytes.size());
    }
    return jnew<java::io::ByteArrayInputStream>(array);
}

MemoryBundle::Files& MemoryBundle::files() {
    static Files table;
    return table;
}

void MemoryBundle::install(const Files& served) {
    files() = served;
    openCounts().clear();
    core::RM::RM_globalStaticCreate();
    java::lang::Class::setResourceOpener(&open);
    // Discards packs RM already holds, so later loads go through the new opener.
    core::RM::dropAll();
}

int MemoryBundle::opens(const std::string& name) {
    // find() avoids adding an entry for a file never opened.
    auto found = openCounts().find(name);
    return found == openCounts().end() ? 0 : found->second;
}

}  // namespace testsupport

#include "MemoryBundle.h"

#include <algorithm>
#include <cstring>

#include "core/RM.h"
#include "java/lang/String.h"

namespace testsupport {

namespace {

std::map<std::string, int>& openCounts() {
    static std::map<std::string, int> counts;
    return counts;
}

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
    return JavaPtr<java::io::InputStream>(new MemoryInputStream(found->second));
}

}  // namespace

int32_t MemoryInputStream::read() {
    return pos < bytes.size() ? bytes[pos++] : -1;
}

int32_t MemoryInputStream::read(const JavaPtr<JArray<signed char>>& b, int32_t off, int32_t len) {
    if (pos >= bytes.size()) {
        return -1;
    }
    size_t n = std::min(bytes.size() - pos, static_cast<size_t>(len));
    std::memcpy(b->data + off, bytes.data() + pos, n);
    pos += n;
    return static_cast<int32_t>(n);
}

MemoryBundle::Files& MemoryBundle::files() {
    static Files table;
    return table;
}

void MemoryBundle::install(const Files& served) {
    files() = served;
    openCounts().clear();
    core::RM::RM_globalStaticCreate();
    core::RM::setOpener(&open);
    core::RM::dropAll();
}

int MemoryBundle::opens(const std::string& name) {
    auto found = openCounts().find(name);
    return found == openCounts().end() ? 0 : found->second;
}

}  // namespace testsupport

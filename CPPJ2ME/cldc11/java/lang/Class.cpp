#include "java/lang/Class.h"

#include <atomic>
#include <cstring>

#include "java/lang/String.h"

namespace java::lang {

namespace {

struct Row {
    const char* name;
    Class::Factory factory;
};

// Constant-initialised and trivially destructible: no static constructor or
// exit-time destructor.
Row registry[Class::MAX_REGISTERED];
std::atomic<int> registrySize{0};

// The registered row whose name equals the string's text, or null.
const Row* findRow(const JavaPtr<String>& name) {
    if (name == nullptr) {
        return nullptr;
    }
    int n = registrySize.load(std::memory_order_acquire);
    int length = name->length();
    for (int i = 0; i < n; ++i) {
        const Row& row = registry[i];
        if (row.name == nullptr || static_cast<int>(std::strlen(row.name)) != length) {
            continue;
        }
        bool same = true;
        for (int c = 0; c < length && same; ++c) {
            same = name->charAt(c) == static_cast<unsigned char>(row.name[c]);
        }
        if (same) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

Class::~Class() = default;

JavaPtr<String> Class::toString() {
    if (name == nullptr || name->length() == 0) {
        return JavaPtr<String>(new String("void"));
    }
    JavaPtr<String> prefix(new String(isInterface() ? "interface " : "class "));
    return prefix + name;
}

JavaPtr<String> Class::getName() {
    return name;
}

bool Class::isArray() {
    return false;
}

bool Class::isAssignableFrom(const JavaPtr<Class>&) {
    return false;
}

bool Class::isInstance(const JavaPtr<Object>&) {
    return false;
}

bool Class::isInterface() {
    return newInstance() == nullptr;
}

JavaPtr<Object> Class::newInstance() {
    const Row* row = findRow(name);
    if (row == nullptr || row->factory == nullptr) {
        return nullptr;
    }
    try {
        return row->factory();
    } catch (...) {
        return nullptr;
    }
}

JavaPtr<Class> Class::forName(const JavaPtr<String>& name) {
    if (findRow(name) == nullptr) {
        return nullptr;
    }
    JavaPtr<Class> result(new Class());
    result->name = name;
    return result;
}

bool Class::registerClass(const char* dottedName, Factory factory) {
    int n = registrySize.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i) {
        if (registry[i].name != nullptr && std::strcmp(registry[i].name, dottedName) == 0) {
            registry[i].factory = factory;
            return true;
        }
    }
    if (n == MAX_REGISTERED) {
        return false;
    }
    registry[n] = Row{dottedName, factory};
    registrySize.store(n + 1, std::memory_order_release);
    return true;
}

void Class::unregisterClass(const char* dottedName) {
    int n = registrySize.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i) {
        if (registry[i].name != nullptr && std::strcmp(registry[i].name, dottedName) == 0) {
            registry[i].factory = nullptr;
            registry[i].name = nullptr;
        }
    }
}

}  // namespace java::lang

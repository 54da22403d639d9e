/*
 * Keeps a fixed table of names and factories and builds class objects from it. forName only checks
 * that a row exists and stores the name; newInstance looks the row up again, so a row removed in
 * between makes it answer null. toString asks isInterface, which in turn runs newInstance.
 * Resources go through the installed opener or, without one, the bundle directory.
 */
#include "java/lang/Class.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "java/io/InputStream.h"
#include "java/io/StdioInputStream.h"
#include "java/lang/String.h"

namespace java::lang {

namespace {

// A null name marks a removed row, which lookups skip. The name pointer is kept as passed, not
// copied.
struct Row {
    const char* name;
    Class::Factory factory;
};

// Constant-initialised and trivially destructible: no static constructor or
// exit-time destructor.
Row registry[Class::MAX_REGISTERED];
std::atomic<int> registrySize{0};

std::atomic<Class::ResourceOpener> resourceOpener{nullptr};
// malloc'd copy of the bundle directory; null means ".".
std::atomic<char*> bundleDirectory{nullptr};

// The stand-in opener: the name's 8-bit text under the bundle directory.
JavaPtr<java::io::InputStream> openFromBundleDirectory(const JavaPtr<String>& name) {
    const char* directory = bundleDirectory.load(std::memory_order_acquire);
    std::string path = directory == nullptr ? "." : directory;
    const char* text = name->val();
    // Under the default directory, "a.png" and "/a.png" both become "./a.png".
    if (text[0] != '/') {
        path += '/';
    }
    path += text;
    return java::io::StdioInputStream::open(path.c_str());
}

// The registered row whose name equals the string's text, or null.
const Row* findRow(const JavaPtr<String>& name) {
    if (name == nullptr) {
        return nullptr;
    }
    // This acquire pairs with the release in registerClass, so the rows below n are seen filled
    // in.
    int n = registrySize.load(std::memory_order_acquire);
    int length = name->length();
    for (int i = 0; i < n; ++i) {
        const Row& row = registry[i];
        if (row.name == nullptr || static_cast<int>(std::strlen(row.name)) != length) {
            continue;
        }
        bool same = true;
        for (int c = 0; c < length && same; ++c) {
            // Without the unsigned cast, a byte such as 0xE9 would be negative where char is
            // signed and never match its unit.
            same = name->charAt(c) == static_cast<unsigned char>(row.name[c]);
        }
        if (same) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace

Class::Class() : name(new String()) {}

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

JavaPtr<java::io::InputStream> Class::getResourceAsStream(const JavaPtr<String>& resource) {
    if (resource == nullptr || resource->length() == 0) {
        return nullptr;
    }
    ResourceOpener opener = resourceOpener.load(std::memory_order_acquire);
    return opener != nullptr ? opener(resource) : openFromBundleDirectory(resource);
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
    // Decided by trying to create an instance: a missing row, a null factory, or a factory that
    // throws or answers null counts as an interface. Otherwise the new object is dropped again, so
    // the factory's side effects happen here and in toString too.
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
        // Whatever the factory throws ends here as null.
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
    // The row is written before the count that publishes it; the reverse order could show a reader
    // an empty row.
    registry[n] = Row{dottedName, factory};
    registrySize.store(n + 1, std::memory_order_release);
    return true;
}

void Class::unregisterClass(const char* dottedName) {
    int n = registrySize.load(std::memory_order_relaxed);
    for (int i = 0; i < n; ++i) {
        if (registry[i].name != nullptr && std::strcmp(registry[i].name, dottedName) == 0) {
            // The count stays as it is, so the other rows keep their places; registering the name
            // again appends a new row.
            registry[i].factory = nullptr;
            registry[i].name = nullptr;
        }
    }
}

void Class::setResourceOpener(ResourceOpener opener) {
    resourceOpener.store(opener, std::memory_order_release);
}

void Class::setBundleDirectory(const char* directory) {
    char* copy = directory == nullptr ? nullptr : strdup(directory);
    // exchange hands back the previous copy, so each copy is freed once; free accepts the initial
    // null.
    std::free(bundleDirectory.exchange(copy, std::memory_order_acq_rel));
}

}  // namespace java::lang

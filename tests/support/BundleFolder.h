// Loads the built bundle straight from its folder through core::RM, as the
// program does: no resource opener, every pack read from the files. Callers
// check core::RM::loadFailed() and the tables they need afterwards.
// Header-only; the tests and benchmarks that use it link the core layer.
#pragma once

#include "core/RM.h"
#include "java/lang/Class.h"

namespace testsupport {

// Drops whatever core::RM holds and loads every pack found in dir.
inline void loadBundleFolder(const char* dir) {
    java::lang::Class::setResourceOpener(nullptr);
    java::lang::Class::setBundleDirectory(dir);
    core::RM::dropAll();
    while (core::RM::load()) {
    }
}

}  // namespace testsupport

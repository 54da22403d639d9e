/*
 * Creates the loader's static objects on first use; statics() runs the creation step before each
 * access.
 */
#include "core/AsyncLoader.h"

#include "StaticHolder.h"

namespace core {

namespace {
StaticHolder<AsyncLoader::Statics> asyncLoaderStatics;
}

void AsyncLoader::AsyncLoader_globalStaticCreate() {
    Statics& s = asyncLoaderStatics.create();
    // Repeated calls must keep the first objects, or threads could lock different ones.
    if (s.sync == nullptr) {
        s.sync = jnew<java::lang::Object>();
        s.staticLock_core_AsyncLoader = jnew<java::lang::Object>();
    }
}

AsyncLoader::Statics& AsyncLoader::statics() {
    AsyncLoader_globalStaticCreate();
    return asyncLoaderStatics.get();
}

}  // namespace core

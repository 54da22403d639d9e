// core::AsyncLoader: the statics of an asynchronous loader that the game
// keeps but never runs: three null references and two plain objects used
// only as monitors. AsyncLoader_globalStaticCreate makes them at start-up.
#pragma once

#include "JavaPtr.h"
#include "java/lang/Object.h"

namespace core {

class AsyncLoader : public java::lang::Object {
  public:
    VX_CLASS(AsyncLoader, Object, "core.AsyncLoader")

    struct Statics {
        JavaPtr<java::lang::Object> currentData;
        JavaPtr<java::lang::Object> currentImage;
        JavaPtr<java::lang::Object> timer;
        JavaPtr<java::lang::Object> sync;
        JavaPtr<java::lang::Object> staticLock_core_AsyncLoader;
    };

    static void AsyncLoader_globalStaticCreate();
    // The statics (made on first use if the set-up has not run).
    static Statics& statics();
};

}  // namespace core

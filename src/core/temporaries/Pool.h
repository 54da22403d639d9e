// core::temporaries::Pool<T>: the pool of temporaries of one math class, the
// one implementation behind every class's getLocal / freeLocal. Its statics
// are the class's `locals` (the instances; element i is stack position i),
// `localStackPtr` (positions now taken) and `CLASSNAME` (the dotted name the
// pool creates instances by). Temporaries are taken and given back in strict
// reverse order; an instance keeps whatever its last user left in it and
// stays owned by the pool. Debug builds assert that a give-back is the top.
// Local and Scope give a temporary back when a scope ends, exceptions
// included. No locks: the game loop thread (or start-up) uses the pools.
#pragma once

#include <cassert>
#include <cstdint>
#include <cstdio>

#include "JavaPtr.h"
#include "StaticHolder.h"
#include "core/temporaries/Temporaries.h"
#include "java/lang/IllegalStateException.h"
#include "java/lang/String.h"
#include "java/util/Vector.h"
#include "platform/Log.h"

namespace core::temporaries {

template <class T>
class Pool {
  public:
    struct Statics {
        JavaPtr<java::util::Vector> locals;
        int32_t localStackPtr = 0;
        JavaPtr<java::lang::String> CLASSNAME;
    };

    Pool() = delete;

    // Creates the empty pool of instances named className (a literal); later
    // calls keep the existing pool.
    static void create(const char* className) {
        if (holder.exists()) {
            return;
        }
        Statics& s = holder.create();
        s.locals = jnew<java::util::Vector>();
        s.CLASSNAME = JavaPtr<java::lang::String>(new java::lang::String(className));
    }

    static const JavaPtr<java::util::Vector>& locals() { return holder->locals; }
    static int32_t& localStackPtr() { return holder->localStackPtr; }
    static const JavaPtr<java::lang::String>& CLASSNAME() { return holder->CLASSNAME; }

    // The temporary at the next stack position (created on first reach).
    static JavaPtr<T> getLocal() {
        Statics& s = holder.get();
        JavaPtr<T> local = Temporaries::allocate(s.locals, s.localStackPtr, s.CLASSNAME);
        if (local == nullptr) {
            platform::Log::write("Pool: the registry made something else than a \"%s\"",
                                 s.CLASSNAME->val());
            throw java::lang::IllegalStateException();
        }
        ++s.localStackPtr;
        return local;
    }

    // Gives back the top temporary; the argument is only checked in debug
    // builds.
    static void freeLocal([[maybe_unused]] const JavaPtr<T>& local) {
        Statics& s = holder.get();
        assert(s.localStackPtr > 0 && "more temporaries given back than taken");
        assert(s.locals->elementAt(s.localStackPtr - 1) == local &&
               "temporaries must be given back in reverse order of taking");
        --s.localStackPtr;
    }

    // A temporary for the length of a scope.
    class Local {
      public:
        Local() : object(getLocal()) {}
        ~Local() { freeLocal(object); }
        Local(const Local&) = delete;
        Local& operator=(const Local&) = delete;

        T* operator->() const { return object.get(); }
        T& operator*() const { return *object; }
        const JavaPtr<T>& get() const { return object; }
        operator const JavaPtr<T>&() const { return object; }

      private:
        JavaPtr<T> object;
    };

    // Restores the stack position it found when the scope ends, for code that
    // takes and gives back with getLocal / freeLocal by hand.
    class Scope {
      public:
        Scope() : saved(localStackPtr()) {}
        ~Scope() { localStackPtr() = saved; }
        Scope(const Scope&) = delete;
        Scope& operator=(const Scope&) = delete;

      private:
        int32_t saved;
    };

  private:
    static inline StaticHolder<Statics> holder;
};

}  // namespace core::temporaries

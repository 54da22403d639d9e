/*
 * Holds the profiler's shared state and builds it on first access through statics().
 */
#include "debug/Profiler.h"

#include "StaticHolder.h"

namespace debug {

namespace {
StaticHolder<Profiler::Statics> profilerStatics;
}

void Profiler::Profiler_globalStaticCreate() {
    Statics& s = profilerStatics.create();
    if (s.TOTAL == nullptr) {
        s.TOTAL = JavaPtr<java::lang::String>(new java::lang::String("[total]"));
        // TOTAL must be set before this call, because clear names the new root node with it.
        clear();
    }
}

void Profiler::clear() {
    Statics& s = profilerStatics.create();
    s.mTree = jnew<ProfileNode>(s.TOTAL);
    s.mFlatNodes = jnew<java::util::Hashtable>();
    s.mCurrentNode = s.mTree;
}

Profiler::Statics& Profiler::statics() {
    Profiler_globalStaticCreate();
    return profilerStatics.get();
}

}  // namespace debug

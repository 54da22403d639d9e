// debug::Profiler: the root of the development profiler's node tree (named
// TOTAL) and the node now timed. clear() starts a new tree. Only the static
// set-up runs in the game; the flat node table and PROFILE_TYPE are kept for
// the tools that read them and filled by nothing.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "debug/ProfileNode.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"
#include "java/util/Hashtable.h"

namespace debug {

class Profiler : public java::lang::Object {
  public:
    VX_CLASS(Profiler, Object, "debug.Profiler")

    static constexpr int32_t PROFILE_TYPE = 1;

    struct Statics {
        JavaPtr<java::lang::String> TOTAL;  // "[total]"
        JavaPtr<ProfileNode> mTree;
        JavaPtr<ProfileNode> mCurrentNode;
        JavaPtr<java::util::Hashtable> mFlatNodes;
    };

    static void Profiler_globalStaticCreate();
    static void clear();
    static Statics& statics();
};

}  // namespace debug

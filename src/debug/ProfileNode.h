// debug::ProfileNode: one named timing node of the development profiler.
// start/stop nest; the time between the outermost start and its stop is
// added to totalTime (milliseconds, truncated to 32 bits). Children are kept
// newest first through firstChild / nextSibling. The parent link is a
// borrowed pointer (the parent owns its children), so a tree is freed when
// its root goes. Nothing in the game drives the profiler.
#pragma once

#include <cstdint>

#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "java/lang/String.h"

namespace debug {

class ProfileNode : public java::lang::Object {
  public:
    ProfileNode() noexcept = default;
    ~ProfileNode() override;

    VX_CLASS(ProfileNode, Object, "debug.ProfileNode")

    ProfileNode* VELMinvokeconstructor(const JavaPtr<java::lang::String>& nodeName);

    // The child whose name is == to childName (the string identity test),
    // created when there is none.
    virtual JavaPtr<ProfileNode> getChild(const JavaPtr<java::lang::String>& childName);
    virtual void start();
    // True exactly when the outermost start has been matched.
    virtual bool stop();

    JavaPtr<java::lang::String> name;
    int32_t totalTime = 0;  // milliseconds
    int64_t startTime = 0;  // milliseconds, at the outermost start
    int32_t calls = 0;
    int32_t depth = 0;
    JavaPtr<ProfileNode> firstChild;
    JavaPtr<ProfileNode> nextSibling;
    ProfileNode* parent = nullptr;
    int32_t childCount = 0;
};

}  // namespace debug

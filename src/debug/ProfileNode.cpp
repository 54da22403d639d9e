/*
 * Times nested start/stop pairs and finds or creates child nodes in a linked sibling list.
 */
#include "debug/ProfileNode.h"

#include "java/lang/System.h"

namespace debug {

ProfileNode::~ProfileNode() {
    // Unlink the sibling chain iteratively: a long chain must not recurse.
    JavaPtr<ProfileNode> next = firstChild;
    firstChild = nullptr;
    // A count of 1 means only next holds the node, so it dies on reassignment, its link already
    // cleared. A node held elsewhere ends the walk and keeps its siblings.
    while (next != nullptr && next->getRefCount() == 1) {
        JavaPtr<ProfileNode> after = next->nextSibling;
        next->nextSibling = nullptr;
        next = after;
    }
}

ProfileNode* ProfileNode::VELMinvokeconstructor(const JavaPtr<java::lang::String>& nodeName) {
    name = nodeName;
    return this;
}

JavaPtr<ProfileNode> ProfileNode::getChild(const JavaPtr<java::lang::String>& childName) {
    for (JavaPtr<ProfileNode> child = firstChild; child != nullptr; child = child->nextSibling) {
        if (child->name == childName) {
            return child;
        }
    }
    JavaPtr<ProfileNode> made = jnew<ProfileNode>(childName);
    made->parent = this;
    made->nextSibling = firstChild;
    firstChild = made;
    ++childCount;
    return made;
}

void ProfileNode::start() {
    if (++depth == 1) {
        startTime = java::lang::System::currentTimeMillis();
    }
    ++calls;
}

bool ProfileNode::stop() {
    // Starts at 1000 and 1010 with stops at 1030 and 1050 add 50 once, since only the stop that
    // returns depth to 0 counts.
    if (--depth == 0 && calls != 0) {
        totalTime += static_cast<int32_t>(java::lang::System::currentTimeMillis() - startTime);
    }
    return depth == 0;
}

}  // namespace debug

// The development aids' static set-ups and the profiler's timing nodes.
#include <gtest/gtest.h>

#include "core/AsyncLoader.h"
#include "core/RM.h"
#include "core/util/HashtableFast.h"
#include "debug/Debug.h"
#include "debug/Profiler.h"

namespace {

using debug::ProfileNode;
using java::lang::String;

TEST(DebugProfiler, StaticSetUpsMakeTheirStateOnce) {
    core::RM::RM_globalStaticCreate();
    core::AsyncLoader::AsyncLoader_globalStaticCreate();
    core::util::HashtableFast::HashtableFast_globalStaticCreate();
    debug::Debug::Debug_globalStaticCreate();
    debug::Profiler::Profiler_globalStaticCreate();

    auto& loader = core::AsyncLoader::statics();
    EXPECT_EQ(loader.currentData, nullptr);
    EXPECT_EQ(loader.timer, nullptr);
    ASSERT_NE(loader.sync, nullptr);
    EXPECT_NE(loader.sync, loader.staticLock_core_AsyncLoader);
    // A repeated set-up must keep the same lock object. If it made a new one, a thread holding the
    // old lock would no longer keep out a thread taking the new one.
    auto sync = loader.sync;
    core::AsyncLoader::AsyncLoader_globalStaticCreate();
    EXPECT_EQ(core::AsyncLoader::statics().sync, sync);

    EXPECT_EQ(debug::Debug::sConsoleMessages()->size(), 0);
    debug::Debug::log(JavaPtr<String>(new String("ignored")), 3);
    EXPECT_EQ(debug::Debug::sConsoleMessages()->size(), 0);

    auto& profiler = debug::Profiler::statics();
    EXPECT_STREQ(profiler.mTree->name->val(), "[total]");
    EXPECT_EQ(profiler.mCurrentNode, profiler.mTree);
    // Taken before clear(), which must put a new root in place rather than empty the old one.
    auto before = profiler.mTree;
    debug::Profiler::clear();
    EXPECT_NE(debug::Profiler::statics().mTree, before);
}

// Only the outermost start sets startTime, and only the stop that matches it returns true and adds
// to totalTime. Two starts still count as two calls, and the inner stop leaves the total at 0.
TEST(DebugProfiler, NestedStartsCountCallsAndTimeOnlyTheOutermost) {
    auto node = jnew<ProfileNode>(JavaPtr<String>(new String("frame")));
    node->start();
    int64_t first = node->startTime;
    node->start();
    EXPECT_EQ(node->startTime, first);
    EXPECT_FALSE(node->stop());
    EXPECT_EQ(node->totalTime, 0);
    EXPECT_TRUE(node->stop());
    EXPECT_EQ(node->calls, 2);
    // Zero is allowed, as the clock may not advance between start and stop.
    EXPECT_GE(node->totalTime, 0);
}

// getChild makes a node when no child has the name and puts it in front, so after "draw" and
// "tick" the list runs tick, draw. The second "draw" is a different String object with the same
// text: it finds the first node and the count stays 2.
TEST(DebugProfiler, ChildrenAreFoundByLiteralNameAndListedNewestFirst) {
    auto root = jnew<ProfileNode>(JavaPtr<String>(new String("[total]")));
    auto a = root->getChild(JavaPtr<String>(new String("draw")));
    auto b = root->getChild(JavaPtr<String>(new String("tick")));
    EXPECT_EQ(root->getChild(JavaPtr<String>(new String("draw"))), a);
    EXPECT_EQ(root->childCount, 2);
    EXPECT_EQ(root->firstChild, b);
    EXPECT_EQ(b->nextSibling, a);
    EXPECT_EQ(a->parent, root.get());
}

}  // namespace

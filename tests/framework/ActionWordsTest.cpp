// Action and condition words: packing, signed and unsigned parameters, and
// the conditions the framework answers itself.
#include <gtest/gtest.h>

#include <cstdint>

#include "FakeLoopClock.h"
#include "core/ActionHandler.h"

namespace {

using core::ActionHandler;

struct PackingCase {
    int32_t type, param;
    int32_t word;
};

// The type fills the low 10 bits and the signed parameter the 22 above. For type 6 and parameter
// -1, the shifted parameter is 0xfffffc00, and adding 6 gives 0xfffffc06. Reading it back needs an
// arithmetic shift, or -1 would return as a large positive number.
TEST(ActionWords, PackTypeLowAndSignedParameterAbove) {
    const PackingCase cases[] = {
        {6, -1, static_cast<int32_t>(0xfffffc06u)},
        {3, 5, 3 | (5 << 10)},
        {1023, 0x1fffff, 0x7fffffff},
        {0, INT32_MIN >> 10, INT32_MIN},
    };
    for (const PackingCase& c : cases) {
        SCOPED_TRACE(::testing::Message() << "type " << c.type << " param " << c.param);
        EXPECT_EQ(ActionHandler::createAction(c.type, c.param), c.word);
        EXPECT_EQ(ActionHandler::createCondition(c.type, c.param), c.word);
        EXPECT_EQ(ActionHandler::getAction(c.word), c.type);
        EXPECT_EQ(ActionHandler::getCondition(c.word), c.type);
        EXPECT_EQ(ActionHandler::getActionParam(c.word), c.param);
        EXPECT_EQ(ActionHandler::getConditionParam(c.word), c.param);
    }
    // The type is not masked: 1024 spills into the parameter.
    EXPECT_EQ(ActionHandler::createAction(1024, 0), ActionHandler::createAction(0, 1));
}

TEST(ActionWords, TwoParameterConditionsReadUnsignedElevenBitFields) {
    JavaPtr<ActionHandler> handler = jnew<ActionHandler>();
    // Parameter 0 sits in bits 10 to 20 and parameter 1 in bits 21 to 31. Only bit 31 is set in
    // the upper field, which is worth 1024 there; a signed shift would give -1024 instead.
    int32_t word = static_cast<int32_t>(0x80000000u) | (2047 << 10) | 9;
    EXPECT_EQ(handler->getConditionParam0(word), 2047);
    EXPECT_EQ(handler->getConditionParam1(word), 1024);
    EXPECT_EQ(handler->getConditionParam1(-1), 2047);
    int32_t both = 4 | (17 << 10) | (300 << 21);
    EXPECT_EQ(handler->getConditionParam0(both), 17);
    EXPECT_EQ(handler->getConditionParam1(both), 300);
}

TEST(ActionWords, FrameworkConditions) {
    vx::test::FakeLoopClock clock(5000);
    JavaPtr<ActionHandler> handler = jnew<ActionHandler>();
    const int32_t timer0 = ActionHandler::createCondition(2, 0);
    const int32_t timer2 = ActionHandler::createCondition(2, 2);

    // Type 1 holds whatever its parameter is, while the zero word and type 3 are false in the
    // plain handler.
    EXPECT_TRUE(handler->evaluateCondition(ActionHandler::createCondition(1, 77)));
    EXPECT_FALSE(handler->evaluateCondition(0));
    EXPECT_FALSE(handler->evaluateCondition(ActionHandler::createCondition(3, 5)));

    EXPECT_FALSE(handler->evaluateCondition(timer0));
    // A timer condition turns true only through a tick that finds the time used up. The first tick
    // comes with the clock still at 5000, so 0 of 10 has passed; the second comes at 5010.
    handler->timerStart(0, 10);
    handler->timerTick();
    EXPECT_FALSE(handler->evaluateCondition(timer0));
    clock.advance(10);
    handler->timerTick();
    EXPECT_TRUE(handler->evaluateCondition(timer0));
    // Restarting an expired timer makes its condition false at once, with no tick in between.
    handler->timerStart(0, 10);
    EXPECT_FALSE(handler->evaluateCondition(timer0));

    // Timer indices come from data; only 0 and 1 exist.
    handler->timerStart(2, 0);
    clock.advance(48);
    handler->timerTick();
    EXPECT_FALSE(handler->evaluateCondition(timer2));
    // A negative index is answered with false as well, like one past the end.
    EXPECT_FALSE(handler->evaluateCondition(ActionHandler::createCondition(2, -1)));

    // The empty action and type 6 with parameter -1 must both leave the handler not running.
    handler->executeAction(0);
    handler->executeAction(ActionHandler::createAction(6, -1));
    EXPECT_FALSE(handler->isRunning());
}

}  // namespace

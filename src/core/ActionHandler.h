// core::ActionHandler: action and condition words, the plain ints through
// which game data (menu tables, widget rows, cheat rows) says what to do and
// what must hold. A word's type is in bits 0 to 9; an action's parameter, or a
// condition's single parameter, is the signed rest (bits 10 to 31); a
// condition's two-parameter form holds two unsigned 11-bit fields (bits 10 to
// 20 and 21 to 31). Every class of the game object's chain handles its own
// types and passes the rest to its base; this class is the end of that chain.
// Called on the loop thread.
#pragma once

#include <cstdint>

#include "core/MainThread.h"

namespace core {

class ActionHandler : public MainThread {
  public:
    // Bits of the type field.
    static constexpr int32_t TYPE_BITS = 10;
    static constexpr int32_t TYPE_MASK = 0x3ff;
    static constexpr int32_t CONDITION_PARAM_MASK = 0x7ff;
    // Conditions handled here.
    static constexpr int32_t CONDITION_TRUE = 1;
    static constexpr int32_t CONDITION_TIMER_ELAPSED = 2;

    ActionHandler() noexcept = default;
    ~ActionHandler() override;

    VX_CLASS(ActionHandler, MainThread, "core.ActionHandler")

    // Does nothing here.
    virtual void executeAction(int32_t action);
    // Condition 1 is true, condition 2 asks isTimerElapsed(parameter), every
    // other one is false.
    virtual bool evaluateCondition(int32_t condition);
    // The first and second field of the two-parameter form, 0 to 2047.
    virtual int32_t getConditionParam0(int32_t condition);
    virtual int32_t getConditionParam1(int32_t condition);

    ActionHandler* VELMinvokeconstructor() {
        MainThread::VELMinvokeconstructor();
        return this;
    }

    // type | (param << 10); the type is not masked, so a type above 1023
    // spills into the parameter.
    static int32_t createAction(int32_t type, int32_t param);
    static int32_t getAction(int32_t action);
    // The signed parameter.
    static int32_t getActionParam(int32_t action);
    static int32_t createCondition(int32_t type, int32_t param);
    static int32_t getCondition(int32_t condition);
    static int32_t getConditionParam(int32_t condition);
};

}  // namespace core

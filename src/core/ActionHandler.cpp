/*
 * Packs a type and a parameter into one int and takes them apart again, and evaluates the two
 * basic conditions.
 */
#include "core/ActionHandler.h"

#include "JavaInt.h"

namespace core {

ActionHandler::~ActionHandler() = default;

void ActionHandler::executeAction(int32_t) {}

bool ActionHandler::evaluateCondition(int32_t condition) {
    switch (getCondition(condition)) {
        case CONDITION_TRUE:
            return true;
        case CONDITION_TIMER_ELAPSED:
            // Example: createCondition(2, 5) is 5122, which splits into type 2 and parameter 5.
            return isTimerElapsed(getConditionParam(condition));
        default:
            return false;
    }
}

int32_t ActionHandler::getConditionParam0(int32_t condition) {
    return (condition >> TYPE_BITS) & CONDITION_PARAM_MASK;
}

int32_t ActionHandler::getConditionParam1(int32_t condition) {
    // The unsigned shift keeps a full field at 2047; a signed one would give -1.
    return jv::ushr(condition, 21);
}

int32_t ActionHandler::createAction(int32_t type, int32_t param) {
    // Example: type 5 with parameter -1 gives -1019. The signed shift in getActionParam brings
    // back -1, and the mask in getAction 5. Parameters from -2097152 to 2097151 survive the trip.
    return type | jv::shl(param, TYPE_BITS);
}

int32_t ActionHandler::getAction(int32_t action) {
    return action & TYPE_MASK;
}

int32_t ActionHandler::getActionParam(int32_t action) {
    return action >> TYPE_BITS;
}

int32_t ActionHandler::createCondition(int32_t type, int32_t param) {
    return type | jv::shl(param, TYPE_BITS);
}

int32_t ActionHandler::getCondition(int32_t condition) {
    return condition & TYPE_MASK;
}

int32_t ActionHandler::getConditionParam(int32_t condition) {
    return condition >> TYPE_BITS;
}

}  // namespace core

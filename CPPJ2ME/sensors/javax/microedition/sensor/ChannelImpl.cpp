/*
 * Keeps the pairs of listener and condition for one sensor channel and tests them against incoming
 * values. The pairs live in two parallel arrays that are replaced together under the object's
 * lock. fireConditions takes that lock just long enough to read one pair, removes a pair whose
 * condition is met and then calls its listener, so each registration fires once and has to be
 * added again to fire again.
 */
#include "javax/microedition/sensor/ChannelImpl.h"

#include "LockObject.h"
#include "java/lang/NullPointerException.h"
#include "java/lang/String.h"
#include "javax/microedition/sensor/ChannelInfo.h"
#include "javax/microedition/sensor/Condition.h"
#include "javax/microedition/sensor/ConditionListener.h"
#include "javax/microedition/sensor/DataImpl.h"
#include "javax/microedition/sensor/SensorConnection.h"

namespace javax::microedition::sensor {

void* ChannelImpl::castAsTypeID(int32_t id) {
    if (id == getClassTypeID()) {
        return this;
    }
    if (id == Channel::getClassTypeID()) {
        // The cast gives the address of the Channel part, which can differ from that of the whole
        // object; a caller that treats the untyped result as a Channel needs exactly that address.
        return static_cast<Channel*>(this);
    }
    return Object::castAsTypeID(id);
}

void ChannelImpl::addCondition(ListenerArg listener, ConditionArg condition) {
    if (listener == nullptr || condition == nullptr) {
        throw java::lang::NullPointerException();
    }
    JavaPtr<LockObject> sync(startSync());
    const int32_t count = conditions == nullptr ? 0 : conditions->length;
    for (int32_t i = 0; i < count; ++i) {
        // Adding the same pair again changes nothing, so it cannot fire twice for one value. The
        // same condition with a different listener is a separate pair.
        if (conditionListeners[i] == listener && conditions[i] == condition) {
            return;
        }
    }
    Listeners listeners(new JArray<JavaPtr<ConditionListener>>(count + 1));
    Conditions kept(new JArray<JavaPtr<Condition>>(count + 1));
    for (int32_t i = 0; i < count; ++i) {
        listeners[i] = conditionListeners[i];
        kept[i] = conditions[i];
    }
    listeners[count] = listener;
    kept[count] = condition;
    // Both arrays are complete before either is replaced, so a failed allocation leaves the old
    // pairs intact.
    conditionListeners = listeners;
    conditions = kept;
}

JavaPtr<java::lang::String> ChannelImpl::getChannelUrl() {
    JavaPtr<java::lang::String> prefix(new java::lang::String("channel="));
    JavaPtr<java::lang::String> name =
        channelInfo == nullptr ? JavaPtr<java::lang::String>() : channelInfo->getName();
    return prefix + name;
}

ChannelImpl::Conditions ChannelImpl::getConditions(ListenerArg listener) {
    JavaPtr<LockObject> sync(startSync());
    const int32_t count = conditions == nullptr ? 0 : conditions->length;
    int32_t matching = 0;
    // Counted first so that the result has no empty places: for listeners A, B, A, asking for A
    // gives an array of length 2.
    for (int32_t i = 0; i < count; ++i) {
        matching += conditionListeners[i] == listener ? 1 : 0;
    }
    Conditions result(new JArray<JavaPtr<Condition>>(matching));
    for (int32_t i = 0, at = 0; i < count; ++i) {
        if (conditionListeners[i] == listener) {
            result[at++] = conditions[i];
        }
    }
    return result;
}

void ChannelImpl::removeAllConditions() {
    JavaPtr<LockObject> sync(startSync());
    conditionListeners = nullptr;
    conditions = nullptr;
}

void ChannelImpl::removeCondition(ListenerArg listener, ConditionArg condition) {
    keepPairs([&](const JavaPtr<ConditionListener>& l, const JavaPtr<Condition>& c) {
        return !(l == listener && c == condition);
    });
}

void ChannelImpl::removeConditionListener(ListenerArg listener) {
    keepPairs([&](const JavaPtr<ConditionListener>& l, const JavaPtr<Condition>&) {
        return !(l == listener);
    });
}

template <class Keep>
void ChannelImpl::keepPairs(Keep&& keep) {
    // The lock covers both passes, so keep sees the same pairs when counting and when copying; it
    // must give the same answers and runs with the lock held. If no pair is kept, the arrays end
    // up with length 0, not null.
    JavaPtr<LockObject> sync(startSync());
    if (conditions == nullptr) {
        return;
    }
    const int32_t count = conditions->length;
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        kept += keep(conditionListeners[i], conditions[i]) ? 1 : 0;
    }
    Listeners listeners(new JArray<JavaPtr<ConditionListener>>(kept));
    Conditions remaining(new JArray<JavaPtr<Condition>>(kept));
    for (int32_t i = 0, at = 0; i < count; ++i) {
        if (keep(conditionListeners[i], conditions[i])) {
            listeners[at] = conditionListeners[i];
            remaining[at++] = conditions[i];
        }
    }
    conditionListeners = listeners;
    conditions = remaining;
}

void ChannelImpl::fireConditions(const JavaPtr<SensorConnection>& connection, double value,
                                 int64_t timestamp) {
    // With pairs P0, P1, P2, of which P0 and P2 are met, P0 fires at c = 0, P1 then moves to 0 and
    // is passed over, and P2 fires at c = 1. A pair added by a listener goes to the end and is
    // tested against the same value.
    for (int32_t c = 0;;) {
        JavaPtr<ConditionListener> listener;
        JavaPtr<Condition> condition;
        {
            JavaPtr<LockObject> sync(startSync());
            // A conditionMet that removed every condition ends the step.
            if (conditions == nullptr || c >= conditions->length) {
                return;
            }
            // Own references keep the pair alive after it leaves the arrays, and let isMet and
            // conditionMet run outside this locked block.
            listener = conditionListeners[c];
            condition = conditions[c];
        }
        if (!condition->isMet(value)) {
            ++c;
            continue;
        }
        // Removed first, so that it fires once even when conditionMet throws;
        // position c now holds the next pair.
        removeCondition(listener, condition);
        // The arrays hold a single sample and are made anew for each event, so no two listeners
        // share them.
        JavaPtr<JArray<double>> values(new JArray<double>(1));
        values[0] = value;
        JavaPtr<JArray<long long>> stamps(new JArray<long long>(1));
        stamps[0] = timestamp;
        JavaPtr<JArray<float>> uncertainties(new JArray<float>(1));
        JavaPtr<JArray<bool>> validities(new JArray<bool>(1));
        validities[0] = true;
        JavaPtr<Data> data(
            new DataImpl(channelInfo, values, nullptr, nullptr, stamps, uncertainties, validities));
        // An exception from the listener leaves the method, so the pairs after this one are not
        // tested against this value but stay registered.
        listener->conditionMet(connection, data, condition);
    }
}

}  // namespace javax::microedition::sensor

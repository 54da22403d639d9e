// javax::microedition::sensor::Channel: one channel of an open connection and
// the (listener, condition) pairs registered on it.
#pragma once

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Smart.h"

namespace java::lang {
class String;
}

namespace javax::microedition::sensor {

class ChannelInfo;
class Condition;
class ConditionListener;

class Channel : public virtual java::lang::Smart {
  public:
    using ListenerArg = const JavaPtr<ConditionListener>&;
    using ConditionArg = const JavaPtr<Condition>&;

    VX_CLASS_ID("javax.microedition.sensor.Channel")
    virtual void addCondition(ListenerArg listener, ConditionArg condition) = 0;
    virtual JavaPtr<ChannelInfo> getChannelInfo() = 0;
    virtual JavaPtr<java::lang::String> getChannelUrl() = 0;
    // Answers the conditions registered with this very listener; in ChannelImpl a listener without
    // any gets an empty array, not null.
    virtual JavaPtr<JArray<JavaPtr<Condition>>> getConditions(ListenerArg listener) = 0;
    virtual void removeAllConditions() = 0;
    // Both the listener and the condition must match, so the same condition registered with
    // another listener stays.
    virtual void removeCondition(ListenerArg listener, ConditionArg condition) = 0;
    // Drops every pair of this listener, whatever the condition, and leaves those of other
    // listeners in their order.
    virtual void removeConditionListener(ListenerArg listener) = 0;
    ~Channel() override = default;
};

}  // namespace javax::microedition::sensor

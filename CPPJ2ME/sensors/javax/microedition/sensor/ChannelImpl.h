// javax::microedition::sensor::ChannelImpl: the runtime's Channel. Pairs are
// kept in two parallel arrays (null until the first addCondition and after
// removeAllConditions), compared by identity, and replaced by new arrays at
// every change under this object's monitor, so a reader holding the old
// arrays is never disturbed. Any thread; fireConditions runs on the service
// thread and calls the application with no monitor held.
#pragma once

#include <cstdint>

#include "ClassId.h"
#include "JArray.h"
#include "JavaPtr.h"
#include "java/lang/Object.h"
#include "javax/microedition/sensor/Channel.h"

namespace javax::microedition::sensor {

class SensorConnection;

class ChannelImpl : public java::lang::Object, public virtual Channel {
  public:
    using Listeners = JavaPtr<JArray<JavaPtr<ConditionListener>>>;
    using Conditions = JavaPtr<JArray<JavaPtr<Condition>>>;

    ChannelImpl() noexcept = default;
    ~ChannelImpl() override = default;

    VX_CLASS_ID("javax.microedition.sensor.ChannelImpl")
    void* castAsTypeID(int32_t id) override;

    ChannelImpl* VELMinvokeconstructor(const JavaPtr<ChannelInfo>& info) {
        channelInfo = info;
        return this;
    }

    // A null listener or condition: NullPointerException. A pair already
    // registered is not added again.
    void addCondition(ListenerArg listener, ConditionArg condition) override;
    JavaPtr<ChannelInfo> getChannelInfo() override { return channelInfo; }
    // A new "channel=" + the channel's name.
    JavaPtr<java::lang::String> getChannelUrl() override;
    // A new array, in registration order; empty (never null) when none.
    Conditions getConditions(ListenerArg listener) override;
    void removeAllConditions() override;
    void removeCondition(ListenerArg listener, ConditionArg condition) override;
    void removeConditionListener(ListenerArg listener) override;

    // The condition step for one sample of this channel: each condition met
    // by value is removed, then its listener is told with a Data of that one
    // value stamped with timestamp (ms). Exceptions of isMet and conditionMet
    // pass to the caller; the conditions already handled stay handled.
    void fireConditions(const JavaPtr<SensorConnection>& connection, double value,
                        int64_t timestamp);

    JavaPtr<ChannelInfo> channelInfo;
    Listeners conditionListeners;
    Conditions conditions;

  private:
    // Keeps the pairs for which keep(listener, condition) is true.
    template <class Keep>
    void keepPairs(Keep&& keep);
};

}  // namespace javax::microedition::sensor

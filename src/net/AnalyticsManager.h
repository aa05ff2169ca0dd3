#pragma once
// The analytics router: forwards the analytics events of the event bus to the
// product-analytics service (events, first-time events, user and super properties)
// and the attribution service (named events with texts).
//
//   Analytics_Node        [name, properties?]  super properties from NetWorkDataManager,
//                                              then a tracked event ("device_active": a
//                                              first-time event, and the preference
//                                              "key_analytics_device" set to 1)
//   Analytics_UserSet     [properties]         user properties
//   Analytics_TormickNode [name, properties?]  an attribution event with the values as texts
//
// Init registers the handlers once per instance however often it runs. Main thread only.

#include "base/EventInfo.h"
#include "base/Singleton.h"
#include "engine/device/Analytics.h"

namespace ZanGame {

class AnalyticsManager : public Singleton<AnalyticsManager> {
public:
    void Init() override;
    void UnInit() override;

    // The dynamic super properties: a new empty map each time.
    engine::Properties GetDynamicSuperProperties();

    void OnAnalyticsNode(const EventInfo* e);
    void OnAnalyticsUserSet(const EventInfo* e);
    void OnAnalyticsTormickNode(const EventInfo* e);

private:
    bool inited_ = false;
};

}  // namespace ZanGame

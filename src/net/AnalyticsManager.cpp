/*
 * Connects the event bus to the product-analytics and attribution services. Init prepares the
 * analytics service and registers three handlers, the bus then drives them, and UnInit takes both
 * links down again. Each handler fetches the device services anew, so no pointer to them is kept
 * between events, and without them the event is logged and dropped. The payload slots are decoded
 * by analytics_payload: a missing name ends a named event, while a missing property map does not.
 */
#include "net/AnalyticsManager.h"

#include "base/EventManager.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "net/AccountSupport.h"
#include "net/AnalyticsPayload.h"
#include "net/connection/NetLogText.h"
#include "net/connection/NetWorkDataManager.h"

namespace ZanGame {

// Missing device services skip only the analytics set-up; the handlers are registered all the
// same, and each of them checks for the services again when an event arrives.
void AnalyticsManager::Init() {
    if (inited_) return;
    inited_ = true;
    Singleton<AnalyticsManager>::Init();
    if (engine::DeviceServices* services = account::Services("AnalyticsManager.Init")) {
        engine::Analytics& sdk = services->ProductAnalytics();
        sdk.ClearSuperProperties();
        sdk.EnableAutoTrack(engine::Analytics::All);
        // Both ids default to the device identifier: shown by their last characters only.
        engine::Log::Info("Analytics distinct id: {0}", netlog::MaskSecret(sdk.GetDistinctId()));
        engine::Log::Info("Analytics device id: {0}", netlog::MaskSecret(sdk.GetDeviceId()));
        // The callback captures this instance, so it must not outlive it: UnInit replaces it with
        // an empty source.
        sdk.SetDynamicSuperPropertiesSource([this] { return GetDynamicSuperProperties(); });
    }
    EventManager* bus = EventManager::Instance();
    bus->Register(EventType::Analytics_UserSet, EventManager::InfoHandler(this, &AnalyticsManager::OnAnalyticsUserSet));
    bus->Register(EventType::Analytics_Node, EventManager::InfoHandler(this, &AnalyticsManager::OnAnalyticsNode));
    bus->Register(EventType::Analytics_TormickNode,
                  EventManager::InfoHandler(this, &AnalyticsManager::OnAnalyticsTormickNode));
}

void AnalyticsManager::UnInit() {
    if (!inited_) return;
    inited_ = false;
    // Asks first whether the bus still exists, because Instance() is only wanted here for a bus
    // that is already there. The removals mirror Init: each handler is built from the same
    // instance and method as at registration, so a handler added there needs its counterpart here.
    if (EventManager::HasInstance()) {
        EventManager* bus = EventManager::Instance();
        bus->Remove(EventType::Analytics_UserSet, EventManager::InfoHandler(this, &AnalyticsManager::OnAnalyticsUserSet));
        bus->Remove(EventType::Analytics_Node, EventManager::InfoHandler(this, &AnalyticsManager::OnAnalyticsNode));
        bus->Remove(EventType::Analytics_TormickNode,
                    EventManager::InfoHandler(this, &AnalyticsManager::OnAnalyticsTormickNode));
    }
    // The source points at this instance.
    if (engine::DeviceServices* services = engine::DeviceServices::Current()) {
        services->ProductAnalytics().SetDynamicSuperPropertiesSource({});
    }
    Singleton<AnalyticsManager>::UnInit();
}

engine::Properties AnalyticsManager::GetDynamicSuperProperties() { return {}; }

void AnalyticsManager::OnAnalyticsNode(const EventInfo* e) {
    engine::DeviceServices* services = account::Services("AnalyticsManager.OnAnalyticsNode");
    if (services == nullptr) return;
    engine::Analytics& sdk = services->ProductAnalytics();
    NetWorkDataManager* data = NetWorkDataManager::Instance();
    // Refreshed from the current player data on each event and ahead of the tracking calls below.
    // This also comes before the name check, so an event without a name still updates these
    // values.
    sdk.SetSuperProperties({{"newbie", data->IsNewBie},
                            {"current_gold", data->Gold},
                            {"power", data->Power},
                            {"history_consume_power", data->HistoryPower},
                            {"maxchapter", data->MaxChapter}});
    const std::optional<std::string> name = analytics_payload::Text(e, 0);
    if (!name) {
        engine::Log::Error("AnalyticsManager: an Analytics_Node event without a name");
        return;
    }
    const std::optional<engine::Properties> properties = analytics_payload::Properties(e, 1);
    // The preference is saved before the event is tracked. The early return keeps this name out of
    // the ordinary Track call, so it is sent as a first-time event only.
    if (*name == "device_active") {
        services->Prefs().SetInt(GameConst::KEY_ANALYTICS_DEVICE, 1);
        services->Prefs().Save();
        if (properties) {
            sdk.TrackFirst(*name, *properties);
        } else {
            sdk.TrackFirst(*name);
        }
        return;
    }
    if (properties) {
        sdk.Track(*name, *properties);
    } else {
        sdk.Track(*name);
    }
}

void AnalyticsManager::OnAnalyticsUserSet(const EventInfo* e) {
    engine::DeviceServices* services = account::Services("AnalyticsManager.OnAnalyticsUserSet");
    if (services == nullptr) return;
    // A missing or unreadable map becomes an empty one, so UserSet is called either way.
    services->ProductAnalytics().UserSet(analytics_payload::Properties(e, 0).value_or(engine::Properties{}));
}

void AnalyticsManager::OnAnalyticsTormickNode(const EventInfo* e) {
    engine::DeviceServices* services = account::Services("AnalyticsManager.OnAnalyticsTormickNode");
    if (services == nullptr) return;
    const std::optional<std::string> name = analytics_payload::Text(e, 0);
    if (!name) {
        engine::Log::Error("AnalyticsManager: an Analytics_TormickNode event without a name");
        return;
    }
    services->AttributionEvents().SendEvent(*name, analytics_payload::TextMap(e, 1).value_or(
                                                       std::map<std::string, std::string>{}));
}

}  // namespace ZanGame

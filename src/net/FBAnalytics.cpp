/*
 * Listens to the same two analytics events as AnalyticsManager but has no outside effect: the
 * handlers decode the payload and discard it, and only once InitializeKestrum has set the flag.
 * Init and UnInit pair up through inited_, so repeated calls neither register nor remove twice.
 * The remaining operations write fixed lines to the size-limited text kept by DebugLog.
 */
#include "net/FBAnalytics.h"

#include "base/EventManager.h"
#include "net/AnalyticsPayload.h"

namespace ZanGame {

void FBAnalytics::Init() {
    if (inited_) return;
    inited_ = true;
    Singleton<FBAnalytics>::Init();
    EventManager* bus = EventManager::Instance();
    bus->Register(EventType::Analytics_Node, EventManager::InfoHandler(this, &FBAnalytics::OnAnalyticsNode));
    bus->Register(EventType::Analytics_UserSet, EventManager::InfoHandler(this, &FBAnalytics::OnAnalyticsUserSet));
}

void FBAnalytics::UnInit() {
    if (!inited_) return;
    inited_ = false;
    // Checked so that shutting down does not ask for a bus that no longer exists.
    if (EventManager::HasInstance()) {
        EventManager* bus = EventManager::Instance();
        bus->Remove(EventType::Analytics_Node, EventManager::InfoHandler(this, &FBAnalytics::OnAnalyticsNode));
        bus->Remove(EventType::Analytics_UserSet, EventManager::InfoHandler(this, &FBAnalytics::OnAnalyticsUserSet));
    }
    Singleton<FBAnalytics>::UnInit();
}

void FBAnalytics::OnAnalyticsNode(const EventInfo* e) {
    if (!kestrumInitialized) return;
    // Read and dropped: this listener has no service to forward to.
    (void)analytics_payload::Text(e, 0);
    (void)analytics_payload::Properties(e, 1);
}

void FBAnalytics::OnAnalyticsUserSet(const EventInfo* e) {
    if (!kestrumInitialized) return;
    (void)analytics_payload::Properties(e, 0);
}

void FBAnalytics::InitializeKestrum() {
    DebugLog("Enabling data collection.");
    DebugLog("Set user properties.");
    kestrumInitialized = true;
}

void FBAnalytics::DebugLog(const std::string& s) {
    logText += s;
    logText += '\n';
    // Whole lines go, oldest first. With 22-byte lines, 744 of them take 16368 bytes; one more
    // makes 16390, so the first is cut and 16368 remain. A single line that exceeds the limit by
    // itself is removed as well.
    while (logText.size() > kMaxLogSize) {
        // The text always ends with a line feed, so there is one to cut at.
        logText.erase(0, logText.find('\n') + 1);
    }
}

// These operations do not look at kestrumInitialized, which gates only the event handlers.
void FBAnalytics::AnalyticsLogin() { DebugLog("Logging a login event."); }
void FBAnalytics::AnalyticsProgress() { DebugLog("Logging a progress event."); }
void FBAnalytics::AnalyticsScore() { DebugLog("Logging a post-score event."); }
void FBAnalytics::AnalyticsGroupJoin() { DebugLog("Logging a group join event."); }
void FBAnalytics::AnalyticsLevelUp() { DebugLog("Logging a level up event."); }
void FBAnalytics::ResetAnalyticsData() { DebugLog("Reset analytics data."); }

}  // namespace ZanGame

#pragma once
// A second listener of Analytics_Node and Analytics_UserSet that forwards nothing. It
// keeps a bounded debug text; nothing in the program switches it on
// (InitializeKestrum) or calls its log operations.

#include <string>

#include "base/EventInfo.h"
#include "base/Singleton.h"

namespace ZanGame {

class FBAnalytics : public Singleton<FBAnalytics> {
public:
    static constexpr std::size_t kMaxLogSize = 16382;

    bool kestrumInitialized = false;
    std::string logText;
    bool UIEnabled = true;

    void Init() override;
    void UnInit() override;

    void OnAnalyticsNode(const EventInfo* e);
    void OnAnalyticsUserSet(const EventInfo* e);

    void InitializeKestrum();
    // Appends the line and a line feed; while the text is longer than kMaxLogSize, drops
    // everything up to and including its first line feed.
    void DebugLog(const std::string& s);

    void AnalyticsLogin();
    void AnalyticsProgress();
    void AnalyticsScore();
    void AnalyticsGroupJoin();
    void AnalyticsLevelUp();
    void ResetAnalyticsData();

private:
    bool inited_ = false;
};

}  // namespace ZanGame

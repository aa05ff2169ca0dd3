#pragma once
// The scripts' analytics bridge and questionnaire post.
//
// Node strings: the scripts send Analytics_LuaNode with a text of fields separated by
// ";" ("StageWin;3;120;4500"). Field 0 names the event; the four attribution names
// become an Analytics_TormickNode with an empty map, every other name an
// Analytics_Node whose map holds, for the named events of the table, fields 1 to 3 as
// texts under the row's three keys (fields that are missing are left out).
//
// Questionnaire: RequestQuest posts the scripts' JSON text over HTTPS to the
// questionnaire service and logs the answer. The address is https:// + the setting
// "quest.host" (host or host:port, required) + the setting "quest.path" (default
// "/quendrik/gm/exam_sav"); time-out 10000 ms.
//
// Main thread only.

#include <string>

#include "base/Singleton.h"
#include "net/AnalyticsPayload.h"
#include "net/HTTPResponse.h"

namespace ZanGame {

class LuaCallHoskManager : public Singleton<LuaCallHoskManager> {
public:
    static constexpr const char* kQuestHostSetting = "quest.host";
    static constexpr const char* kQuestPathSetting = "quest.path";
    static constexpr const char* kDefaultQuestPath = "/quendrik/gm/exam_sav";
    static constexpr int kQuestTimeoutMs = 10000;

    // The properties of the latest node string (cleared at the start of each).
    AnalyticsParams parmsDic;

    void Init() override;
    void UnInit() override;

    // The handler of Analytics_LuaNode.
    void ChangeNode(const std::string& nodeStr);

    void RequestQuest(const std::string& json);
    void CheakResponse(const HTTPResponse& resp);

    // The questionnaire address from the settings; "" when no host is set.
    static std::string QuestUrl();

private:
    bool inited_ = false;
};

}  // namespace ZanGame

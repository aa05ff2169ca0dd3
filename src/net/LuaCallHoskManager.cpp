/*
 * Turns node strings from the scripts into analytics events and posts questionnaire answers over
 * https. Init registers ChangeNode for Analytics_LuaNode and UnInit removes it. ChangeNode splits
 * the string, names its values with a fixed table and sends the result on as another event.
 * RequestQuest is independent of that path: it builds the address from the settings, and the reply
 * ends in the log.
 */
#include "net/LuaCallHoskManager.h"

#include <array>
#include <string_view>
#include <vector>

#include "base/EventManager.h"
#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "net/HTTPRequest.h"
#include "net/connection/NetLogText.h"

namespace ZanGame {

namespace {

// Gives the keys for the values after a node's name, by position: keys[0] names the first value. A
// new entry needs the array size below raised as well.
struct NamedNode {
    std::string_view name;
    std::array<std::string_view, 3> keys;
};

constexpr std::array<NamedNode, 18> kNamedNodes = {{
    {"EquipDecompose", {"decomposeId", "null1", "null2"}},
    {"LoadGame", {"null1", "null2", "null3"}},
    {"Resurrection", {"stage", "null", "Gamestage"}},
    {"MotorUpgrade", {"equipData", "motorid", "level"}},
    {"Die", {"stage", "null", "Gamestage"}},
    {"GoPlay", {"chapter", "null1", "roleData"}},
    {"StartShoot", {"stage", "boold", "dollar"}},
    {"MainUI", {"save", "null1", "null2"}},
    {"EquipUpgrade", {"equipData", "equipid", "level"}},
    {"ChapterWin", {"profit", "null1", "null2"}},
    {"FailGoHome", {"null1", "null2", "null3"}},
    {"ChooseSkill", {"stage", "skill", "skillId"}},
    {"LastGame", {"chapter", "roleData", "null1"}},
    {"StartGame", {"stage", "boold", "null"}},
    {"StageWin", {"stage", "killnum", "profit"}},
    {"RunFail", {"stage", "killnum", "profit"}},
    {"SetGoHome", {"stage", "null", "Gamestage"}},
    {"EquipSynthesis", {"synId", "null1", "null2"}},
}};

// These names go out as Analytics_TormickNode. They are compared exactly, so each spelling has to
// match what the scripts send.
constexpr std::array<std::string_view, 4> kAttributionNodes = {"FirstGameStart", "SecondGameStart", "SceondGameEnd",
                                                               "FirstGameEnd"};

// Returns at least one field and keeps empty ones: "a;;b" gives "a", "", "b", and an empty text
// gives one empty field.
std::vector<std::string> Split(const std::string& text, char separator) {
    std::vector<std::string> fields;
    std::size_t start = 0;
    while (true) {
        const std::size_t at = text.find(separator, start);
        if (at == std::string::npos) {
            fields.push_back(text.substr(start));
            return fields;
        }
        fields.push_back(text.substr(start, at - start));
        start = at + 1;
    }
}

}  // namespace

void LuaCallHoskManager::Init() {
    // The flag makes repeated calls harmless: the handler is registered once until UnInit.
    if (inited_) return;
    inited_ = true;
    Singleton<LuaCallHoskManager>::Init();
    EventManager::Instance()->Register(EventType::Analytics_LuaNode,
                                       EventManager::StringHandler(this, &LuaCallHoskManager::ChangeNode));
}

void LuaCallHoskManager::UnInit() {
    if (!inited_) return;
    inited_ = false;
    if (EventManager::HasInstance()) {
        EventManager::Instance()->Remove(EventType::Analytics_LuaNode,
                                         EventManager::StringHandler(this, &LuaCallHoskManager::ChangeNode));
    }
    Singleton<LuaCallHoskManager>::UnInit();
}

void LuaCallHoskManager::ChangeNode(const std::string& nodeStr) {
    // The map is a member that outlives the call, so values of the previous node must go first.
    parmsDic.clear();
    const std::vector<std::string> fields = Split(nodeStr, ';');
    // Split returns at least one field, so this index is valid even for an empty node string.
    const std::string& name = fields[0];
    EventManager* bus = EventManager::Instance();
    for (std::string_view attribution : kAttributionNodes) {
        if (name == attribution) {
            // Values after the name are not read here; the event carries the emptied map.
            bus->Send(EventType::Analytics_TormickNode, EventInfo({name, parmsDic}));
            return;
        }
    }
    for (const NamedNode& node : kNamedNodes) {
        if (name != node.name) continue;
        // A shorter node string sends the values it has.
        for (std::size_t i = 0; i < node.keys.size() && i + 1 < fields.size(); ++i) {
            // "StageWin;3;20;150" gives stage 3, killnum 20 and profit 150. With "StageWin;3" only
            // stage is set, and fields beyond the third value are ignored.
            parmsDic[std::string(node.keys[i])] = fields[i + 1];
        }
        break;
    }
    // A name missing from the table is still sent, with an empty map.
    bus->Send(EventType::Analytics_Node, EventInfo({name, parmsDic}));
}

// Returns an empty string when there are no device services or no host is set; RequestQuest takes
// that as the sign not to send.
std::string LuaCallHoskManager::QuestUrl() {
    engine::DeviceServices* services = engine::DeviceServices::Current();
    if (services == nullptr) return {};
    const std::string host = services->Settings().Get(kQuestHostSetting);
    if (host.empty()) return {};
    // Host and path are joined without a separator, so a configured path has to begin with "/".
    return "https://" + host + services->Settings().Get(kQuestPathSetting, kDefaultQuestPath);
}

void LuaCallHoskManager::RequestQuest(const std::string& json) {
    engine::Log::Info("发送问卷调查！{0}", json);
    const std::string url = QuestUrl();
    if (url.empty()) {
        engine::Log::Error("RequestQuest: no questionnaire host is set (setting \"{0}\")", kQuestHostSetting);
        return;
    }
    // The answer may come after this instance is gone (the request outlives it).
    HTTPRequest request(url, "POST", kQuestTimeoutMs, [](const HTTPResponse& resp) {
        // The callback captures nothing and looks the instance up when the answer arrives; if
        // there is none, the answer is dropped.
        if (HasInstance()) Instance()->CheakResponse(resp);
    });
    engine::Log::Info("{0}", json);
    request.SetPostData(json);
    request.Start(true);
}

void LuaCallHoskManager::CheakResponse(const HTTPResponse& resp) {
    // Only the text of a response is logged. A successful reply carries bytes and no text, so it
    // logs an empty line.
    engine::Log::Info("{0}", netlog::OutsideText(resp.Error.value_or("")));
}

}  // namespace ZanGame

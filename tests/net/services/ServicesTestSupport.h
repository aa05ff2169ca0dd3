#pragma once
// Shared pieces of the service tests: the dialog environment (engine, device services,
// resource manager with the dialog template, the application object with its top
// canvas) plus frame stepping bounded by real time, the analytics lines of the run and
// a recorder of the bus events the services raise.

#include <gtest/gtest.h>
#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

#include <any>
#include <chrono>
#include <fstream>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "base/EventManager.h"
#include "engine/device/DeviceServices.h"
#include "net/connection/NetManager.h"
#include "presentation/dialogs/DialogTestSupport.h"

namespace servicestest {

using namespace std::chrono_literals;

// One line of the analytics services' file.
struct AnalyticsLine {
    std::string sdk;
    std::string op;
    std::string name;
    // Each property as JSON text ("\"3\"" for a text, "3" for a number).
    std::map<std::string, std::string> props;
    std::string raw;
};

inline std::string JsonText(const rapidjson::Value& v) {
    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> writer(buffer);
    v.Accept(writer);
    return buffer.GetString();
}

// A bus event as the recorder saw it.
struct SeenEvent {
    ZanGame::EventType type;
    std::vector<std::any> values;
    // Value i as a text, "" when it is not one.
    std::string Text(size_t i) const {
        if (i >= values.size()) return "";
        const auto* s = std::any_cast<std::string>(&values[i]);
        return s ? *s : "";
    }
};

// The application object's per-frame call of the message layer.
class NetPump : public engine::ScriptComponent {
public:
    void Update() override {
        if (ZanGame::NetManager::HasInstance()) ZanGame::NetManager::Instance()->Update();
    }
};

class ServicesTest : public dialogstest::DialogTest {
protected:
    void SetUp() override {
        DialogTest::SetUp();
        bus_ = ZanGame::EventManager::Instance();
    }

    void ConfigureSettings(engine::DeviceSettings& settings) override {
        for (const auto& [k, v] : settings_) settings.Set(k, v);
    }

    engine::DeviceServices& Dev() { return *engine::DeviceServices::Current(); }

    // One frame; the application object's pump (when added) runs the message layer's
    // Update in it, as the application's frame callback does.
    void Step() { Frame(); }
    void AddNetPump() { app_->AddComponent<NetPump>(); }
    // Frames until `done`, at most `timeout` of real time.
    bool StepUntil(const std::function<bool()>& done, std::chrono::milliseconds timeout = 5000ms) {
        const auto until = std::chrono::steady_clock::now() + timeout;
        for (;;) {
            if (done()) return true;
            if (std::chrono::steady_clock::now() >= until) return false;
            Step();
            std::this_thread::sleep_for(1ms);
        }
    }
    void Steps(int n) {
        for (int i = 0; i < n; ++i) Step();
    }

    // Records every send of these kinds (payload values copied).
    void Record(std::initializer_list<ZanGame::EventType> types) {
        for (ZanGame::EventType type : types) {
            bus_->Register(type, ZanGame::EventManager::InfoHandler([this, type](const ZanGame::EventInfo* info) {
                SeenEvent e{type, {}};
                if (info) {
                    for (int i = 0; i < info->Count(); ++i) e.values.push_back((*info)[i]);
                }
                seen_.push_back(std::move(e));
            }));
        }
    }
    int Count(ZanGame::EventType type) const {
        int n = 0;
        for (const SeenEvent& e : seen_) n += e.type == type ? 1 : 0;
        return n;
    }
    // The recorded events in order, as "Kind" or "Kind:first value".
    std::vector<std::string> Sequence() const {
        std::vector<std::string> out;
        for (const SeenEvent& e : seen_) {
            std::string s(engine::EnumInfoOf<ZanGame::EventType>().NameOf(static_cast<long long>(e.type)));
            if (!e.Text(0).empty()) s += ":" + e.Text(0);
            out.push_back(s);
        }
        return out;
    }

    std::string AnalyticsFile() { return Dev().Paths().InWritable("analytics.jsonl"); }
    std::vector<AnalyticsLine> AnalyticsLines() {
        std::vector<AnalyticsLine> out;
        std::ifstream in(AnalyticsFile());
        std::string line;
        while (std::getline(in, line)) {
            rapidjson::Document d;
            d.Parse(line.c_str());
            if (d.HasParseError() || !d.IsObject()) {
                ADD_FAILURE() << "not a JSON line: " << line;
                continue;
            }
            AnalyticsLine l;
            l.sdk = d["sdk"].GetString();
            l.op = d["op"].GetString();
            l.name = d["name"].GetString();
            if (d.HasMember("props") && d["props"].IsObject()) {
                for (auto& m : d["props"].GetObject()) l.props[m.name.GetString()] = JsonText(m.value);
            }
            l.raw = line;
            out.push_back(std::move(l));
        }
        return out;
    }
    // The analytics lines of one operation ("track", "trackFirst", "sendEvent", ...).
    std::vector<AnalyticsLine> Lines(const std::string& op) {
        std::vector<AnalyticsLine> out;
        for (AnalyticsLine& l : AnalyticsLines()) {
            if (l.op == op) out.push_back(std::move(l));
        }
        return out;
    }
    static std::string ReadFile(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    std::map<std::string, std::string> settings_;
    ZanGame::EventManager* bus_ = nullptr;
    std::vector<SeenEvent> seen_;
};

}  // namespace servicestest

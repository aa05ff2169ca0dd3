#pragma once
// The application's service: owns the list of the 36 configuration tables, loads them
// one per frame during start-up, takes the tuning record and links the default records,
// and owns the game-service host through which the frame ticks reach the game services
// (the combat host, then the time-scale service).
//
//     host->StartRoutine(AppService::Instance()->Initialize(app, progress));
//     AppService::Instance()->Update();     // every frame, from the application object
//
// Main thread only.

#include <array>
#include <functional>
#include <memory>
#include <string_view>

#include "base/GameServiceManager.h"
#include "base/Singleton.h"
#include "assets/ResourceManager.h"
#include "config/DataManager.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/Routine.h"
#include "engine/core/Transform.h"
#include "engine/json/Settings.h"

namespace ZanGame {

class App;

// One configuration table of the start-up list.
struct ConfigTableEntry {
    std::string_view path;
    const engine::TypeInfo* recordType = nullptr;
    JsonDataType listType;
    // The shared reader settings with the action-list converter, or none.
    std::shared_ptr<engine::json::Settings> settings;
};

class AppService : public Singleton<AppService> {
public:
    static constexpr std::size_t kTableCount = 36;
    using ProgressCallback = std::function<void(float fraction, ELoadMode stage)>;

    // Builds the table list.
    AppService();

    // Takes the application object and its "UI/Canvas", and hands back the table stage:
    // (once per process) the game services are added and initialised, then one table per
    // frame with its progress, then, in the frame after the last one, the tuning record
    // and the default links. A second run ends at once.
    engine::Routine Initialize(App* app, ProgressCallback progress);

    // The game services' ticks, once the table stage has set them up.
    void Update();
    void LateUpdate();
    void FixedUpdate();
    // Removes and shuts down every game service.
    void ShutDown();

    // Takes the tuning record (id 1; a default one, logged, when the table has none) and
    // links every bike, gun and rider record to its default record.
    static void LinkRecords();

    engine::Handle<App> app;
    bool inited = false;
    engine::Handle<engine::Transform> uiRoot;
    GameServiceManager* gameServiceManager = nullptr;
    std::array<ConfigTableEntry, kTableCount> arrayList;

private:
    struct Token {};
    static engine::Routine LoadTables(std::weak_ptr<Token> alive, AppService* self, ProgressCallback progress);
    // The game-service host while it is the one set up here and initialised.
    GameServiceManager* Manager() const;

    std::shared_ptr<Token> alive_ = std::make_shared<Token>();
};

}  // namespace ZanGame

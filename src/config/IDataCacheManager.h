#pragma once
// A cache that the scripts register with the configuration store; the store unloads
// it together with its tables (DataManager::UnloadAll).

namespace ZanGame {

class IDataCacheManager {
public:
    virtual ~IDataCacheManager() = default;
    // Slot order: Load, Unload.
    virtual void Load() = 0;
    virtual void Unload() = 0;
};

}  // namespace ZanGame

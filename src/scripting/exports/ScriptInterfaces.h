#pragma once
// Program interfaces the scripts implement with tables, and how the bridge casts a
// table to each (see engine/lua/LuaInterface.h). Include this wherever such an
// interface crosses to or from Lua, so every use sees the same cast.
//
// IDataCacheManager: Load() and Unload() call the table's functions of those names,
// the table first. An error a script function raises goes where the bridge sends the
// errors of event handlers (to the script whose call made it run, else to the log); it
// never reaches the native caller, so one failing cache does not stop the store from
// unloading the others. One table gives one adapter while the adapter lives, so the
// store's "the same cache again is ignored" holds for tables too.

#include <memory>

#include "config/IDataCacheManager.h"
#include "engine/lua/LuaVm.h"

namespace ZanGame {

std::shared_ptr<IDataCacheManager> ZanLuaAdapter(engine::TypeTag<IDataCacheManager>, engine::LuaTableRef table);

}  // namespace ZanGame

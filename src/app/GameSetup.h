#pragma once
// The program's wiring, for the runner and the tools:
// - RegisterGameComponents: every component type of the game by name (the application
//   object, the launcher, the login component, the transport, the boot screen, the
//   loading screen link, the shader registry, the dialogs, the localised widgets, the
//   image loaders, the entity view, the Lua binding components, the event forwarders,
//   the touch-surface relay and the widgets), so that scenes, templates and scripts
//   find them;
//   it also binds the localisation adapters to the UI's Text and Image components and
//   puts the combat rules (attributes, effects, status) at their world positions.
//   The engine's own types come from engine::RegisterAllEngineComponents().
// - RegisterGameLuaExports: every export area of the game (LuaExports.h) beyond the
//   shell's own: "net.connection", "net.services", "entity", "app" (App, Camera,
//   Canvas, LoadingProgress), "presentation.lua" and "presentation.widgets". The start-up sequence calls it before the Lua host starts.
// - RegisterGameShaders: the game's shader declarations, the built-in resource
//   "Shaders/GameShaders" (a JSON list, engine/render/Shader.h), into the current
//   engine's shader registry; false (logged) when it is missing or unreadable.
// All three are idempotent. Main thread only.

namespace ZanGame {

bool RegisterGameComponents();
void RegisterGameLuaExports();
bool RegisterGameShaders();

// The export area "app" alone.
void RegisterAppLuaExports();

}  // namespace ZanGame

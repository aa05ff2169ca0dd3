#pragma once
// The program's wiring, for the runner and the tools:
// - RegisterGameComponents: every component type of the game by name (the application
//   object, the launcher, the login component, the transport, the boot screen, the
//   loading screen link, the shader registry, the dialogs, the localised widgets, the
//   image loaders, the entity view, and each game area's components through its own
//   Register...Components), so that scenes, templates and scripts find them; it links
//   the lobby showcase and the combat host to the application object's 3D layer;
//   it also binds the localisation adapters to the UI's Text and Image components and
//   puts the combat rules (attributes, effects, status) at their world positions.
//   The engine's own types come from engine::RegisterAllEngineComponents().
// - RegisterGameLuaExports: every export area of the game (LuaExports.h) beyond the
//   shell's own: "net.connection", "net.services", "entity", "app" and each
//   presentation area's own. The start-up sequence calls it before the Lua host starts.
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

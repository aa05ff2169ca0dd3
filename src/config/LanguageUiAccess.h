#pragma once
// Binds the localisation adapters to the UI's widgets, once at start-up:
//
//     InstallLanguageUiAccess();
//
// - LanguageTextAdapter reads and writes engine::Text strings (every Text below the
//   adapter, inactive ones included);
// - LanguageImgAdapter finds the engine::Image components below it that are active,
//   reads the name of their sprite's texture, gives them a sprite over a whole language
//   texture (pivot at the lower-left corner) and tweens their colour (DOAllColor);
// - LanguageManager::GetTexture2d looks the language variant of a texture up by name
//   among the textures of the open bundles (FindBundleTexture).
//
// Calling it again installs the same accesses again. Main thread only.

#include <string_view>

#include "config/LanguageImgAdapter.h"
#include "config/LanguageTextAdapter.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"

namespace ZanGame {

void InstallLanguageUiAccess();

// The accesses that InstallLanguageUiAccess installs.
LanguageTextAccess UiTextAccess();
LanguageImageAccess UiImageAccess();

// The 2D texture whose name (file name without extension, any letter case) is `name`,
// from the open bundles: the first match in bundle-name order, then in bundle order.
// None when no open bundle has one.
engine::Handle<engine::Object> FindBundleTexture(std::string_view name);

}  // namespace ZanGame

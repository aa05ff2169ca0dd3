#pragma once
// What comes with the engine, beside the bundles:
//
// - Built-in assets, by name: the primitive meshes "Cube" (1 × 1 × 1), "Sphere"
//   (diameter 1), "Capsule" (height 2, diameter 1), "Cylinder" (height 2, diameter 1),
//   "Plane" (10 × 10 in XZ, facing +Y), "Quad" (1 × 1 in XY, facing −Z), all centred on
//   the origin, and the default font "Default-Font". AssetDatabase::FindBuiltinAsset
//   makes each once per engine.
// - The built-in resources folder: a plain folder of asset files ("UI/Prefabs/
//   StartupView.prefab"), loaded by path without extension plus a type
//   (AssetDatabase::LoadBuiltin). Each file loads once.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/Font.h"
#include "engine/assets/Mesh.h"

namespace engine {

inline constexpr std::string_view kDefaultFontName = "Default-Font";

// Names of the built-in assets.
std::vector<std::string> BuiltinAssetNames();
// A new built-in asset of that name (any letter case), or null.
std::unique_ptr<Asset> MakeBuiltinAsset(std::string_view name);
std::unique_ptr<Mesh> MakePrimitiveMesh(std::string_view name);
// The default font's metrics (design size 16).
Font::Metrics DefaultFontMetrics();

// Files of the built-in folder that a path names, relative to the folder with the
// folder's own letter case, sorted: with `path` "UI/Prefabs/StartupView" every file
// "StartupView.<ext>" of that subfolder; a path that names a file with its extension
// gives that file too. Letter case is ignored; unsafe paths ("..", absolute) give none.
std::vector<std::string> FindBuiltinFiles(const std::string& folder, std::string_view path);

}  // namespace engine

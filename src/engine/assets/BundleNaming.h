#pragma once
// The bundle that holds an asset path. Shared by the packer (which assigns assets to
// bundles) and the game's resource manager (which finds them again).
//
// The path is relative to "Assets/BundleResources/" ("Prefabs/combat/CombatUIView.prefab").
// It is lower-cased and split on "/" into parts p0 ... p(k-1); the last part loses its
// last extension. The candidates are, in order: p0 + ".bundle", p0 + "_" + p1 + ".bundle",
// and so on, one more part each time, up to all k parts. The first candidate that is a
// listed bundle wins, so the most general bundle wins: a path whose top folder has a
// bundle of its own never reaches a bundle of a subfolder. A path without "/" has the
// one candidate of its own name without extension.
//
//     BundleNameCandidates("Prefabs/combat/CombatUIView.prefab")
//       -> prefabs.bundle, prefabs_combat.bundle, prefabs_combat_combatuiview.bundle

#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

std::vector<std::string> BundleNameCandidates(std::string_view assetPath);

// The first candidate that `listed` accepts, or "".
std::string BundleNameOfPath(std::string_view assetPath, const std::function<bool(std::string_view)>& listed);
std::string BundleNameOfPath(std::string_view assetPath, const std::set<std::string, std::less<>>& listed);

// The path below "Assets/BundleResources/" (the root matched in any letter case), or
// none when the path does not start with the root.
std::optional<std::string> PathBelowBundleRoot(std::string_view fullPath);

}  // namespace engine

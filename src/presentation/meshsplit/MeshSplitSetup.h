#pragma once
// Registers the mesh scattering and splitting components (MeshSplitMono, SplitObject,
// SplitInput, MeshCutMono) with the component registry under their class names. Safe to
// call more than once.

namespace ZanGame {

bool RegisterMeshSplitComponents();

}  // namespace ZanGame

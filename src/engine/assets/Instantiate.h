#pragma once
// Instantiation: building live object trees from templates, scene documents and live
// objects.
//
//     Template* enemy = ...;                                    // loaded from a bundle
//     Handle<SceneObject> a = engine::Instantiate(*enemy, spawnPoint);
//     Handle<SceneObject> b = engine::Instantiate(*a, nullptr, true);  // copy at a's world pose
//
// The whole tree is built first, with its callbacks held (HeldTree): names, own active
// flags, tags, layers, local poses, then the components in document order, then their
// property values, with references inside the document pointing at the new copies. Then
// the tree is released: for every object active in the hierarchy, in pre-order, each
// component gets Awake and OnEnable, before Instantiate returns. An inactive source root
// gives an inactive instance whose Awake waits for its first activation. A component that
// destroys the instance's root inside these callbacks makes Instantiate return none.
//
// Placement: with keepWorld false the root sits under `parent` at the source root's local
// pose (without a parent that is its world pose); with keepWorld true it keeps the
// source's world pose (for a template, the root's pose as written). Without a parent the
// instance is a root of the active scene. The root keeps the source root's name.

#include <string>
#include <vector>

#include "engine/assets/TemplateFormat.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"

namespace engine {

class Template;

struct DocumentBuildOptions {
    SceneObject* parent = nullptr;
    // Place each root at `rootWorldPose` (when given) rather than at its local pose.
    bool keepWorld = false;
    const Transform::Pose* rootWorldPose = nullptr;
    // For issue paths and log lines.
    bool scene = false;
    std::string name;
    bool log = true;
    std::vector<TemplateIssue>* issues = nullptr;
    // False: build the trees, resolve the references, then drop them silently without
    // having run any callback (the template lint).
    bool release = true;
};

// Builds every root of the document (in order) and returns their handles in that order
// (none for a root that died in its callbacks, or when the parent is gone).
std::vector<Handle<SceneObject>> BuildDocument(const TemplateDocument& document, const DocumentBuildOptions& options);

// A new instance of a template.
Handle<SceneObject> Instantiate(const Template& source, SceneObject* parent = nullptr, bool keepWorld = false);
// A copy of a live object and its subtree: the state its components' field tables
// express, as it is now (see CaptureTemplateDocument). References to objects and
// components inside the copied tree point at the copy; others are kept.
Handle<SceneObject> Instantiate(const SceneObject& source, SceneObject* parent = nullptr, bool keepWorld = false);

}  // namespace engine

#pragma once
// The document format of templates (".prefab") and scenes (".scene"), and its in-memory
// form. Both are JSON read through the component field tables (engine/core/Reflection.h).
//
// A template holds one root object, a scene an ordered list of roots:
//
//     { "root": OBJECT }                 template
//     { "roots": [OBJECT, ...] }         scene
//
// OBJECT (every member but "name" may be left out; the defaults are shown):
//
//     { "name": "Monster",
//       "active": true,                  own active flag
//       "tag": "",
//       "layer": "Default",              layer name (or 0..31)
//       "position": [0, 0, 0],           local pose: position,
//       "rotation": [0, 0, 0],           Euler angles in degrees,
//       "scale": [1, 1, 1],              scale (negative allowed)
//       "components": [COMPONENT, ...],  in order
//       "children": [OBJECT, ...] }      in order
//
// COMPONENT: { "type": "Camera", "enabled": true, "properties": { "field": VALUE, ... } }
// "type" is the registered component name; the properties are fields of its table
// (exact name first, else any letter case). Fields left out keep the values the class
// gives them. A "Transform" entry is ignored: the pose lives on the object.
//
// VALUE by the field's kind:
//   bool, integers, float, double, string   JSON values of that type
//   enumeration                             a declared name (any letter case) or an integer
//   Vector2/3/4, Color, Rect                [x, y], [x, y, z], [x, y, z, w], [r, g, b, a],
//                                           [x, y, width, height]
//   Quaternion                              Euler angles in degrees [x, y, z]
//   layer (LayerField)                      "Name" or 0..31
//   layer mask (LayerMaskField)             ["Name", ...] or the bits as an integer
//   std::vector                             [VALUE, ...]
//   record                                  { "field": VALUE, ... }
//   optional record (shared_ptr, plain)     { ... } or null
//   JSON tree                               any JSON value
//   Handle<SceneObject>                     "path" of an object of the same document
//   Handle<SomeComponent>                   "path", the first component on that object that
//                                           is a SomeComponent, or { "path": "...", "index": k }
//                                           for the k-th such component (from 0)
//   Handle<SomeAsset>                       "Assets/BundleResources/Materials/x.mat", or
//                                           { "path": "...", "sub": "name", "type": "Sprite" }
//                                           (sub-asset and asset type optional), or
//                                           { "builtin": "Cube" } for a built-in asset
//   null                                    references: none; other kinds: the default stays
//
// Object paths are relative to the document: in a template they start below the root
// ("" is the root itself, "Body/Box" a grandchild); in a scene the first segment names a
// root ("App/UI/Canvas"). Segments name children in order, the first match wins; "Name[k]"
// picks the k-th (from 0) of the siblings called "Name" (a name that itself ends in
// "[digits]" is written with an explicit "[0]").
//
// Problems never stop a document from loading: an unknown component type, property or
// layer, a value of the wrong shape or an unresolved reference is reported as an issue
// (logged with the document's name and the object path) and skipped.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/ComponentRegistry.h"
#include "engine/core/Handle.h"
#include "engine/core/Object.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Reflection.h"
#include "engine/core/Vector3.h"
#include "engine/json/Tree.h"

namespace engine {

class SceneObject;

// An asset named by a document.
struct AssetReference {
    std::string path;      // as written; matched without regard to letter case
    std::string subAsset;  // a named part of the asset (a sprite of a sheet), or empty
    std::string type;      // an asset type name when the document names one, or empty
    std::string builtin;   // a built-in asset ("Cube", "Default-Font"); path is then empty
    bool operator==(const AssetReference&) const = default;
};

// How a document's asset reference was resolved.
struct AssetResolution {
    enum class Status : std::uint8_t { Found, Missing, WrongType };
    Status status = Status::Missing;
    // The asset when found (a checker that only validates may leave it null).
    Object* asset = nullptr;

    static AssetResolution Found(Object* asset) { return {Status::Found, asset}; }
    static AssetResolution Missing() { return {Status::Missing, nullptr}; }
    static AssetResolution WrongType() { return {Status::WrongType, nullptr}; }
};

// Resolves an asset reference for a field that holds a Handle of `target`'s type.
using AssetResolver = std::function<AssetResolution(const AssetReference& reference, const ReferenceOps& target)>;

// A property value decoded against its field's type.
struct TemplateValue {
    enum class Kind : std::uint8_t {
        Null,       // references: none; other kinds: the default stays
        Scalar,     // bool, integers (enumerations resolved), floats, string
        Floats,     // math kinds; a quaternion is stored as x, y, z, w
        Layer,      // layer index
        Mask,       // layer mask bits
        ObjectRef,  // an object (and a component of it) of the same document
        Target,     // a fixed object: a resolved asset, or a live object outside a copied tree
        AssetRef,   // an asset reference that did not resolve (kept for writing)
        List,
        Record,
        Tree,
    };

    Kind kind = Kind::Null;
    FieldValue scalar;
    float floats[4] = {0, 0, 0, 0};
    int layer = 0;
    LayerMask mask = 0;
    int node = -1;       // ObjectRef: index into TemplateDocument::objects
    int component = -1;  // ObjectRef to a component: which of the matching ones (from 0); -1 the object
    Handle<Object> target;
    AssetReference asset;  // Target (when it came from a document) and AssetRef
    std::vector<TemplateValue> items;
    std::vector<std::pair<const Field*, TemplateValue>> fields;
    json::Tree tree;
};

struct TemplateComponent {
    std::string typeName;
    const ComponentType* type = nullptr;
    const TypeInfo* table = nullptr;  // null when the class declares no field table
    bool enabled = true;
    std::vector<std::pair<const Field*, TemplateValue>> properties;  // in document order
};

struct TemplateObject {
    std::string name;
    bool active = true;
    std::string tag;
    int layer = 0;
    Vector3 position;
    Quaternion rotation = Quaternion::Identity();
    Vector3 scale{1.0f, 1.0f, 1.0f};
    std::vector<TemplateComponent> components;
    int parent = -1;
    std::vector<int> children;
};

// Objects in pre-order (a parent before its children), roots in order.
struct TemplateDocument {
    std::vector<TemplateObject> objects;
    std::vector<int> roots;

    // The object at a document path (see above), or -1.
    int FindPath(std::string_view path, bool scene) const;
    // The document path of an object.
    std::string PathOf(int node, bool scene) const;
};

enum class TemplateIssueKind : std::uint8_t {
    Syntax,               // not JSON, or not the shape of a document
    UnknownComponent,     // no registered component type of that name
    UnknownProperty,      // the component's field table has no such field
    BadValue,             // the value does not suit the field
    UnresolvedReference,  // no object at the path, or no asset of that name
    WrongReferenceType,   // the reference names something that is not of the field's type
    UnknownLayer,         // no layer of that name
};

std::string_view TemplateIssueKindName(TemplateIssueKind kind);

// The floats of a math value (FieldKind Vector2 ... Rect) in declaration order, and back.
void GetMathValue(FieldKind kind, const void* value, float out[4]);
void SetMathValue(FieldKind kind, void* value, const float in[4]);

struct TemplateIssue {
    TemplateIssueKind kind = TemplateIssueKind::Syntax;
    std::string where;  // object path, then ":Component.property[index].field"
    std::string message;
    std::string ToString() const;
};

struct TemplateReadOptions {
    // Named in log lines ("Template 'Prefabs/Monster.prefab': ...").
    std::string name;
    // Scenes: "roots" and scene paths. Templates: exactly one "root".
    bool scene = false;
    // Log each issue as a warning (the lint turns this off and collects them).
    bool log = true;
    // Resolves asset references. Without one they stay unresolved, and no issue is raised.
    AssetResolver resolveAsset;
};

// Reads a document. False only when the text is no document at all (not JSON, no root);
// every other problem is an issue and the rest is read. `issues` may be null.
bool ReadTemplateDocument(std::string_view text, const TemplateReadOptions& options, TemplateDocument& out,
                          std::vector<TemplateIssue>* issues = nullptr);

struct TemplateWriteOptions {
    bool scene = false;
    bool indent = true;
    // The reference to write for a resolved asset (a Target value); by default the
    // reference it was read from. Targets without one are written as null.
    std::function<AssetReference(const Object& asset)> nameAsset;
};

std::string WriteTemplateDocument(const TemplateDocument& document, const TemplateWriteOptions& options = {});
json::Tree TemplateDocumentToTree(const TemplateDocument& document, const TemplateWriteOptions& options = {});

// The state of a live object and its subtree, as a document with that one root: names,
// own active flags, tags, layers, local poses, components with their enabled flags and
// every field of their tables as it is now. References into the subtree become document
// references; references elsewhere (assets, outside objects) are kept as fixed targets.
// Fields outside the tables (transient state) are not part of it.
TemplateDocument CaptureTemplateDocument(const SceneObject& root);

}  // namespace engine

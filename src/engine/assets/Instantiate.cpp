/*
 * Builds live object trees from a TemplateDocument in passes: roots, then objects, then
 * components, then property values, and last the release that lets callbacks run. Values come
 * after all objects and components exist, so a reference finds its target wherever that stands in
 * the document. The passes share two tables of handles indexed by document position, and check
 * each handle again before use. Instantiate for a live object first captures it as a document,
 * then takes the same route through BuildDocument.
 */
#include "engine/assets/Instantiate.h"

#include <memory>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/json/Tree.h"

namespace engine {

namespace {

// Keeps references to the document and the options, so both must outlive it. One Builder serves
// one Build call, because the component table is appended to and not cleared.
class Builder {
public:
    Builder(const TemplateDocument& doc, const DocumentBuildOptions& options) : doc_(doc), options_(options) {}

    std::vector<Handle<SceneObject>> Build() {
        const std::size_t n = doc_.objects.size();
        objects_.resize(n);
        components_.resize(n);
        std::vector<std::unique_ptr<HeldTree>> trees;
        // Roots come first, each in its own HeldTree. If one cannot be made, the early return also
        // drops the trees already built, so the caller gets either every root attempted or an
        // empty list.
        for (int r : doc_.roots) {
            auto tree = std::make_unique<HeldTree>(doc_.objects[static_cast<std::size_t>(r)].name, options_.parent);
            if (tree->Root() == nullptr) {
                Log::Error("Instantiate: '{0}' cannot be built: the parent is gone or being destroyed", options_.name);
                return {};
            }
            objects_[static_cast<std::size_t>(r)] = Handle<SceneObject>(tree->Root());
            trees.push_back(std::move(tree));
        }
        // Objects in pre-order: a parent always exists before its children, and siblings
        // are created in document order.
        for (std::size_t i = 0; i < n; ++i) {
            const TemplateObject& o = doc_.objects[i];
            // Roots have a negative parent index and were filled in above, so they skip creation
            // and share only the setup below. If a parent's handle is empty, the child's stays
            // empty too, and its whole subtree is passed over.
            if (o.parent >= 0) {
                SceneObject* parent = objects_[static_cast<std::size_t>(o.parent)].Get();
                if (parent != nullptr) objects_[i] = Handle<SceneObject>(SceneObject::Create(o.name, parent));
            }
            SceneObject* so = objects_[i].Get();
            if (so == nullptr) continue;
            so->SetActive(o.active);
            so->SetTag(o.tag);
            so->SetLayer(o.layer);
            Transform* t = so->GetTransform();
            t->SetLocalPosition(o.position);
            t->SetLocalRotation(o.rotation);
            t->SetLocalScale(o.scale);
        }
        for (std::size_t i = 0; i < n; ++i) {
            SceneObject* so = objects_[i].Get();
            if (so == nullptr) continue;
            for (const TemplateComponent& c : doc_.objects[i].components) {
                Component* added = c.type ? so->AddComponent(*c.type) : nullptr;
                if (added != nullptr) added->SetEnabled(c.enabled);
                // A null component still takes a slot. This keeps components_[i][j] in step with
                // the document's component j of object i, which the value pass depends on.
                components_[i].emplace_back(added);
            }
        }
        for (std::size_t i = 0; i < n; ++i) {
            const TemplateObject& o = doc_.objects[i];
            for (std::size_t j = 0; j < o.components.size() && j < components_[i].size(); ++j) {
                Component* c = components_[i][j].Get();
                const TemplateComponent& tc = o.components[j];
                if (c == nullptr || tc.table == nullptr) continue;
                // Casting to void* gives the address of the complete object. A Component pointer
                // may point at a base part inside it, and the field addresses are worked out from
                // this record pointer.
                void* record = dynamic_cast<void*>(c);
                for (const auto& [field, value] : tc.properties) {
                    Where where{static_cast<int>(i), &tc, field};
                    Apply(value, *field->type, field->Address(record), where);
                }
            }
        }
        // Runs after the setup pass, since it replaces the local pose that pass gave the roots,
        // and before the release, so callbacks already see the final placement.
        if (options_.keepWorld && options_.rootWorldPose != nullptr) {
            for (int r : doc_.roots) {
                if (SceneObject* root = objects_[static_cast<std::size_t>(r)].Get()) PlaceAtWorld(*root);
            }
        }
        // The handles are copied out before the release because callbacks may destroy a root.
        std::vector<Handle<SceneObject>> roots;
        for (int r : doc_.roots) roots.push_back(objects_[static_cast<std::size_t>(r)]);
        if (!options_.release) return {};  // the held trees go silently with `trees`
        for (auto& tree : trees) tree->Release();
        // Checked only after every tree is released, as a callback in one tree may destroy the
        // root of another. A dead root leaves an empty handle in its place, so results still line
        // up with the document's roots.
        for (auto& h : roots) {
            if (!h) h.Reset();
        }
        return roots;
    }

private:
    struct Where {
        int node;
        const TemplateComponent* component;
        const Field* field;
    };

    // Climbs the parent indexes and puts each name in front, giving for example
    // "Enemy/Arm:Collider.radius". Names come from the document, so this works even if the live
    // object is gone.
    std::string WhereText(const Where& w) const {
        std::string path;
        for (int n = w.node; n >= 0; n = doc_.objects[static_cast<std::size_t>(n)].parent) {
            path = path.empty() ? doc_.objects[static_cast<std::size_t>(n)].name
                                : doc_.objects[static_cast<std::size_t>(n)].name + "/" + path;
        }
        return path + ":" + w.component->typeName + "." + std::string(w.field->name);
    }

    void Issue(TemplateIssueKind kind, const Where& w, std::string message) {
        std::string where = WhereText(w);
        if (options_.log) {
            Log::Warning("{0} '{1}': {2}: {3}", options_.scene ? "Scene" : "Template", options_.name, where, message);
        }
        // The log line and the issue list are independent of each other. The list comes last
        // because it moves the strings away.
        if (options_.issues != nullptr) options_.issues->push_back(TemplateIssue{kind, std::move(where), std::move(message)});
    }

    void PlaceAtWorld(SceneObject& root) {
        const Transform::Pose& pose = *options_.rootWorldPose;
        Transform* t = root.GetTransform();
        t->SetPositionAndRotation(pose.position, pose.rotation);
        // Position and rotation are set in world space, but the scale has to be turned into a
        // local one by dividing each axis by the parent's: a world scale of 6 under a parent scale
        // of 2 gives 3. An axis where the parent's scale is 0 keeps the world value, avoiding the
        // division.
        Vector3 scale = pose.lossyScale;
        if (Transform* parent = t->Parent()) {
            Vector3 p = parent->LossyScale();
            scale = Vector3(p.x != 0.0f ? scale.x / p.x : scale.x, p.y != 0.0f ? scale.y / p.y : scale.y,
                            p.z != 0.0f ? scale.z / p.z : scale.z);
        }
        t->SetLocalScale(scale);
    }

    // The k-th component of the object that the reference accepts.
    Component* FindComponent(SceneObject& o, const ReferenceOps& ops, int k) const {
        for (std::size_t i = 0; i < o.ComponentCount(); ++i) {
            Component* c = o.GetComponentAt(i);
            // The count goes down only for components the reference accepts, because && stops
            // before k-- otherwise. With k = 1 the first accepted component is passed over and the
            // second returned; too few give null.
            if (c != nullptr && ops.accepts(c) && k-- == 0) return c;
        }
        return nullptr;
    }

    // Writes one value into the storage at `dst`, whose type `t` describes, and calls itself for
    // list items and record fields. `w` is handed down unchanged, so an issue deep inside a list
    // names the component's outer field. Apart from scalars, whose failures SetValue reports, a
    // value of a kind the field cannot take is skipped without an issue.
    void Apply(const TemplateValue& v, const ValueType& t, void* dst, const Where& w) {
        using K = TemplateValue::Kind;
        switch (v.kind) {
            case K::Null:
                // Null clears references and pointers only; a field of another type keeps the
                // value it already has.
                if (t.kind == FieldKind::Reference) t.reference->set(dst, nullptr);
                if (t.kind == FieldKind::Pointer) t.pointer->reset(dst);
                return;
            case K::Scalar: {
                std::string error;
                if (!SetValue(t, dst, v.scalar, &error)) Issue(TemplateIssueKind::BadValue, w, error);
                return;
            }
            case K::Floats:
                if (IsMathKind(t.kind)) SetMathValue(t.kind, dst, v.floats);
                return;
            case K::Layer:
                if (t.kind == FieldKind::Layer) static_cast<LayerField*>(dst)->value = v.layer;
                return;
            case K::Mask:
                if (t.kind == FieldKind::LayerMask) static_cast<LayerMaskField*>(dst)->value = v.mask;
                return;
            case K::ObjectRef: {
                if (t.kind != FieldKind::Reference) return;
                const ReferenceOps& ops = *t.reference;
                // An index outside the document, or an object that no longer lives, ends as none
                // without an issue. The issue below is kept for an object that exists but does not
                // fit.
                SceneObject* o = v.node >= 0 && static_cast<std::size_t>(v.node) < objects_.size()
                                     ? objects_[static_cast<std::size_t>(v.node)].Get()
                                     : nullptr;
                Object* target = o;
                // A component index of 0 or more selects among the object's accepted components; a
                // negative one means the object itself.
                if (o != nullptr && v.component >= 0) target = FindComponent(*o, ops, v.component);
                if (target == nullptr || !ops.set(dst, target)) {
                    ops.set(dst, nullptr);
                    if (o != nullptr) {
                        Issue(TemplateIssueKind::WrongReferenceType, w,
                              v.component >= 0 ? Format("'{0}' has no {1} #{2}; reads none",
                                                        doc_.objects[static_cast<std::size_t>(v.node)].name,
                                                        ops.targetName(), v.component)
                                               : Format("'{0}' is not a {1}; reads none",
                                                        doc_.objects[static_cast<std::size_t>(v.node)].name,
                                                        ops.targetName()));
                    }
                }
                return;
            }
            case K::Target: {
                if (t.kind != FieldKind::Reference) return;
                // This value carries a handle to a live object rather than a document index. If
                // that object is gone the field quietly becomes none; if it has the wrong type, an
                // issue is raised too.
                Object* target = v.target.Get();
                if (target == nullptr) {
                    t.reference->set(dst, nullptr);
                } else if (!t.reference->set(dst, target)) {
                    t.reference->set(dst, nullptr);
                    Issue(TemplateIssueKind::WrongReferenceType, w,
                          Format("'{0}' is not a {1}; reads none", target->Name(), t.reference->targetName()));
                }
                return;
            }
            case K::AssetRef:
                if (t.kind == FieldKind::Reference) t.reference->set(dst, nullptr);
                return;
            case K::List: {
                if (t.kind != FieldKind::Array) return;
                const ArrayOps& ops = *t.array;
                // The array must have its final length before any element address is taken, since
                // resizing may move the elements.
                ops.resize(dst, v.items.size());
                for (std::size_t i = 0; i < v.items.size(); ++i) {
                    // Arrays that offer no element address are written through setBit, which takes
                    // only bools; an item of another kind leaves its element as resize made it.
                    if (ops.at != nullptr) {
                        Apply(v.items[i], *t.element, ops.at(dst, i), w);
                    } else if (const bool* b = std::get_if<bool>(&v.items[i].scalar)) {
                        ops.setBit(dst, i, *b);
                    }
                }
                return;
            }
            case K::Record: {
                if (t.kind == FieldKind::Record) {
                    for (const auto& [field, value] : v.fields) Apply(value, *field->type, field->Address(dst), w);
                } else if (t.kind == FieldKind::Pointer && !t.pointeePolymorphic) {
                    const TypeInfo& type = t.record();
                    // The new object is filled completely before the pointer field takes
                    // ownership. If Create yields nothing, the field keeps what it had.
                    std::shared_ptr<void> object = type.Create();
                    if (!object) return;
                    for (const auto& [field, value] : v.fields) Apply(value, *field->type, field->Address(object.get()), w);
                    t.pointer->assign(dst, std::move(object), type);
                }
                return;
            }
            case K::Tree:
                if (t.kind == FieldKind::Tree) *static_cast<json::Tree*>(dst) = v.tree;
                return;
        }
    }

    const TemplateDocument& doc_;
    const DocumentBuildOptions& options_;
    std::vector<Handle<SceneObject>> objects_;
    std::vector<std::vector<Handle<Component>>> components_;
};

}  // namespace

std::vector<Handle<SceneObject>> BuildDocument(const TemplateDocument& document, const DocumentBuildOptions& options) {
    if (document.roots.empty()) return {};
    // Declared before the builder so that it lasts through the whole build, including the release
    // and the dropping of unreleased trees.
    CallbackScope scope;
    Builder builder(document, options);
    return builder.Build();
}

Handle<SceneObject> Instantiate(const SceneObject& source, SceneObject* parent, bool keepWorld) {
    if (!source.IsAlive()) {
        Log::Error("Instantiate: the source object is gone");
        return {};
    }
    const Transform* t = source.GetTransform();
    // The options hold only a pointer to this local pose, which is enough because BuildDocument
    // finishes before this function returns.
    Transform::Pose world{t->Position(), t->Rotation(), t->LossyScale()};
    TemplateDocument doc = CaptureTemplateDocument(source);
    DocumentBuildOptions options;
    options.parent = parent;
    options.keepWorld = keepWorld;
    options.rootWorldPose = &world;
    options.name = source.Name();
    std::vector<Handle<SceneObject>> roots = BuildDocument(doc, options);
    // The front handle can itself be empty, when the copy's root died in its callbacks.
    return roots.empty() ? Handle<SceneObject>() : roots.front();
}

}  // namespace engine

/*
 * Converts between JSON text, TemplateDocument and live scene objects. A document keeps its
 * objects in one flat list, linked by index through parent, children and roots, so an object's
 * place must not change once it is given. Reading and capturing both take two passes, objects
 * first and values second, because a value may refer to an object that comes later. Each value is
 * a TemplateValue whose kind says which of its members counts, and the writer uses the same JSON
 * forms as the reader.
 */
#include "engine/assets/TemplateFormat.h"

#include <cmath>
#include <map>
#include <unordered_map>

#include "engine/core/Color.h"
#include "engine/core/Layers.h"
#include "engine/core/Log.h"
#include "engine/core/Rect.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Transform.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector4.h"
#include "engine/json/Reader.h"
#include "engine/json/Writer.h"

namespace engine {

using json::Tree;

std::string_view TemplateIssueKindName(TemplateIssueKind kind) {
    switch (kind) {
        case TemplateIssueKind::Syntax: return "syntax";
        case TemplateIssueKind::UnknownComponent: return "unknown component";
        case TemplateIssueKind::UnknownProperty: return "unknown property";
        case TemplateIssueKind::BadValue: return "bad value";
        case TemplateIssueKind::UnresolvedReference: return "unresolved reference";
        case TemplateIssueKind::WrongReferenceType: return "wrong reference type";
        case TemplateIssueKind::UnknownLayer: return "unknown layer";
    }
    // Reached only by a value outside the enumeration.
    return "?";
}

// `where` reads like "Body/Arm:Light.range[2]": the object path with the root's name, then the
// component type, the property and, in an array, the element. It is empty for problems of the
// document as a whole or of a root entry, and then the message stands alone.
std::string TemplateIssue::ToString() const { return where.empty() ? message : where + ": " + message; }

// ---- math values ----------------------------------------------------------------------

void GetMathValue(FieldKind kind, const void* value, float out[4]) {
    // The kind alone decides how the pointer is cast, so it must match the real type behind
    // `value`. Parts a type lacks come out as 0: a Vector2 of (3, 4) gives 3, 4, 0, 0. A
    // quaternion is given as its raw x, y, z, w, not as the angles used in documents.
    auto put = [out](float a, float b, float c = 0.0f, float d = 0.0f) {
        out[0] = a;
        out[1] = b;
        out[2] = c;
        out[3] = d;
    };
    switch (kind) {
        case FieldKind::Vector2: {
            const auto& v = *static_cast<const Vector2*>(value);
            put(v.x, v.y);
            return;
        }
        case FieldKind::Vector3: {
            const auto& v = *static_cast<const Vector3*>(value);
            put(v.x, v.y, v.z);
            return;
        }
        case FieldKind::Vector4: {
            const auto& v = *static_cast<const Vector4*>(value);
            put(v.x, v.y, v.z, v.w);
            return;
        }
        case FieldKind::Quaternion: {
            const auto& v = *static_cast<const Quaternion*>(value);
            put(v.x, v.y, v.z, v.w);
            return;
        }
        case FieldKind::Color: {
            const auto& v = *static_cast<const Color*>(value);
            put(v.r, v.g, v.b, v.a);
            return;
        }
        case FieldKind::Rect: {
            const auto& v = *static_cast<const Rect*>(value);
            put(v.x, v.y, v.width, v.height);
            return;
        }
        default: put(0, 0); return;
    }
}

// The reverse of GetMathValue, with the parts in the same order. A kind that is not a math kind
// leaves `value` untouched.
void SetMathValue(FieldKind kind, void* value, const float in[4]) {
    switch (kind) {
        case FieldKind::Vector2: *static_cast<Vector2*>(value) = Vector2(in[0], in[1]); return;
        case FieldKind::Vector3: *static_cast<Vector3*>(value) = Vector3(in[0], in[1], in[2]); return;
        case FieldKind::Vector4: *static_cast<Vector4*>(value) = Vector4(in[0], in[1], in[2], in[3]); return;
        case FieldKind::Quaternion: *static_cast<Quaternion*>(value) = Quaternion(in[0], in[1], in[2], in[3]); return;
        case FieldKind::Color: *static_cast<Color*>(value) = Color(in[0], in[1], in[2], in[3]); return;
        case FieldKind::Rect: *static_cast<Rect*>(value) = Rect(in[0], in[1], in[2], in[3]); return;
        default: return;
    }
}

// ---- paths --------------------------------------------------------------------------

namespace {

// "Name[k]" → ("Name", k); a segment without a trailing index → (segment, 0).
std::pair<std::string_view, int> SplitIndex(std::string_view segment) {
    // Only a whole number in brackets at the very end counts: "Arm[2]" gives ("Arm", 2), while
    // "Arm[]" and "Arm[x]" are taken as plain names.
    if (segment.size() < 3 || segment.back() != ']') return {segment, 0};
    std::size_t open = segment.rfind('[');
    if (open == std::string_view::npos || open + 2 > segment.size() - 1) return {segment, 0};
    int k = 0;
    for (std::size_t i = open + 1; i + 1 < segment.size(); ++i) {
        char c = segment[i];
        // The limit is tested before the digit is added: k is at most 100000000 past this line, so
        // k * 10 + 9 is at most 1000000009 and still fits an int.
        if (c < '0' || c > '9' || k > 100000000) return {segment, 0};
        k = k * 10 + (c - '0');
    }
    return {segment.substr(0, open), k};
}

// True for an index of 0 as well. An object whose own name is "Arm[0]" has to be written as
// "Arm[0][0]", or the end of its name would be read as an index.
bool EndsWithIndex(std::string_view name) { return SplitIndex(name).first.size() != name.size(); }

}  // namespace

// Walks the path one segment at a time and gives the object's index, or -1. A scene path starts
// with a root's name. A template path starts below the single root, and there the empty path is
// the root itself; in a scene the empty path leads to nothing.
int TemplateDocument::FindPath(std::string_view path, bool scene) const {
    if (roots.empty()) return -1;
    const std::vector<int>* candidates = nullptr;
    int current = -1;
    if (scene) {
        if (path.empty()) return -1;
        candidates = &roots;
    } else {
        current = roots.front();
        if (path.empty()) return current;
        candidates = &objects[static_cast<std::size_t>(current)].children;
    }
    std::size_t start = 0;
    for (;;) {
        std::size_t slash = path.find('/', start);
        std::string_view segment =
            path.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        auto [name, k] = SplitIndex(segment);
        // Also refuses empty segments, as in "A//B" or after a trailing slash.
        if (name.empty()) return -1;
        int found = -1;
        for (int c : *candidates) {
            // k counts down only on siblings with the right name, because && tests the name first.
            // For "Arm[1]" among Leg, Arm, Arm, the first Arm takes k from 1 to 0 and the second
            // is the match.
            if (objects[static_cast<std::size_t>(c)].name == name && k-- == 0) {
                found = c;
                break;
            }
        }
        if (found < 0) return -1;
        current = found;
        if (slash == std::string_view::npos) return current;
        candidates = &objects[static_cast<std::size_t>(current)].children;
        start = slash + 1;
    }
}

// Builds the path FindPath takes by climbing from the node to its root, which collects the
// segments in reverse. A template's root gives the empty path.
std::string TemplateDocument::PathOf(int node, bool scene) const {
    std::vector<std::string> segments;
    for (int n = node; n >= 0; n = objects[static_cast<std::size_t>(n)].parent) {
        const TemplateObject& o = objects[static_cast<std::size_t>(n)];
        if (!scene && o.parent < 0) break;  // template paths start below the root
        const std::vector<int>& siblings = o.parent < 0 ? roots : objects[static_cast<std::size_t>(o.parent)].children;
        // Counts the same-named siblings that stand before this one, which is the number FindPath
        // counts down.
        int k = 0;
        for (int s : siblings) {
            if (s == n) break;
            if (objects[static_cast<std::size_t>(s)].name == o.name) ++k;
        }
        std::string segment = o.name;
        // The first of its name needs no index: two children named Arm become "Arm" and "Arm[1]".
        // A name that itself ends like an index gets one even for 0, so that its own ending stays
        // part of the name.
        if (k > 0 || EndsWithIndex(o.name)) segment += "[" + ToText(k) + "]";
        segments.push_back(std::move(segment));
    }
    std::string out;
    for (auto it = segments.rbegin(); it != segments.rend(); ++it) {
        if (!out.empty()) out += '/';
        out += *it;
    }
    return out;
}

// ---- reading ------------------------------------------------------------------------

namespace {

std::string_view TreeKind(const Tree& t) { return json::TreeKindName(t.GetKind()); }

// Field addresses are worked out from the start of the most derived object. A Component pointer
// may point further in when a class has several bases; dynamic_cast to void* gives the start.
void* RecordAddress(Component* component) { return dynamic_cast<void*>(component); }

// Fills a TemplateDocument from JSON. ReadObject builds the object list with its components and
// queues each "properties" object; DecodeComponents then decodes the queue against the full list.
// Problems inside an object are reported and the bad part is left out, while a wrong outer shape
// makes Read fail. One reader serves one Read, since the queue and the display paths are not
// cleared.
class DocumentReader {
public:
    DocumentReader(const TemplateReadOptions& options, TemplateDocument& doc, std::vector<TemplateIssue>* issues)
        : options_(options), doc_(doc), issues_(issues) {}

    bool Read(std::string_view text) {
        Tree root;
        json::Status status = json::Parse(text, root);
        if (!status) {
            Issue(TemplateIssueKind::Syntax, "", status.ToString());
            return false;
        }
        if (!root.IsObject()) {
            Issue(TemplateIssueKind::Syntax, "", Format("a document is a JSON object, not {0}", TreeKind(root)));
            return false;
        }
        const Tree* single = root.Find("root");
        const Tree* list = root.Find("roots");
        // An unknown member is reported but does not stop the read. "version" is let through
        // without its value being looked at.
        for (const Tree::Member& m : root.GetMembers()) {
            if (m.first != "root" && m.first != "roots" && m.first != "version") {
                Issue(TemplateIssueKind::UnknownProperty, "", Format("unknown document member \"{0}\"", m.first));
            }
        }
        // A scene takes "roots", or a lone "root" as its only one; with both present "roots" wins.
        // An empty "roots" array gives a scene without objects.
        if (options_.scene) {
            if (list == nullptr && single == nullptr) {
                Issue(TemplateIssueKind::Syntax, "", "a scene needs \"roots\"");
                return false;
            }
            if (list != nullptr) {
                if (!list->IsArray()) {
                    Issue(TemplateIssueKind::Syntax, "", "\"roots\" must be an array of objects");
                    return false;
                }
                for (const Tree& r : list->GetElements()) ReadObject(r, -1, "");
            } else {
                ReadObject(*single, -1, "");
            }
        } else {
            // A template takes "root", or failing that a "roots" array with exactly one entry.
            if (single == nullptr) {
                if (list != nullptr && list->IsArray() && list->Size() == 1) {
                    ReadObject((*list)[0], -1, "");
                } else {
                    Issue(TemplateIssueKind::Syntax, "", "a template needs one \"root\" object");
                    return false;
                }
            } else {
                ReadObject(*single, -1, "");
            }
            // ReadObject adds no root when the entry is not a JSON object. It has reported that
            // already, so here the read just fails.
            if (doc_.roots.size() != 1) return false;
        }
        // Has to run after every object is read and before `root` goes out of scope, because the
        // queue holds pointers into that tree.
        DecodeComponents();
        return true;
    }

private:
    // Names the component by object index and component index, not by pointer, since both vectors
    // still grow while entries are queued and may move their contents. `properties` points into
    // the parsed tree.
    struct PendingComponent {
        int node;
        std::size_t index;
        const Tree* properties;
    };

    void Issue(TemplateIssueKind kind, const std::string& where, std::string message) {
        if (options_.log) {
            Log::Warning("{0} '{1}': {2}{3}{4}", options_.scene ? "Scene" : "Template", options_.name, where,
                         where.empty() ? "" : ": ", message);
        }
        // Logging and collecting are independent, so an issue can go to both, to one or to
        // neither. The message is moved here, after the log has used it.
        if (issues_ != nullptr) issues_->push_back(TemplateIssue{kind, where, std::move(message)});
    }

    static bool ReadVector3(const Tree& t, Vector3& out) {
        // The size and all entries are checked before anything is written, so `out` is untouched
        // on failure.
        if (!t.IsArray() || t.Size() != 3) return false;
        for (const Tree& e : t.GetElements()) {
            if (!e.IsNumber()) return false;
        }
        out = Vector3(FloatFromDouble(t[0].AsDouble()), FloatFromDouble(t[1].AsDouble()),
                      FloatFromDouble(t[2].AsDouble()));
        return true;
    }

    // Gives a layer index, or a negative number once the reason is reported. ReadObject then keeps
    // the layer the object had, and DecodeKind drops the value.
    int ReadLayer(const Tree& t, const std::string& where) {
        if (t.IsString()) {
            int layer = Layers::NameToLayer(t.AsString());
            if (layer < 0) Issue(TemplateIssueKind::UnknownLayer, where, Format("no layer is named \"{0}\"", t.AsString()));
            return layer;
        }
        if (t.IsInteger() && t.AsInt64(-1) >= 0 && t.AsInt64(-1) < Layers::Count) return static_cast<int>(t.AsInt64());
        Issue(TemplateIssueKind::BadValue, where, "a layer is a layer name or 0..31");
        return -1;
    }

    // Adds one object and then its subtree, depth first, so a parent has a lower index than its
    // children. A root R with children A and C, where A has a child B, gives R 0, A 1, B 2, C 3.
    // An entry that is not a JSON object adds nothing, and its siblings are still read.
    void ReadObject(const Tree& t, int parent, const std::string& parentWhere) {
        if (!t.IsObject()) {
            Issue(TemplateIssueKind::Syntax, parentWhere, Format("an object entry must be a JSON object, not {0}", TreeKind(t)));
            return;
        }
        const int node = static_cast<int>(doc_.objects.size());
        doc_.objects.emplace_back();
        doc_.objects.back().parent = parent;
        if (parent < 0) {
            doc_.roots.push_back(node);
        } else {
            doc_.objects[static_cast<std::size_t>(parent)].children.push_back(node);
        }
        // Indexes the list at each use instead of holding a reference, which adding a child could
        // leave dangling.
        auto self = [this, node]() -> TemplateObject& { return doc_.objects[static_cast<std::size_t>(node)]; };

        // The name is taken before the other members because the messages below and the display
        // paths of the subtree start from it. An object without a name is reported but kept, with
        // its children.
        const Tree* name = t.Find("name");
        if (name != nullptr && name->IsString()) {
            self().name = name->AsString();
        } else {
            Issue(TemplateIssueKind::Syntax, parentWhere, "an object without a string \"name\"");
        }
        const std::string where = parentWhere.empty() ? self().name : parentWhere + "/" + self().name;
        // One entry per object, pushed in the order of doc_.objects and before any child is read,
        // so wheres_[node] belongs to objects[node].
        wheres_.push_back(where);

        const Tree* components = nullptr;
        const Tree* children = nullptr;
        for (const Tree::Member& m : t.GetMembers()) {
            const std::string& key = m.first;
            const Tree& v = m.second;
            if (key == "name") continue;
            if (key == "active") {
                if (v.IsBool()) {
                    self().active = v.AsBool();
                } else {
                    Issue(TemplateIssueKind::BadValue, where, "\"active\" must be true or false");
                }
            } else if (key == "tag") {
                if (v.IsString()) {
                    self().tag = v.AsString();
                } else if (!v.IsNull()) {
                    Issue(TemplateIssueKind::BadValue, where, "\"tag\" must be a string");
                }
            } else if (key == "layer") {
                int layer = ReadLayer(v, where);
                if (layer >= 0) self().layer = layer;
            } else if (key == "position" || key == "rotation" || key == "scale") {
                Vector3 value;
                if (!ReadVector3(v, value)) {
                    Issue(TemplateIssueKind::BadValue, where, Format("\"{0}\" must be three numbers", key));
                } else if (key == "position") {
                    self().position = value;
                } else if (key == "rotation") {
                    // The document gives three Euler angles; the object keeps the quaternion.
                    self().rotation = Quaternion::Euler(value);
                } else {
                    self().scale = value;
                }
            } else if (key == "components") {
                // Only remembered here and read after the loop, so the order of the members in the
                // text does not matter: components come first, then children.
                components = &v;
            } else if (key == "children") {
                children = &v;
            } else {
                Issue(TemplateIssueKind::UnknownProperty, where, Format("unknown object member \"{0}\"", key));
            }
        }
        if (components != nullptr) ReadComponents(*components, node, where);
        if (children != nullptr) {
            if (!children->IsArray()) {
                Issue(TemplateIssueKind::Syntax, where, "\"children\" must be an array of objects");
            } else {
                for (const Tree& c : children->GetElements()) ReadObject(c, node, where);
            }
        }
    }

    // Adds to the object the components that can be created. An entry without a string type, of an
    // unknown type or of a type that needs arguments is reported and left out, and the rest are
    // still read.
    void ReadComponents(const Tree& list, int node, const std::string& where) {
        if (!list.IsArray()) {
            Issue(TemplateIssueKind::Syntax, where, "\"components\" must be an array");
            return;
        }
        for (const Tree& c : list.GetElements()) {
            if (!c.IsObject()) {
                Issue(TemplateIssueKind::Syntax, where, Format("a component entry must be an object, not {0}", TreeKind(c)));
                continue;
            }
            const Tree* type = c.Find("type");
            if (type == nullptr || !type->IsString()) {
                Issue(TemplateIssueKind::Syntax, where, "a component without a string \"type\"");
                continue;
            }
            const std::string& typeName = type->AsString();
            if (typeName == "Transform") continue;  // the pose is the object's
            const ComponentType* ct = ComponentRegistry::Find(typeName);
            if (ct == nullptr) {
                Issue(TemplateIssueKind::UnknownComponent, where, Format("unknown component type \"{0}\"; skipped", typeName));
                continue;
            }
            if (!ct->CanCreate()) {
                Issue(TemplateIssueKind::UnknownComponent, where,
                      Format("component type \"{0}\" cannot be created without arguments; skipped", typeName));
                continue;
            }
            TemplateComponent component;
            component.typeName = typeName;
            component.type = ct;
            // May be null for a type without a field table. The component is then kept, and
            // DecodeComponents reports each of its properties as unknown.
            component.table = TypeRegistry::Find(ct->TypeIndex());
            const std::string componentWhere = where + ":" + typeName;
            const Tree* properties = nullptr;
            for (const Tree::Member& m : c.GetMembers()) {
                if (m.first == "type") continue;
                if (m.first == "enabled") {
                    if (m.second.IsBool()) {
                        component.enabled = m.second.AsBool();
                    } else {
                        Issue(TemplateIssueKind::BadValue, componentWhere, "\"enabled\" must be true or false");
                    }
                } else if (m.first == "properties") {
                    if (m.second.IsObject()) {
                        properties = &m.second;
                    } else if (!m.second.IsNull()) {
                        Issue(TemplateIssueKind::Syntax, componentWhere, "\"properties\" must be an object");
                    }
                } else {
                    Issue(TemplateIssueKind::UnknownProperty, componentWhere,
                          Format("unknown component member \"{0}\"", m.first));
                }
            }
            std::vector<TemplateComponent>& list2 = doc_.objects[static_cast<std::size_t>(node)].components;
            list2.push_back(std::move(component));
            // Queued rather than decoded, as a property may refer to an object that is not read
            // yet. After push_back, size() - 1 is this component's own place.
            if (properties != nullptr) pending_.push_back({node, list2.size() - 1, properties});
        }
    }

    // No object or component is added from here on, so references into the vectors stay valid. A
    // property that cannot be decoded is left out of the component. One given as null is
    // different: it is kept, with the kind Null.
    void DecodeComponents() {
        for (const PendingComponent& p : pending_) {
            TemplateComponent& component = doc_.objects[static_cast<std::size_t>(p.node)].components[p.index];
            const std::string base = wheres_[static_cast<std::size_t>(p.node)] + ":" + component.typeName;
            for (const Tree::Member& m : p.properties->GetMembers()) {
                const Field* field = component.table ? component.table->Find(m.first) : nullptr;
                if (field == nullptr) {
                    Issue(TemplateIssueKind::UnknownProperty, base,
                          Format("{0} has no property \"{1}\"; skipped", component.typeName, m.first));
                    continue;
                }
                std::string where = base + "." + m.first;
                TemplateValue value;
                if (Decode(m.second, *field->type, where, value)) {
                    component.properties.emplace_back(field, std::move(value));
                }
            }
        }
    }

    bool Bad(const std::string& where, std::string message) {
        Issue(TemplateIssueKind::BadValue, where, std::move(message));
        return false;
    }

    bool Expected(const std::string& where, std::string_view what, const ValueType& t, const Tree& v) {
        return Bad(where, Format("expected {0} for {1}, got {2}", what, t.Name(), TreeKind(v)));
    }

    // Checks a single JSON value in steps: it is put into a FieldValue, its JSON kind is matched
    // against the field's kind, and SetValue tries it on scratch storage. `out` is written only
    // when all of that has passed.
    bool DecodeScalar(const Tree& v, const ValueType& t, const std::string& where, TemplateValue& out) {
        FieldValue value;
        switch (v.GetKind()) {
            case Tree::Kind::Bool: value = v.AsBool(); break;
            case Tree::Kind::Int: value = v.AsInt64(); break;
            case Tree::Kind::UInt: value = v.AsUInt64(); break;
            case Tree::Kind::Double: value = v.AsDouble(); break;
            case Tree::Kind::String: value = v.AsString(); break;
            // Arrays and objects end here; DecodeKind has already dealt with null.
            default: return Expected(where, "a single value", t, v);
        }
        const bool isBool = v.IsBool();
        const bool isText = v.IsString();
        switch (t.kind) {
            case FieldKind::Bool:
                if (!isBool) return Expected(where, "true or false", t, v);
                break;
            case FieldKind::String:
                if (!isText) return Expected(where, "a string", t, v);
                break;
            case FieldKind::Enum:
                // Text and numbers both go on from here; whether the name or the number fits the
                // enumeration is left to SetValue.
                if (isBool) return Expected(where, "a name or an integer", t, v);
                break;
            default:
                if (isBool || isText) return Expected(where, "a number", t, v);
                break;
        }
        // Validate (range, enumeration names) on scratch storage of the field's size.
        // Integers and enumerations are kept as the number that was accepted.
        alignas(8) unsigned char scratch[8] = {};
        std::string text;
        // SetValue writes through the field's type, so a string needs a real std::string as its
        // target. The other kinds here are at most 8 bytes wide.
        void* target = t.kind == FieldKind::String ? static_cast<void*>(&text) : static_cast<void*>(scratch);
        std::string error;
        if (!SetValue(t, target, value, &error)) return Bad(where, error);
        const bool integral = t.kind == FieldKind::Int32 || t.kind == FieldKind::UInt32 || t.kind == FieldKind::Int64 ||
                              t.kind == FieldKind::UInt64 || t.kind == FieldKind::Enum;
        // An enumeration given by name is read back as its number. Bool, String, Float and Double
        // keep the value as it came from JSON, so a Float field given as 2 holds an integer here.
        out.scalar = integral ? GetValue(t, target) : std::move(value);
        out.kind = TemplateValue::Kind::Scalar;
        return true;
    }

    // Reads the math kinds into four floats; the ones a kind does not use stay 0. A quaternion
    // stands as three Euler angles in the document but is stored as x, y, z, w, so its array must
    // have 3 entries although four slots get filled.
    bool DecodeFloats(const Tree& v, const ValueType& t, const std::string& where, TemplateValue& out) {
        const bool quaternion = t.kind == FieldKind::Quaternion;
        const std::size_t n = quaternion ? 3 : static_cast<std::size_t>(MathFloatCount(t.kind));
        if (!v.IsArray() || v.Size() != n) return Expected(where, Format("an array of {0} numbers", n), t, v);
        float f[4] = {0, 0, 0, 0};
        for (std::size_t i = 0; i < n; ++i) {
            if (!v[i].IsNumber()) return Expected(where, Format("an array of {0} numbers", n), t, v);
            f[i] = FloatFromDouble(v[i].AsDouble());
        }
        if (quaternion) {
            Quaternion q = Quaternion::Euler(f[0], f[1], f[2]);
            f[0] = q.x;
            f[1] = q.y;
            f[2] = q.z;
            f[3] = q.w;
        }
        out.kind = TemplateValue::Kind::Floats;
        for (int i = 0; i < 4; ++i) out.floats[i] = f[i];
        return true;
    }

    bool DecodeMask(const Tree& v, const std::string& where, TemplateValue& out) {
        if (v.IsInteger()) {
            std::int64_t bits = v.AsInt64(INT64_MIN);
            // The range runs from INT32_MIN to UINT32_MAX so that a mask can be given signed or
            // unsigned: -1 and 4294967295, held as Int, both become a mask with all 32 bits set.
            if (v.GetKind() == Tree::Kind::UInt || bits < INT32_MIN || bits > static_cast<std::int64_t>(UINT32_MAX)) {
                return Bad(where, "a layer mask integer must fit 32 bits");
            }
            out.kind = TemplateValue::Kind::Mask;
            out.mask = static_cast<LayerMask>(static_cast<std::uint32_t>(bits));
            return true;
        }
        if (!v.IsArray()) return Bad(where, Format("a layer mask is a list of layer names, not {0}", TreeKind(v)));
        // Each name adds its bit, and an empty list gives the mask 0. An unknown name is reported
        // and skipped, while an entry that is not a string refuses the whole mask.
        LayerMask mask = 0;
        for (const Tree& e : v.GetElements()) {
            if (!e.IsString()) return Bad(where, "a layer mask is a list of layer names");
            int layer = Layers::NameToLayer(e.AsString());
            if (layer < 0) {
                Issue(TemplateIssueKind::UnknownLayer, where, Format("no layer is named \"{0}\"", e.AsString()));
                continue;
            }
            mask |= Layers::MaskOf(layer);
        }
        out.kind = TemplateValue::Kind::Mask;
        out.mask = mask;
        return true;
    }

    // Turns an object path into the object's index in the document. It relies on the first pass
    // being over, as the path may name an object that stands later in the text. A path that leads
    // nowhere is reported and the value is dropped.
    bool DecodeReference(const Tree& v, const ValueType& t, const std::string& where, TemplateValue& out) {
        const ReferenceOps& ops = *t.reference;
        const ReferenceTarget target = ops.target();
        if (target == ReferenceTarget::Asset) return DecodeAsset(v, t, where, out);
        std::string path;
        int index = 0;
        if (v.IsString()) {
            path = v.AsString();
        } else if (v.IsObject() && target == ReferenceTarget::Component) {
            const Tree* p = v.Find("path");
            const Tree* k = v.Find("index");
            if (p == nullptr || !p->IsString()) return Bad(where, "a component reference needs a string \"path\"");
            path = p->AsString();
            if (k != nullptr) {
                if (!k->IsInteger() || k->AsInt64(-1) < 0 || k->AsInt64(-1) > 1000000) {
                    return Bad(where, "\"index\" must be a non-negative integer");
                }
                index = static_cast<int>(k->AsInt64());
            }
            for (const Tree::Member& m : v.GetMembers()) {
                if (m.first != "path" && m.first != "index") {
                    Issue(TemplateIssueKind::UnknownProperty, where, Format("unknown reference member \"{0}\"", m.first));
                }
            }
        } else {
            return Expected(where, "an object path", t, v);
        }
        int node = doc_.FindPath(path, options_.scene);
        if (node < 0) {
            Issue(TemplateIssueKind::UnresolvedReference, where, Format("no object at \"{0}\"", path));
            return false;
        }
        out.kind = TemplateValue::Kind::ObjectRef;
        out.node = node;
        // -1 marks a reference to the object itself. From 0 up it is a component index, which is 0
        // when the document gave a plain path or no "index".
        out.component = target == ReferenceTarget::Component ? index : -1;
        return true;
    }

    // Reads an asset reference from a path string or from an object of string members, then
    // resolves it if the options carry a resolver. A malformed reference returns false and is
    // dropped. A well-formed one that leads to no fitting asset returns true and stays an
    // AssetRef, so the document still knows what was asked for.
    bool DecodeAsset(const Tree& v, const ValueType& t, const std::string& where, TemplateValue& out) {
        AssetReference ref;
        if (v.IsString()) {
            ref.path = v.AsString();
        } else if (v.IsObject()) {
            for (const Tree::Member& m : v.GetMembers()) {
                // Maps the member name to the string it fills. Null stands for an unknown member,
                // which is reported and passed over.
                std::string* slot = m.first == "path"      ? &ref.path
                                    : m.first == "sub"     ? &ref.subAsset
                                    : m.first == "type"    ? &ref.type
                                    : m.first == "builtin" ? &ref.builtin
                                                           : nullptr;
                if (slot == nullptr) {
                    Issue(TemplateIssueKind::UnknownProperty, where, Format("unknown asset reference member \"{0}\"", m.first));
                } else if (!m.second.IsString()) {
                    return Bad(where, Format("\"{0}\" of an asset reference must be a string", m.first));
                } else {
                    *slot = m.second.AsString();
                }
            }
            // The two tests are equal when both names are given or neither is; exactly one of them
            // is wanted.
            if (ref.path.empty() == ref.builtin.empty()) {
                return Bad(where, "an asset reference names either a \"path\" or a \"builtin\"");
            }
        } else {
            return Expected(where, "an asset path", t, v);
        }
        // Catches the empty plain string, which does not go through the check above.
        if (ref.path.empty() && ref.builtin.empty()) return Bad(where, "an empty asset path");
        // Kept even when the asset is found, since the writer falls back on it for a Target.
        out.asset = ref;
        out.kind = TemplateValue::Kind::AssetRef;
        if (!options_.resolveAsset) return true;
        AssetResolution r = options_.resolveAsset(ref, *t.reference);
        std::string shown = ref.builtin.empty() ? ref.path : "built-in " + ref.builtin;
        if (!ref.subAsset.empty()) shown += " (" + ref.subAsset + ")";
        switch (r.status) {
            case AssetResolution::Status::Found:
                if (r.asset != nullptr) {
                    // The resolver's match is checked once more against the field itself, and only
                    // an accepted asset becomes a Target.
                    if (!t.reference->accepts(r.asset)) {
                        Issue(TemplateIssueKind::WrongReferenceType, where,
                              Format("\"{0}\" is not a {1}; reads none", shown, t.reference->targetName()));
                        return true;
                    }
                    out.kind = TemplateValue::Kind::Target;
                    out.target = Handle<Object>(r.asset);
                }
                return true;
            case AssetResolution::Status::Missing:
                Issue(TemplateIssueKind::UnresolvedReference, where, Format("no asset \"{0}\"; reads none", shown));
                return true;
            case AssetResolution::Status::WrongType:
                Issue(TemplateIssueKind::WrongReferenceType, where,
                      Format("\"{0}\" is not a {1}; reads none", shown, t.reference->targetName()));
                return true;
        }
        return true;
    }

    // A field that is unknown or fails to decode is reported and left out, and the record itself
    // still succeeds. An empty object gives a record with no fields.
    bool DecodeRecord(const Tree& v, const TypeInfo& type, const std::string& where, TemplateValue& out) {
        out.kind = TemplateValue::Kind::Record;
        for (const Tree::Member& m : v.GetMembers()) {
            const Field* field = type.Find(m.first);
            if (field == nullptr) {
                Issue(TemplateIssueKind::UnknownProperty, where, Format("{0} has no field \"{1}\"; skipped", type.name, m.first));
                continue;
            }
            TemplateValue value;
            if (Decode(m.second, *field->type, where + "." + m.first, value)) out.fields.emplace_back(field, std::move(value));
        }
        return true;
    }

    // Bounds the recursion through arrays, records and pointers. The count goes up on the way in
    // and down on both ways out, so it is back at 0 between properties. 256 levels pass and the
    // 257th is refused, which drops only the value at that depth.
    bool Decode(const Tree& v, const ValueType& t, const std::string& where, TemplateValue& out) {
        if (++depth_ > 256) {
            --depth_;
            return Bad(where, "values nested too deep");
        }
        bool ok = DecodeKind(v, t, where, out);
        --depth_;
        return ok;
    }

    bool DecodeKind(const Tree& v, const ValueType& t, const std::string& where, TemplateValue& out) {
        // Null is accepted for every kind, so it is tested before the kind is looked at and the
        // decoders below do not have to handle it.
        if (v.IsNull()) {
            out.kind = TemplateValue::Kind::Null;
            return true;
        }
        switch (t.kind) {
            case FieldKind::Bool:
            case FieldKind::Int32:
            case FieldKind::UInt32:
            case FieldKind::Int64:
            case FieldKind::UInt64:
            case FieldKind::Float:
            case FieldKind::Double:
            case FieldKind::String:
            case FieldKind::Enum: return DecodeScalar(v, t, where, out);
            case FieldKind::Vector2:
            case FieldKind::Vector3:
            case FieldKind::Vector4:
            case FieldKind::Quaternion:
            case FieldKind::Color:
            case FieldKind::Rect: return DecodeFloats(v, t, where, out);
            case FieldKind::Layer: {
                int layer = ReadLayer(v, where);
                if (layer < 0) return false;
                out.kind = TemplateValue::Kind::Layer;
                out.layer = layer;
                return true;
            }
            case FieldKind::LayerMask: return DecodeMask(v, where, out);
            case FieldKind::Reference: return DecodeReference(v, t, where, out);
            case FieldKind::Array: {
                if (!v.IsArray()) return Expected(where, "an array", t, v);
                out.kind = TemplateValue::Kind::List;
                out.items.resize(v.Size());
                for (std::size_t i = 0; i < v.Size(); ++i) {
                    // A bad element stays at its place as the element's default (or none).
                    if (!Decode(v[i], *t.element, where + "[" + ToText(i) + "]", out.items[i])) {
                        out.items[i] = TemplateValue{};
                    }
                }
                return true;
            }
            case FieldKind::Record:
                if (!v.IsObject()) return Expected(where, "an object", t, v);
                return DecodeRecord(v, t.record(), where, out);
            case FieldKind::Pointer:
                // The document has no place to name the concrete class behind a base pointer, so
                // polymorphic pointers are refused. A plain pointer is read as the record it
                // points to and ends up with the kind Record.
                if (t.pointeePolymorphic) return Bad(where, Format("{0} values cannot be given in a document", t.Name()));
                if (!v.IsObject()) return Expected(where, "an object", t, v);
                return DecodeRecord(v, t.record(), where, out);
            case FieldKind::Tree:
                // Taken over undecoded: any JSON may stand here except null, which has become
                // Kind::Null above.
                out.kind = TemplateValue::Kind::Tree;
                out.tree = v;
                return true;
        }
        return Bad(where, Format("{0} fields cannot be given in a document", t.Name()));
    }

    const TemplateReadOptions& options_;
    TemplateDocument& doc_;
    std::vector<TemplateIssue>* issues_;
    std::vector<PendingComponent> pending_;
    std::vector<std::string> wheres_;  // display path per object
    int depth_ = 0;
};

}  // namespace

bool ReadTemplateDocument(std::string_view text, const TemplateReadOptions& options, TemplateDocument& out,
                          std::vector<TemplateIssue>* issues) {
    // Reads into a local document, so `out` changes only on success. `issues` is filled either
    // way.
    TemplateDocument doc;
    DocumentReader reader(options, doc, issues);
    if (!reader.Read(text)) return false;
    out = std::move(doc);
    return true;
}

// ---- writing ------------------------------------------------------------------------

namespace {

Tree FloatArray(const float* f, int n) {
    Tree t = Tree::MakeArray();
    for (int i = 0; i < n; ++i) t.PushBack(Tree(f[i]));
    return t;
}

Tree Vector3Tree(Vector3 v) {
    const float f[3] = {v.x, v.y, v.z};
    return FloatArray(f, 3);
}

// The counterpart of Quaternion::Euler in the reader: rotations are angles in the text and
// quaternions in the document.
Tree EulerTree(Quaternion q) { return Vector3Tree(q.EulerAngles()); }

Tree LayerTree(int layer) {
    std::string name = Layers::LayerToName(layer);
    // The name is used only if it leads back to the same layer. Where two layers share a name, the
    // one NameToLayer does not give is written by number, as the name would turn it into the
    // other.
    if (!name.empty() && Layers::NameToLayer(name) == layer) return Tree(name);
    return Tree(static_cast<std::int64_t>(layer));
}

// Gives the two shapes DecodeMask takes: a list of names, empty for the mask 0, or one integer for
// the whole mask as soon as a set bit has no name of its own. The integer is signed, so a mask
// with all 32 bits set would come out as -1.
Tree MaskTree(LayerMask mask) {
    Tree names = Tree::MakeArray();
    for (int i = 0; i < Layers::Count; ++i) {
        if (!Layers::Includes(mask, i)) continue;
        std::string name = Layers::LayerToName(i);
        // A bit without a (unique) name cannot be written by name: write the bits.
        if (name.empty() || Layers::NameToLayer(name) != i) return Tree(static_cast<std::int64_t>(static_cast<std::int32_t>(mask)));
        names.PushBack(Tree(name));
    }
    return names;
}

// Gives a form DecodeAsset takes: a bare string when the path says it all, otherwise an object.
// When both are set the path wins over the built-in name, as the reader allows just one of them.
// With neither the result is null.
Tree AssetTree(const AssetReference& ref) {
    if (!ref.builtin.empty() && ref.path.empty()) {
        Tree t = Tree::MakeObject();
        t.Set("builtin", Tree(ref.builtin));
        if (!ref.subAsset.empty()) t.Set("sub", Tree(ref.subAsset));
        if (!ref.type.empty()) t.Set("type", Tree(ref.type));
        return t;
    }
    if (ref.path.empty()) return Tree();
    if (ref.subAsset.empty() && ref.type.empty()) return Tree(ref.path);
    Tree t = Tree::MakeObject();
    t.Set("path", Tree(ref.path));
    if (!ref.subAsset.empty()) t.Set("sub", Tree(ref.subAsset));
    if (!ref.type.empty()) t.Set("type", Tree(ref.type));
    return t;
}

// Turns document parts into JSON, from an object down through its children. It keeps references to
// the document and the options, so both must outlive it.
class DocumentWriter {
public:
    DocumentWriter(const TemplateDocument& doc, const TemplateWriteOptions& options) : doc_(doc), options_(options) {}

    // The name is written in any case, the other members only when they differ from the plain
    // state: active, no tag, layer 0, identity pose, no components, no children. The reader leaves
    // a missing member at what a new object holds.
    Tree Object(int node) const {
        const TemplateObject& o = doc_.objects[static_cast<std::size_t>(node)];
        Tree t = Tree::MakeObject();
        t.Set("name", Tree(o.name));
        if (!o.active) t.Set("active", Tree(false));
        if (!o.tag.empty()) t.Set("tag", Tree(o.tag));
        if (o.layer != 0) t.Set("layer", LayerTree(o.layer));
        if (!(o.position == Vector3::Zero())) t.Set("position", Vector3Tree(o.position));
        if (!(o.rotation == Quaternion::Identity())) t.Set("rotation", EulerTree(o.rotation));
        if (!(o.scale == Vector3::One())) t.Set("scale", Vector3Tree(o.scale));
        if (!o.components.empty()) {
            Tree list = Tree::MakeArray();
            for (const TemplateComponent& c : o.components) {
                Tree ct = Tree::MakeObject();
                // The registered type's own name is preferred; the stored text serves when no type
                // is attached.
                ct.Set("type", Tree(c.type ? c.type->Name() : c.typeName));
                if (!c.enabled) ct.Set("enabled", Tree(false));
                if (!c.properties.empty()) {
                    Tree props = Tree::MakeObject();
                    for (const auto& [field, value] : c.properties) props.Set(field->name, Value(value, *field->type));
                    ct.Set("properties", std::move(props));
                }
                list.PushBack(std::move(ct));
            }
            t.Set("components", std::move(list));
        }
        if (!o.children.empty()) {
            Tree list = Tree::MakeArray();
            for (int c : o.children) list.PushBack(Object(c));
            t.Set("children", std::move(list));
        }
        return t;
    }

    // The value's kind picks the JSON form, and the field's type settles what the value alone
    // cannot tell: how many of the four floats count, whether they are a quaternion, and whether
    // an integer belongs to an enumeration.
    Tree Value(const TemplateValue& v, const ValueType& t) const {
        using K = TemplateValue::Kind;
        switch (v.kind) {
            case K::Null: return Tree();
            case K::Scalar: return Scalar(v.scalar, t);
            case K::Floats:
                if (t.kind == FieldKind::Quaternion) return EulerTree(Quaternion(v.floats[0], v.floats[1], v.floats[2], v.floats[3]));
                return FloatArray(v.floats, MathFloatCount(t.kind));
            case K::Layer: return LayerTree(v.layer);
            case K::Mask: return MaskTree(v.mask);
            case K::ObjectRef: {
                std::string path = doc_.PathOf(v.node, options_.scene);
                // A bare path is enough for the object itself (-1) and for component 0, because
                // DecodeReference fills in those same numbers for a plain string.
                if (v.component <= 0) return Tree(path);
                Tree r = Tree::MakeObject();
                r.Set("path", Tree(path));
                r.Set("index", Tree(static_cast<std::int64_t>(v.component)));
                return r;
            }
            case K::Target: {
                const engine::Object* o = v.target.Get();
                // A target captured from live objects carries no reference text, so its name has
                // to come from nameAsset. Without that function, or when the target is gone, the
                // reference as it was read is written, and an empty one becomes null.
                if (o != nullptr && options_.nameAsset) return AssetTree(options_.nameAsset(*o));
                return AssetTree(v.asset);
            }
            case K::AssetRef: return AssetTree(v.asset);
            case K::List: {
                Tree a = Tree::MakeArray();
                const ValueType& element = t.kind == FieldKind::Array ? *t.element : t;
                for (const TemplateValue& item : v.items) a.PushBack(Value(item, element));
                return a;
            }
            case K::Record: {
                Tree r = Tree::MakeObject();
                for (const auto& [field, value] : v.fields) r.Set(field->name, Value(value, *field->type));
                return r;
            }
            case K::Tree: return v.tree;
        }
        return Tree();
    }

private:
    static Tree Scalar(const FieldValue& s, const ValueType& t) {
        if (const bool* b = std::get_if<bool>(&s)) return Tree(*b);
        if (const auto* i = std::get_if<std::int64_t>(&s)) {
            if (t.kind == FieldKind::Enum) {
                std::string_view name = t.enumInfo().NameOf(*i);
                // A number that no enumerator names is written as it is; DecodeScalar hands both
                // forms to SetValue.
                if (!name.empty()) return Tree(name);
            }
            return Tree(*i);
        }
        if (const auto* u = std::get_if<std::uint64_t>(&s)) return Tree(*u);
        if (const auto* d = std::get_if<double>(&s)) {
            // A float travels through FieldValue as a double. Narrowing it first gives the tree
            // the float itself; widened, 0.1f would be 0.10000000149011612.
            if (t.kind == FieldKind::Float) return Tree(static_cast<float>(*d));
            return Tree(*d);
        }
        if (const auto* str = std::get_if<std::string>(&s)) return Tree(*str);
        return Tree();
    }

    const TemplateDocument& doc_;
    const TemplateWriteOptions& options_;
};

}  // namespace

json::Tree TemplateDocumentToTree(const TemplateDocument& document, const TemplateWriteOptions& options) {
    DocumentWriter writer(document, options);
    Tree root = Tree::MakeObject();
    // A scene gets "roots" even when there are none, because the reader wants the member to be
    // there. A template writes its first root alone, and without roots the result is an empty
    // object.
    if (options.scene) {
        Tree roots = Tree::MakeArray();
        for (int r : document.roots) roots.PushBack(writer.Object(r));
        root.Set("roots", std::move(roots));
    } else if (!document.roots.empty()) {
        root.Set("root", writer.Object(document.roots.front()));
    }
    return root;
}

std::string WriteTemplateDocument(const TemplateDocument& document, const TemplateWriteOptions& options) {
    json::WriteOptions w;
    w.indent = options.indent;
    return json::WriteTree(TemplateDocumentToTree(document, options), w);
}

// ---- capturing a live tree ------------------------------------------------------------

namespace {

// Copies a live tree into a document. AddObject first lists the objects and their components, then
// Capture fills in the field values; by then index_ knows the whole tree, so a reference to an
// object further on can still become an index. live_[n] and doc_.objects[n] stand for the same
// object throughout.
class Capturer {
public:
    TemplateDocument Capture(const SceneObject& root) {
        AddObject(root, -1);
        for (std::size_t n = 0; n < live_.size(); ++n) {
            const SceneObject* o = live_[n];
            TemplateObject& to = doc_.objects[n];
            std::size_t next = 0;
            for (std::size_t i = 1; i < o->ComponentCount(); ++i) {
                Component* c = o->GetComponentAt(i);
                // Must pass over the same components as AddObject, because `next` walks the list
                // made there and a differing test would put values on the wrong entry. With slots
                // 1 to 3 and slot 2 skipped, slot 3 belongs to components[1].
                if (c == nullptr || !c->IsAlive() || !c->Type().CanCreate()) continue;
                // `next` moves on before the table is checked, since a component without a field
                // table still has its entry in the list.
                TemplateComponent& tc = to.components[next++];
                if (tc.table == nullptr) continue;
                const void* record = RecordAddress(c);
                for (const Field& f : tc.table->fields) {
                    TemplateValue v;
                    if (CaptureValue(*f.type, f.Address(record), v)) tc.properties.emplace_back(&f, std::move(v));
                }
            }
        }
        return std::move(doc_);
    }

private:
    // Adds an object, its components without their values, and then its living children, so a
    // child that is already destroyed is left out with its subtree. The index goes into the
    // parent's list before the recursion, which keeps the order of the children.
    void AddObject(const SceneObject& o, int parent) {
        const int node = static_cast<int>(doc_.objects.size());
        doc_.objects.emplace_back();
        live_.push_back(&o);
        index_[&o] = node;
        // Valid only until the recursion at the end, which adds to the same vector; it must not be
        // used after that.
        TemplateObject& to = doc_.objects.back();
        to.parent = parent;
        to.name = o.Name();
        to.active = o.ActiveSelf();
        to.tag = o.Tag();
        to.layer = o.Layer();
        const Transform* t = o.GetTransform();
        to.position = t->LocalPosition();
        to.rotation = t->LocalRotation();
        to.scale = t->LocalScale();
        // Slot 0 is passed over, here and in Capture; the pose is taken from the transform above.
        for (std::size_t i = 1; i < o.ComponentCount(); ++i) {
            Component* c = o.GetComponentAt(i);
            if (c == nullptr || !c->IsAlive()) continue;
            if (!c->Type().CanCreate()) {
                Log::Warning("Instantiate: {0} on '{1}' cannot be created without arguments; not copied", c->TypeName(),
                             o.Name());
                continue;
            }
            TemplateComponent tc;
            tc.type = &c->Type();
            tc.typeName = tc.type->Name();
            tc.table = TypeRegistry::Find(tc.type->TypeIndex());
            tc.enabled = c->Enabled();
            to.components.push_back(std::move(tc));
        }
        if (parent < 0) {
            doc_.roots.push_back(node);
        } else {
            doc_.objects[static_cast<std::size_t>(parent)].children.push_back(node);
        }
        for (const SceneObject* child : o.Children()) {
            if (child->IsAlive()) AddObject(*child, node);
        }
    }

    // Fills `out` from the field at `p`, whose real type must match `t`. False means the value
    // cannot be captured, and the field is then left out. Inside an array the item stays behind as
    // a default entry instead, so that the others keep their index.
    bool CaptureValue(const ValueType& t, const void* p, TemplateValue& out) {
        using K = TemplateValue::Kind;
        switch (t.kind) {
            case FieldKind::Bool:
            case FieldKind::Int32:
            case FieldKind::UInt32:
            case FieldKind::Int64:
            case FieldKind::UInt64:
            case FieldKind::Float:
            case FieldKind::Double:
            case FieldKind::String:
            case FieldKind::Enum:
                out.kind = K::Scalar;
                out.scalar = GetValue(t, p);
                return true;
            case FieldKind::Vector2:
            case FieldKind::Vector3:
            case FieldKind::Vector4:
            case FieldKind::Quaternion:
            case FieldKind::Color:
            case FieldKind::Rect:
                out.kind = K::Floats;
                GetMathValue(t.kind, p, out.floats);
                return true;
            case FieldKind::Layer:
                out.kind = K::Layer;
                out.layer = static_cast<const LayerField*>(p)->value;
                return true;
            case FieldKind::LayerMask:
                out.kind = K::Mask;
                out.mask = static_cast<const LayerMaskField*>(p)->value;
                return true;
            case FieldKind::Reference: {
                // A reference that stays inside the captured tree becomes an index, which does not
                // tie the document to the live object. One that leads outside, to an asset or to
                // an object elsewhere in the scene, keeps the target itself as a handle.
                engine::Object* target = t.reference->get(p);
                if (target == nullptr) {
                    out.kind = K::Null;
                    return true;
                }
                if (auto* so = dynamic_cast<SceneObject*>(target)) {
                    auto it = index_.find(so);
                    if (it != index_.end()) {
                        out.kind = K::ObjectRef;
                        out.node = it->second;
                        return true;
                    }
                } else if (auto* c = dynamic_cast<Component*>(target)) {
                    // A component is found through its owner, and its number is the count of
                    // components before it that the field would accept. With two lights on the
                    // owner, a light field that refers to the second gets 1, whatever other
                    // components stand between them.
                    auto it = index_.find(c->Owner());
                    if (it != index_.end()) {
                        int ordinal = 0;
                        const SceneObject* owner = c->Owner();
                        for (std::size_t i = 0; i < owner->ComponentCount(); ++i) {
                            Component* other = owner->GetComponentAt(i);
                            if (other == c) break;
                            if (t.reference->accepts(other)) ++ordinal;
                        }
                        out.kind = K::ObjectRef;
                        out.node = it->second;
                        out.component = ordinal;
                        return true;
                    }
                }
                // Also reached by a scene object or a component whose lookup in index_ found
                // nothing.
                out.kind = K::Target;
                out.target = Handle<engine::Object>(target);
                return true;
            }
            case FieldKind::Array: {
                const ArrayOps& ops = *t.array;
                const std::size_t n = ops.size(p);
                out.kind = K::List;
                out.items.resize(n);
                for (std::size_t i = 0; i < n; ++i) {
                    // A container that packs its bools has no address to give for an element, so
                    // without `at` the items are fetched one by one as bool scalars.
                    if (ops.at == nullptr) {
                        out.items[i].kind = K::Scalar;
                        out.items[i].scalar = ops.getBit(p, i);
                    } else {
                        CaptureValue(*t.element, ops.at(const_cast<void*>(p), i), out.items[i]);
                    }
                }
                return true;
            }
            case FieldKind::Record: return CaptureRecord(t.record(), p, out);
            case FieldKind::Pointer: {
                // A record would not tell which class stood behind a base pointer, so such a field
                // is left out. The warning comes once per capture, and only if there is a value to
                // lose.
                if (t.pointeePolymorphic) {
                    if (t.pointer->get(p) != nullptr && !warnedPointer_) {
                        Log::Warning("Instantiate: {0} values are not copied", t.Name());
                        warnedPointer_ = true;
                    }
                    return false;
                }
                // The contents are captured, not the address: the pointee becomes a record, the
                // same form DecodeKind makes for a pointer field.
                const void* pointee = t.pointer->get(p);
                if (pointee == nullptr) {
                    out.kind = K::Null;
                    return true;
                }
                return CaptureRecord(t.record(), pointee, out);
            }
            case FieldKind::Tree:
                out.kind = K::Tree;
                out.tree = *static_cast<const Tree*>(p);
                return true;
        }
        return false;
    }

    // Fields that cannot be captured are left out, and the record itself succeeds regardless.
    // Nested records and pointers come back here through CaptureValue.
    bool CaptureRecord(const TypeInfo& type, const void* record, TemplateValue& out) {
        out.kind = TemplateValue::Kind::Record;
        for (const Field& f : type.fields) {
            TemplateValue v;
            if (CaptureValue(*f.type, f.Address(record), v)) out.fields.emplace_back(&f, std::move(v));
        }
        return true;
    }

    TemplateDocument doc_;
    std::vector<const SceneObject*> live_;
    // Leads from a live object to its place in doc_.objects. Being found here is what makes a
    // reference count as inside the tree.
    std::unordered_map<const SceneObject*, int> index_;
    bool warnedPointer_ = false;
};

}  // namespace

TemplateDocument CaptureTemplateDocument(const SceneObject& root) {
    // A fresh Capturer for each call, since Capture moves its document out and the lists beside it
    // are not cleared.
    Capturer capturer;
    return capturer.Capture(root);
}

}  // namespace engine

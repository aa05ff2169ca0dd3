/*
 * Turns shader declarations, given as structs or as JSON text, into named Shader objects owned by
 * RenderState, and answers questions about their properties, passes, tags and support.
 * RegisterJson parses the text, ReadDefinition fills one ShaderDefinition per entry, and Register
 * passes it to RenderState::RegisterShader, which creates the Shader or redefines the one already
 * held under that name. The registry functions run EnsureBuiltinShaders first, so the engine's own
 * shaders exist before a lookup or a registration. Queries on a Shader read its current
 * definition_, which Redefine replaces as a whole.
 */
#include "engine/render/Shader.h"

#include <memory>

#include "engine/core/Log.h"
#include "engine/device/DeviceSettings.h"
#include "engine/json/Reader.h"
#include "engine/json/Tree.h"
#include "engine/render/RenderState.h"

namespace engine {

namespace {

ShaderProperty MakeProperty(std::string name, ShaderProperty::Kind kind, Vector4 value, std::string texture = {}) {
    ShaderProperty p;
    p.name = std::move(name);
    p.kind = kind;
    p.defaultValue = value;
    p.defaultTexture = std::move(texture);
    return p;
}

// Matching is exact and case-sensitive; for an unknown word `out` keeps its value and the caller
// rejects the property.
bool ReadKind(std::string_view text, ShaderProperty::Kind& out) {
    using K = ShaderProperty::Kind;
    if (text == "color") out = K::Color;
    else if (text == "float") out = K::Float;
    else if (text == "range") out = K::Range;
    else if (text == "int") out = K::Int;
    else if (text == "vector") out = K::Vector;
    else if (text == "texture") out = K::Texture;
    else return false;
    return true;
}

// Reads [a, b, c, d] (fewer numbers leave the rest 0; colours default alpha 1).
bool ReadVector(const json::Tree& t, Vector4& out, float fourth) {
    if (!t.IsArray() || t.Size() == 0 || t.Size() > 4) return false;
    float v[4] = {0, 0, 0, fourth};
    for (size_t i = 0; i < t.Size(); ++i) {
        if (!t[i].IsNumber()) return false;
        v[i] = static_cast<float>(t[i].AsDouble());
    }
    // Written only once all the numbers have passed, so a failed read leaves `out` as it was. As a
    // colour, [0.5, 0.2] becomes (0.5, 0.2, 0, 1).
    out = Vector4{v[0], v[1], v[2], v[3]};
    return true;
}

// A null `t` means the member is absent, which is fine and adds nothing. On failure `out` may
// already hold the entries before the bad one, so the caller has to drop it.
bool ReadStringMap(const json::Tree* t, std::map<std::string, std::string, std::less<>>& out) {
    if (!t) return true;
    if (!t->IsObject()) return false;
    for (const auto& [k, v] : t->GetMembers()) {
        if (!v.IsString()) return false;
        out[k] = v.AsString();
    }
    return true;
}

// Each failing return uses the comma operator to set `error` and yield false in one expression.
// `def` is filled as the reading goes on, so after a failure it is incomplete and must not be
// registered. Members with other names are ignored.
bool ReadDefinition(const json::Tree& t, ShaderDefinition& def, std::string& error) {
    if (!t.IsObject()) return (error = "a shader definition is not an object", false);
    const json::Tree* name = t.Find("name");
    if (!name || !name->IsString() || name->AsString().empty()) return (error = "a shader has no name", false);
    def.name = name->AsString();
    if (const json::Tree* props = t.Find("properties")) {
        if (!props->IsObject()) return (error = "properties is not an object", false);
        for (const auto& [pname, pt] : props->GetMembers()) {
            ShaderProperty p;
            p.name = pname;
            // A property that is not an object takes the null branch and is reported like one
            // without a type.
            const json::Tree* type = pt.IsObject() ? pt.Find("type") : nullptr;
            if (!type || !type->IsString() || !ReadKind(type->AsString(), p.kind)) {
                return (error = "property " + pname + " has no valid type", false);
            }
            // An explicit null counts as no default, so a colour written that way still gets the
            // opaque black below.
            if (const json::Tree* d = pt.Find("default"); d && !d->IsNull()) {
                using K = ShaderProperty::Kind;
                bool ok = true;
                switch (p.kind) {
                    case K::Color: ok = ReadVector(*d, p.defaultValue, 1.0f); break;
                    case K::Vector: ok = ReadVector(*d, p.defaultValue, 0.0f); break;
                    case K::Float:
                    case K::Range:
                    case K::Int:
                        ok = d->IsNumber();
                        p.defaultValue = Vector4{static_cast<float>(d->AsDouble()), 0, 0, 0};
                        break;
                    case K::Texture:
                        ok = d->IsString();
                        p.defaultTexture = d->AsString();
                        break;
                }
                if (!ok) return (error = "property " + pname + " has a default of the wrong kind", false);
            } else if (p.kind == ShaderProperty::Kind::Color) {
                // Alpha 1 agrees with what ReadVector fills in for a colour list of fewer than
                // four numbers.
                p.defaultValue = Vector4{0, 0, 0, 1};
            }
            def.properties.push_back(std::move(p));
        }
    }
    if (const json::Tree* passes = t.Find("passes")) {
        if (!passes->IsArray()) return (error = "passes is not an array", false);
        for (const json::Tree& pt : passes->GetElements()) {
            ShaderPass pass;
            if (!pt.IsObject()) return (error = "a pass is not an object", false);
            // A name that is not a string is ignored and the pass stays unnamed, whereas bad tags
            // reject the whole definition.
            if (const json::Tree* n = pt.Find("name"); n && n->IsString()) pass.name = n->AsString();
            if (!ReadStringMap(pt.Find("tags"), pass.tags)) return (error = "pass tags are not strings", false);
            def.passes.push_back(std::move(pass));
        }
    }
    if (!ReadStringMap(t.Find("tags"), def.tags)) return (error = "tags are not strings", false);
    // Unlike a property default, an explicit null is an error here; only leaving the member out
    // keeps the initial true.
    if (const json::Tree* s = t.Find("supported")) {
        if (!s->IsBool()) return (error = "supported is not a boolean", false);
        def.supported = s->AsBool();
    }
    return true;
}

}  // namespace

// The words are the ones ReadKind accepts, so a kind written with this function can be read back;
// keep the two in step when adding a kind.
const char* ShaderPropertyKindName(ShaderProperty::Kind kind) {
    switch (kind) {
        case ShaderProperty::Kind::Color: return "color";
        case ShaderProperty::Kind::Float: return "float";
        case ShaderProperty::Kind::Range: return "range";
        case ShaderProperty::Kind::Int: return "int";
        case ShaderProperty::Kind::Vector: return "vector";
        case ShaderProperty::Kind::Texture: return "texture";
    }
    return "unknown";
}

// The Object base is initialised before the body runs, so it reads the name while `definition` is
// still intact; the move comes after.
Shader::Shader(ShaderDefinition definition) : Object(definition.name) { Redefine(std::move(definition)); }
Shader::~Shader() = default;

// Both construction and re-registration go through here, which keeps the rule that definition_ has
// at least one pass. Replacing definition_ ends the life of the old properties and passes, so
// pointers and references obtained from FindProperty, Properties or Passes must not be kept across
// a redefinition.
void Shader::Redefine(ShaderDefinition definition) {
    if (definition.passes.empty()) definition.passes.push_back(ShaderPass{});
    definition_ = std::move(definition);
}

Shader* Shader::Find(std::string_view name) { return RenderState::Get().FindShader(name); }

Shader* Shader::Register(ShaderDefinition definition) { return RenderState::Get().RegisterShader(std::move(definition)); }

// The result speaks for the text as a whole: an empty array, or one whose entries were all
// skipped, still returns true. When two entries share a name, the later one replaces the earlier.
bool Shader::RegisterJson(std::string_view text, std::string* error) {
    json::Tree tree;
    json::Status status = json::Parse(text, tree);
    if (!status) {
        if (error) *error = status.ToString();
        return false;
    }
    if (!tree.IsArray()) {
        if (error) *error = "shader definitions are not a JSON array";
        return false;
    }
    size_t index = 0;
    for (const json::Tree& entry : tree.GetElements()) {
        ShaderDefinition def;
        std::string why;
        if (ReadDefinition(entry, def, why)) {
            Register(std::move(def));
        } else {
            Log::Warning("Shader definitions: entry {0} skipped: {1}", index, why);
        }
        // Counts skipped entries too, so the warning gives the zero-based position in the JSON
        // list.
        ++index;
    }
    return true;
}

std::vector<Shader*> Shader::All() { return RenderState::Get().AllShaders(); }

// The definition's own flag decides first; without device settings nothing else can rule the
// shader out.
bool Shader::IsSupported() const {
    if (!definition_.supported) return false;
    const DeviceSettings* settings = RenderState::Settings();
    if (!settings) return true;
    // Kept in a local string because the `item` views below point into it.
    const std::string list = settings->Get("render.unsupportedShaders");
    size_t start = 0;
    // The `<=` lets the loop run once more at the end of the list, but no further. For "A, B" the
    // first item is "A" and start becomes 2; the second is " B", trimmed to "B", and start becomes
    // 5, past the size of 4.
    while (start <= list.size()) {
        size_t end = list.find(',', start);
        if (end == std::string::npos) end = list.size();
        std::string_view item(list.data() + start, end - start);
        while (!item.empty() && item.front() == ' ') item.remove_prefix(1);
        while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
        if (!item.empty() && item == definition_.name) return false;
        start = end + 1;
    }
    return true;
}

const ShaderProperty* Shader::FindProperty(std::string_view name) const {
    for (const ShaderProperty& p : definition_.properties) {
        if (p.name == name) return &p;
    }
    return nullptr;
}

// The first match wins. An empty name finds the first unnamed pass, so it gives 0 for a shader
// whose only pass was supplied by Redefine.
int Shader::FindPass(std::string_view name) const {
    for (size_t i = 0; i < definition_.passes.size(); ++i) {
        if (definition_.passes[i].name == name) return static_cast<int>(i);
    }
    return -1;
}

// A tag stored with an empty value reads the same as a missing one; HasTag tells them apart.
std::string Shader::GetTag(std::string_view tag) const {
    auto it = definition_.tags.find(tag);
    return it == definition_.tags.end() ? std::string() : it->second;
}

// ---- The registry ---------------------------------------------------------------

void RenderState::EnsureBuiltinShaders() {
    if (builtinShaders_) return;
    // Set before registering, because RegisterShader calls back into this function and would
    // otherwise recurse without end.
    builtinShaders_ = true;
    using K = ShaderProperty::Kind;
    ShaderDefinition standard;
    standard.name = Shader::kStandard;
    standard.properties = {MakeProperty("_Color", K::Color, {1, 1, 1, 1}),
                           MakeProperty("_MainTex", K::Texture, {}, "white"),
                           MakeProperty("_Glossiness", K::Range, {0.5f, 0, 0, 0}),
                           MakeProperty("_Metallic", K::Range, {0, 0, 0, 0})};
    standard.passes = {ShaderPass{"FORWARD", {{"LightMode", "ForwardBase"}}}};
    standard.tags = {{"RenderType", "Opaque"}};
    RegisterShader(std::move(standard));

    // No passes are listed, so Redefine gives this shader its single unnamed one.
    ShaderDefinition copy;
    copy.name = Shader::kBlitCopy;
    copy.properties = {MakeProperty("_MainTex", K::Texture, {}, "white")};
    RegisterShader(std::move(copy));
}

Shader* RenderState::FindShader(std::string_view name) {
    EnsureBuiltinShaders();
    auto it = shaders_.find(name);
    return it == shaders_.end() ? nullptr : it->second.get();
}

Shader* RenderState::RegisterShader(ShaderDefinition definition) {
    // Done before the lookup so that a caller's own "Standard" replaces the built-in declaration
    // instead of being overwritten by it later.
    EnsureBuiltinShaders();
    if (definition.name.empty()) {
        Log::Error("Shader.Register: a shader needs a name");
        return nullptr;
    }
    auto it = shaders_.find(definition.name);
    if (it != shaders_.end()) {
        // The Shader object stays the same and only its declaration changes, so Shader pointers
        // held elsewhere remain valid.
        it->second->Redefine(std::move(definition));
        return it->second.get();
    }
    // Copied for the map key, since the definition is moved into the shader on the next line.
    std::string name = definition.name;
    // The constructor is private and open to RenderState as a friend; std::make_unique could not
    // call it.
    auto shader = std::unique_ptr<Shader>(new Shader(std::move(definition)));
    Shader* raw = shader.get();
    shaders_.emplace(std::move(name), std::move(shader));
    return raw;
}

std::vector<Shader*> RenderState::AllShaders() {
    EnsureBuiltinShaders();
    std::vector<Shader*> out;
    for (const auto& [name, s] : shaders_) out.push_back(s.get());
    return out;
}

}  // namespace engine

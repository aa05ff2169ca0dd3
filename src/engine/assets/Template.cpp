/*
 * Turns document text into template and scene assets and makes instances of templates. The
 * registered loaders and both Read functions share one path: ReadDocumentAsset parses the text,
 * with asset references resolved by DatabaseAssetResolver, and wraps the finished document in an
 * asset of the wanted type. Instantiate builds live objects from a template's stored document,
 * which it only reads, so one template can serve many instances.
 */
#include "engine/assets/Template.h"

#include "engine/assets/Instantiate.h"
#include "engine/assets/SceneAsset.h"
#include "engine/core/Log.h"

namespace engine {

namespace {

// Picks the text for a failed read: the first syntax issue, since issues of other kinds, such as
// an unknown component, do not make a read fail.
std::string FirstProblem(const std::vector<TemplateIssue>& issues, std::string_view fallback) {
    for (const TemplateIssue& i : issues) {
        if (i.kind == TemplateIssueKind::Syntax) return i.ToString();
    }
    return std::string(fallback);
}

template <class T>
std::unique_ptr<T> ReadDocumentAsset(std::string path, std::string_view text, bool scene, std::string* error) {
    TemplateReadOptions options;
    // The path is copied here and moved only at the end, because the options need it for messages
    // during the read.
    options.name = path;
    options.scene = scene;
    options.resolveAsset = DatabaseAssetResolver();
    TemplateDocument document;
    std::vector<TemplateIssue> issues;
    if (!ReadTemplateDocument(text, options, document, &issues)) {
        if (error != nullptr) *error = FirstProblem(issues, scene ? "not a scene document" : "not a template document");
        return nullptr;
    }
    return std::make_unique<T>(std::move(path), std::move(document));
}

template <class T>
bool LoadDocumentAsset(const AssetSource& source, LoadedAssets& out, std::string& error, bool scene) {
    std::unique_ptr<T> asset = ReadDocumentAsset<T>(source.path, source.bytes, scene, &error);
    if (!asset) return false;
    out.main = std::move(asset);
    return true;
}

}  // namespace

Template::Template(std::string path, TemplateDocument document) : Asset(std::move(path)), document_(std::move(document)) {}

const std::string& Template::RootName() const {
    // Static, because the returned reference must outlive the call when the document has no root.
    static const std::string none;
    return document_.roots.empty() ? none : document_.objects[static_cast<std::size_t>(document_.roots.front())].name;
}

std::unique_ptr<Template> Template::Read(std::string path, std::string_view text, std::string* error) {
    return ReadDocumentAsset<Template>(std::move(path), text, false, error);
}

SceneAsset::SceneAsset(std::string path, TemplateDocument document)
    : Asset(std::move(path)), document_(std::move(document)) {}

std::unique_ptr<SceneAsset> SceneAsset::Read(std::string path, std::string_view text, std::string* error) {
    return ReadDocumentAsset<SceneAsset>(std::move(path), text, true, error);
}

AssetResolver DatabaseAssetResolver() {
    return [](const AssetReference& ref, const ReferenceOps& target) -> AssetResolution {
        const AssetType* type = nullptr;
        // A type named in the reference takes the place of the field's own; an unregistered name
        // is reported as a wrong type before the path is looked at.
        if (!ref.type.empty()) {
            type = AssetTypes::Find(ref.type);
            if (type == nullptr) return AssetResolution::WrongType();
        } else {
            type = AssetTypes::Of(target.targetType());
        }
        // Looked up at each call rather than when the resolver is made, so the resolver follows
        // whichever database is current.
        AssetDatabase& db = AssetDatabase::Current();
        if (Asset* a = db.ResolveReference(ref.path, ref.subAsset, type, ref.builtin)) return AssetResolution::Found(a);
        // A second lookup without the type tells the two failures apart: a scene file named in a
        // template field is found here and gives WrongType, not Missing.
        if (type != nullptr && db.ResolveReference(ref.path, ref.subAsset, nullptr, ref.builtin) != nullptr) {
            return AssetResolution::WrongType();
        }
        return AssetResolution::Missing();
    };
}

void RegisterDocumentAssetTypes() {
    AssetTypes::Register<Template>("Template", {".prefab"},
                                   [](const AssetSource& source, LoadedAssets& out, std::string& error) {
                                       return LoadDocumentAsset<Template>(source, out, error, false);
                                   });
    AssetTypes::Register<SceneAsset>("Scene", {".scene"},
                                     [](const AssetSource& source, LoadedAssets& out, std::string& error) {
                                         return LoadDocumentAsset<SceneAsset>(source, out, error, true);
                                     });
}

Handle<SceneObject> Instantiate(const Template& source, SceneObject* parent, bool keepWorld) {
    const TemplateDocument& doc = source.Document();
    if (doc.roots.empty()) return {};
    const TemplateObject& root = doc.objects[static_cast<std::size_t>(doc.roots.front())];
    // A template's root has no parent: its pose as written is its world pose.
    Transform::Pose pose{root.position, root.rotation, root.scale};
    DocumentBuildOptions options;
    options.parent = parent;
    options.keepWorld = keepWorld;
    // Points at the local pose, which lives until BuildDocument has returned.
    options.rootWorldPose = &pose;
    options.name = source.Path();
    std::vector<Handle<SceneObject>> roots = BuildDocument(doc, options);
    return roots.empty() ? Handle<SceneObject>() : roots.front();
}

}  // namespace engine

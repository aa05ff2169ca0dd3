#pragma once
// Template assets (".prefab"): a document with one root object (TemplateFormat.h), read
// once when loaded, instantiated any number of times (Instantiate.h).
//
//     auto* t = bundle->Load<engine::Template>("Assets/BundleResources/Prefabs/Monster.prefab");
//     engine::Handle<engine::SceneObject> monster = engine::Instantiate(*t, parent);
//
// A template is an asset, not a scene object: it gets no callbacks, is never active and
// cannot be destroyed. Asset references in it are resolved when it loads, through the
// asset database (open bundles, the built-in folder, built-in assets); references that do
// not resolve read none and are logged with the template's path.

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/Asset.h"
#include "engine/assets/TemplateFormat.h"

namespace engine {

class Template final : public Asset {
public:
    // A template of a document read elsewhere (tests, tools).
    Template(std::string path, TemplateDocument document);

    std::string_view TypeName() const override { return "Template"; }
    const TemplateDocument& Document() const { return document_; }
    // The root object's name (an instance keeps it).
    const std::string& RootName() const;

    // Reads a template; null (the reason in `error`) when the text is no template.
    // Asset references resolve through the current asset database.
    static std::unique_ptr<Template> Read(std::string path, std::string_view text, std::string* error = nullptr);

private:
    TemplateDocument document_;
};

// Asset references of a document resolved through the current AssetDatabase: the
// field's asset type filters the match (a named "type" overrides it); an asset that is
// there but of another type is reported as such.
AssetResolver DatabaseAssetResolver();

}  // namespace engine

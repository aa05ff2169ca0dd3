#pragma once
// Checking a template or scene document without loading it into a scene, for the packer:
// every issue the document would raise when loaded and instantiated (see TemplateFormat.h),
// collected instead of logged.
//
//     engine::TemplateLintOptions options;
//     options.scene = path.ends_with(".scene");
//     options.resolveAsset = [&](const engine::AssetReference& ref, const engine::ReferenceOps& field) {
//         return packedAssets.Check(ref, field);   // Found / Missing / WrongType
//     };
//     for (const engine::TemplateIssue& issue : engine::LintTemplateDocument(text, options)) ...
//
// Layer names are checked against engine::Layers: load the project settings first.
// Component references are checked by building the document's objects held in the current
// engine (their constructors run, no other callback does) and dropping them again.

#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/TemplateFormat.h"

namespace engine {

struct TemplateLintOptions {
    bool scene = false;
    std::string name;
    // Without one, asset references are not checked.
    AssetResolver resolveAsset;
};

std::vector<TemplateIssue> LintTemplateDocument(std::string_view text, const TemplateLintOptions& options);

}  // namespace engine

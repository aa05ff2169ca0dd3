#pragma once
// Scene assets (".scene"): a document with an ordered list of root objects
// (TemplateFormat.h). Built-in scenes are files of the packaged "Scenes" folder; bundles
// hold others, found by file stem. SceneManager loads them by name.

#include <memory>
#include <string>
#include <string_view>

#include "engine/assets/Asset.h"
#include "engine/assets/TemplateFormat.h"

namespace engine {

class SceneAsset final : public Asset {
public:
    SceneAsset(std::string path, TemplateDocument document);

    std::string_view TypeName() const override { return "Scene"; }
    const TemplateDocument& Document() const { return document_; }

    // Reads a scene; null (the reason in `error`) when the text is no scene document.
    // Asset references resolve through the current asset database.
    static std::unique_ptr<SceneAsset> Read(std::string path, std::string_view text, std::string* error = nullptr);

private:
    TemplateDocument document_;
};

}  // namespace engine

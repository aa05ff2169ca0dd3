/*
 * Runs the two halves of loading, reading then building, with logging off and one shared issue
 * list, so findings of both end up in the result. Building happens only after a successful read.
 */
#include "engine/assets/TemplateLint.h"

#include "engine/assets/Instantiate.h"

namespace engine {

std::vector<TemplateIssue> LintTemplateDocument(std::string_view text, const TemplateLintOptions& options) {
    std::vector<TemplateIssue> issues;
    TemplateReadOptions read;
    read.name = options.name;
    read.scene = options.scene;
    read.log = false;
    read.resolveAsset = options.resolveAsset;
    TemplateDocument document;
    if (!ReadTemplateDocument(text, read, document, &issues)) {
        // A failed read that reported nothing still yields one issue.
        if (issues.empty()) issues.push_back({TemplateIssueKind::Syntax, "", "not a document"});
        return issues;
    }
    DocumentBuildOptions build;
    build.scene = options.scene;
    build.name = options.name;
    build.log = false;
    build.issues = &issues;
    build.release = false;
    BuildDocument(document, build);
    return issues;
}

}  // namespace engine

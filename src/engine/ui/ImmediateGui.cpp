/*
 * Keeps receivers registered with the UiSystem from construction to destruction and counts nested
 * areas. The count is shared by the whole process; EndPass must run after each pass, or areas left
 * open would carry over into the next.
 */
#include "engine/ui/ImmediateGui.h"

#include "engine/core/Log.h"
#include "engine/ui/UiSystem.h"

namespace engine {

namespace {

int g_openAreas = 0;

}  // namespace

// Remembers the registry so that the destructor leaves the same one it joined, which must still
// exist by then.
ImmediateGuiReceiver::ImmediateGuiReceiver() : registry_(&detail::UiSystem::Current()) {
    registry_->AddGuiReceiver(this);
}

ImmediateGuiReceiver::~ImmediateGuiReceiver() { registry_->RemoveGuiReceiver(this); }

long long ImmediateGui::PassCount() {
    const detail::UiSystem* ui = detail::UiSystem::Find();
    return ui ? ui->GuiPassCount() : 0;
}

int ImmediateGui::OpenAreas() { return g_openAreas; }

void ImmediateGui::EndPass() {
    if (g_openAreas > 0) Log::Warning("GUI: {0} area(s) begun and not ended in the pass", g_openAreas);
    g_openAreas = 0;
}

void GUI::BeginArea(Rect) { ++g_openAreas; }

void GUI::EndArea() {
    // An unmatched end is only logged, so the count never goes below zero.
    if (g_openAreas == 0) {
        Log::Warning("GUI: EndArea without BeginArea");
        return;
    }
    --g_openAreas;
}

std::string GUI::TextArea(Rect, std::string_view text) { return std::string(text); }

bool GUI::Button(Rect, std::string_view) { return false; }

std::string GUILayout::TextArea(std::string_view text) { return std::string(text); }

bool GUILayout::Button(std::string_view) { return false; }

}  // namespace engine

/*
 * Holds handles to the UI components and drives them from hooks in the frame. The first call to
 * Current installs the hooks; from then on input is delivered in one phase, and in the other
 * layout and meshes are brought up to date before the GUI receivers get their turn. The layout and
 * graphics passes copy the live entries into a scratch vector and walk that, so components
 * registered meanwhile do not disturb the loop.
 */
#include "engine/ui/UiSystem.h"

#include <algorithm>

#include "engine/core/Component.h"
#include "engine/core/Engine.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/RectTransform.h"

namespace engine::detail {

namespace {

// The live entries of `list` into `out` (whose buffer is kept from frame to frame); the
// dead ones leave `list`.
template <class T>
void LiveInto(std::vector<Handle<T>>& list, std::vector<T*>& out) {
    out.clear();
    size_t kept = 0;
    for (size_t i = 0; i < list.size(); ++i) {
        if (T* t = list[i].Get()) {
            out.push_back(t);
            // Compacts in place and keeps the order. kept never passes i, so no unread entry is
            // overwritten: live, dead, live becomes two entries.
            list[kept++] = list[i];
        }
    }
    list.resize(kept);
}

template <class T>
std::vector<T*> Live(std::vector<Handle<T>>& list) {
    std::vector<T*> out;
    LiveInto(list, out);
    return out;
}

}  // namespace

UiSystem& UiSystem::Current() {
    UiSystem& system = Engine::Current().Service<UiSystem>();
    if (!system.hooked_) system.Hook();
    return system;
}

UiSystem* UiSystem::Find() { return Engine::Current().FindService<UiSystem>(); }

void UiSystem::Hook() {
    // Set before the hooks are added, so a nested call to Current would not install them twice.
    hooked_ = true;
    Engine& engine = Engine::Current();
    engine.AddHook(FramePhase::Input, [] { EventSystem::ProcessFrame(); });
    engine.AddHook(
        FramePhase::Render,
        [] {
            // The hooks capture nothing and look the service up on each run, so they hold no
            // pointer to this object.
            if (UiSystem* ui = Find()) {
                // Layout goes first because a graphic such as Text reads its rectangle while
                // building its mesh.
                ui->SyncLayout();
                ui->RebuildGraphics();
            }
        },
        kBeforeCamerasOrder);
    engine.AddHook(
        FramePhase::Render,
        [] {
            if (UiSystem* ui = Find()) ui->RunGuiPass();
        },
        kAfterCamerasOrder);
}

void UiSystem::Register(RectTransform* rect) { rects_.emplace_back(rect); }
void UiSystem::Register(Canvas* canvas) { canvases_.emplace_back(canvas); }
void UiSystem::Register(Graphic* graphic) { graphics_.emplace_back(graphic); }

// The list holds plain pointers, so a receiver has to be removed before it is destroyed.
void UiSystem::AddGuiReceiver(ImmediateGuiReceiver* receiver) { gui_.push_back(receiver); }

void UiSystem::RemoveGuiReceiver(ImmediateGuiReceiver* receiver) {
    auto it = std::find(gui_.begin(), gui_.end(), receiver);
    if (it == gui_.end()) return;
    // During a pass the slot is only emptied, so the pass's index stays valid.
    if (inGuiPass_) {
        *it = nullptr;
    } else {
        gui_.erase(it);
    }
}

// These three also prune dead handles from the stored lists, so they are not const.
std::vector<RectTransform*> UiSystem::Rects() { return Live(rects_); }
std::vector<Canvas*> UiSystem::Canvases() { return Live(canvases_); }
std::vector<Graphic*> UiSystem::Graphics() { return Live(graphics_); }

void UiSystem::SyncLayout() {
    CallbackScope scope;
    LiveInto(canvases_, canvasScratch_);
    for (Canvas* canvas : canvasScratch_) canvas->UpdateRootLayout();
    LiveInto(rects_, rectScratch_);
    for (RectTransform* rect : rectScratch_) {
        // The pointers were gathered before the loop, so liveness is checked again at each turn.
        // Only rectangles without a parent start a walk.
        if (rect->IsAlive() && rect->ParentRect() == nullptr) rect->SyncLayoutTree();
    }
}

void UiSystem::RebuildGraphics() {
    CallbackScope scope;
    LiveInto(graphics_, graphicScratch_);
    for (Graphic* g : graphicScratch_) {
        if (g->IsAlive() && g->IsActiveAndEnabled() && g->IsVerticesDirty()) g->Rebuild();
    }
}

void UiSystem::RunGuiPass() {
    CallbackScope scope;
    ++guiPasses_;
    inGuiPass_ = true;
    const size_t count = gui_.size();  // receivers made during the pass wait for the next one
    for (size_t i = 0; i < count && i < gui_.size(); ++i) {
        ImmediateGuiReceiver* receiver = gui_[i];
        if (receiver == nullptr) continue;
        // The receiver interface is separate from Component, so this cast finds the object whose
        // state decides whether it takes part.
        auto* component = dynamic_cast<Component*>(receiver);
        if (component == nullptr || !component->IsAlive() || !component->IsActiveAndEnabled()) continue;
        InvokeCallback(component, "OnGUI", [receiver] { receiver->OnGUI(); });
    }
    inGuiPass_ = false;
    // Sweeps out the slots emptied during the pass. If A removes B from A, B, C, the list reads A,
    // null, C until here, and C still runs at index 2.
    gui_.erase(std::remove(gui_.begin(), gui_.end(), nullptr), gui_.end());
    ImmediateGui::EndPass();
}

}  // namespace engine::detail

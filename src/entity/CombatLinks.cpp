/*
 * Keeps the installed hooks and the HUD view in one static record, and each call forwards to its
 * hook or does nothing when that hook is empty.
 */
#include "entity/CombatLinks.h"

namespace ZanGame {

namespace {

struct Links {
    CombatLinks::HudBinder hudBinder;
    engine::Handle<engine::Component> hudView;
    CombatLinks::Action hideLobby3D;
    CombatLinks::VolumeSetter music;
    CombatLinks::VolumeSetter voice;
};

// Built on first use, so a hook can be installed during static initialisation, whatever the order
// of the source files.
Links& State() {
    static Links links;
    return links;
}

}  // namespace

void CombatLinks::SetHudBinder(HudBinder binder) { State().hudBinder = std::move(binder); }

void CombatLinks::BindHud(engine::SceneObject* uiView) {
    if (uiView != nullptr && State().hudBinder) State().hudBinder(uiView);
}

void CombatLinks::SetHudView(engine::Component* view) { State().hudView = view; }

// Null also when the registered component is not an ICombatView, though HudViewComponent still
// returns it.
ICombatView* CombatLinks::HudView() { return dynamic_cast<ICombatView*>(State().hudView.Get()); }

engine::Component* CombatLinks::HudViewComponent() { return State().hudView.Get(); }

void CombatLinks::ClearHudView() { State().hudView.Reset(); }

void CombatLinks::SetLobby3DHider(Action hide) { State().hideLobby3D = std::move(hide); }

void CombatLinks::HideLobby3D() {
    if (State().hideLobby3D) State().hideLobby3D();
}

// Replaces both setters together; an empty one turns its volume call into a no-op.
void CombatLinks::SetVolumeSetters(VolumeSetter music, VolumeSetter voice) {
    State().music = std::move(music);
    State().voice = std::move(voice);
}

void CombatLinks::SetMusicVolume(float volume) {
    if (State().music) State().music(volume);
}

void CombatLinks::SetVoiceVolume(float volume) {
    if (State().voice) State().voice(volume);
}

void CombatLinks::Reset() { State() = Links{}; }

}  // namespace ZanGame

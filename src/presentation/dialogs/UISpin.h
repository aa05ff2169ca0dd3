#pragma once
// The busy spinner: a component on a spinner object with the children "spin" (the
// spinning image; its motion is the template's), "background" and "message" (a Text).
// Shown at once or after a delay counted in real time, so it also appears while the
// game's time scale is 0.
//
//     spin->Show("Loading", true, 2.0f);   // appears after 2 s of real time
//     spin->Hide();                        // hides and cancels a pending show

#include <string>

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/SceneObject.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/Text.h"

namespace ZanGame {

class UISpin : public engine::ScriptComponent {
public:
    engine::Handle<engine::SceneObject> _image;
    engine::Handle<engine::SceneObject> _background;
    engine::Handle<engine::Text> _message;
    bool _show = false;
    // Real time since start-up when a delayed show is due; 0: none pending.
    float _startTime = 0.0f;
    std::string _messageText;
    bool _showBackground = true;
    bool _inited = false;

    // Looks up the three children and switches them all off.
    void Init();
    // Shows the spinner at once; an empty text shows an empty message.
    void Show(const std::string& text, bool showBackground);
    // Shows it after `delay` seconds of real time (at once for a delay of 0 or less).
    void Show(const std::string& text, bool showBackground, float delay);
    // Hides it and cancels a pending delayed show.
    void Hide();

    void Awake() override;
    void Update() override;

private:
    void EnsureInit();
    static void SetActive(const engine::Handle<engine::SceneObject>& object, bool active);
};

ZAN_COMPONENT(UISpin, engine::ScriptComponent)

}  // namespace ZanGame

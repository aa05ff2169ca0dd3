/*
 * Switches a spinner's children on and off, at once or after a delay. A delayed Show only stores
 * its text, background choice and due time; Update polls the clock and then calls the immediate
 * Show. _show and _startTime together form the state: a show is pending while _show is false and
 * _startTime is not 0.
 */
#include "presentation/dialogs/UISpin.h"

#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace ZanGame {

void UISpin::Awake() { Init(); }

void UISpin::Init() {
    engine::SceneObject* self = Owner();
    _image = self->Find("spin");
    _background = self->Find("background");
    engine::SceneObject* message = self->Find("message");
    _message = message ? message->GetComponent<engine::Text>() : nullptr;
    if (!_image) engine::Log::Error("UISpin: no child \"spin\" in {0}", self->Name());
    if (!_background) engine::Log::Error("UISpin: no child \"background\" in {0}", self->Name());
    if (!_message) engine::Log::Error("UISpin: no text at \"message\" in {0}", self->Name());
    SetActive(_image, false);
    SetActive(_background, false);
    // Goes through the child and not the text handle, so a "message" child without a text is
    // hidden too.
    if (message) message->SetActive(false);
    _inited = true;
}

void UISpin::EnsureInit() {
    if (!_inited) Init();
}

void UISpin::SetActive(const engine::Handle<engine::SceneObject>& object, bool active) {
    if (object) object->SetActive(active);
}

void UISpin::Show(const std::string& text, bool showBackground) {
    EnsureInit();
    _show = true;
    _messageText = text;
    SetActive(_image, true);
    if (_message) {
        _message->Owner()->SetActive(true);
        _message->SetText(text);
    }
    SetActive(_background, showBackground);
}

void UISpin::Show(const std::string& text, bool showBackground, float delay) {
    EnsureInit();
    _messageText = text;
    if (delay <= 0.0f) {
        Show(text, showBackground);
        return;
    }
    // Update skips its check while this is true, so it must drop for the delay to run. Nothing is
    // hidden here: a spinner already visible stays, with its old text, until the new one is due.
    _show = false;
    // A request at 10 s with a delay of 2 is due at 12 and replaces any earlier pending one.
    _startTime = static_cast<float>(engine::Time::RealtimeSinceStartup()) + delay;
    _showBackground = showBackground;
}

void UISpin::Hide() {
    EnsureInit();
    _show = false;
    // Back to "none pending"; otherwise Update would bring the spinner back once the old due time
    // passed.
    _startTime = 0.0f;
    _showBackground = true;
    SetActive(_image, false);
    SetActive(_background, false);
    if (_message) _message->Owner()->SetActive(false);
}

void UISpin::Update() {
    if (_show || _startTime == 0.0f) return;
    if (static_cast<float>(engine::Time::RealtimeSinceStartup()) >= _startTime) {
        // Copied: the immediate show stores its text again.
        const std::string text = _messageText;
        Show(text, _showBackground);
    }
}

}  // namespace ZanGame

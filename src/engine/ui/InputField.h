#pragma once
// InputField: an editable text. Its text is shown by its text component, and its
// placeholder graphic is enabled while the text is empty. It takes the keyboard focus
// when it is selected (a press on it) and loses it when deselected. It is a drag
// receiver (drags on it select text), so components beside it hear the drags too.
//
// Template fields: textComponent, placeholder, text, characterLimit, interactable.

#include <string>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"

namespace engine {

class Text;
class Graphic;

class InputField : public ScriptComponent {
public:
    // Raised with the text after each change; onEndEdit when the focus is lost.
    Event<const std::string&> onValueChanged;
    Event<const std::string&> onEndEdit;

    const std::string& GetText() const { return text_; }
    // Cut to the character limit (in characters, when above 0).
    void SetText(std::string text);
    Text* TextComponent() const { return textComponent_.Get(); }
    void SetTextComponent(Text* text);
    Graphic* Placeholder() const { return placeholder_.Get(); }
    void SetPlaceholder(Graphic* placeholder);
    int CharacterLimit() const { return characterLimit_; }
    void SetCharacterLimit(int limit);
    bool Interactable() const { return interactable_; }
    void SetInteractable(bool value) { interactable_ = value; }

    bool IsFocused() const { return focused_; }
    bool IsDragging() const { return dragging_; }
    void ActivateInputField();
    void DeactivateInputField();

    void Awake() override;
    void OnPointerDown(PointerEventData& data) override;
    void OnBeginDrag(PointerEventData& data) override;
    void OnDrag(PointerEventData& data) override;
    void OnEndDrag(PointerEventData& data) override;
    void OnSelect(BaseEventData& data) override;
    void OnDeselect(BaseEventData& data) override;
    void OnDisable() override;

private:
    friend auto ZanRecordDecl(TypeTag<InputField>);

    void Show();

    Handle<Text> textComponent_;
    Handle<Graphic> placeholder_;
    std::string text_;
    int characterLimit_ = 0;
    bool interactable_ = true;

    bool focused_ = false;
    bool dragging_ = false;
};

ZAN_COMPONENT(InputField, ScriptComponent, (textComponent_, "textComponent"), (placeholder_, "placeholder"),
              (text_, "text"), (characterLimit_, "characterLimit"), (interactable_, "interactable"))

}  // namespace engine

/*
 * Keeps an editable string in step with the component that draws it and the placeholder shown
 * while it is empty. After Awake, the string changes through SetText, which cuts, stores, shows
 * and then raises onValueChanged. Focus is a separate flag: a left press or a selection sets it,
 * and a deselection or a disable clears it and raises onEndEdit.
 */
#include "engine/ui/InputField.h"

#include "engine/assets/Font.h"
#include "engine/ui/EventData.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Text.h"

namespace engine {

namespace {

// The first `limit` characters (UTF-8) of `text`.
std::string CutToCharacters(const std::string& text, int limit) {
    size_t pos = 0;
    for (int i = 0; i < limit && pos < text.size(); ++i) Font::NextChar(text, pos);
    return text.substr(0, pos);
}

}  // namespace

void InputField::Awake() {
    // The stored text can be filled in as a template field without passing through SetText, so the
    // limit is applied here, with no onValueChanged.
    if (characterLimit_ > 0) text_ = CutToCharacters(text_, characterLimit_);
    Show();
}

void InputField::SetText(std::string text) {
    if (characterLimit_ > 0) text = CutToCharacters(text, characterLimit_);
    // Compared after the cut: with a limit of 3, setting "abcd" over "abc" changes nothing and
    // raises no event.
    if (text == text_) return;
    text_ = std::move(text);
    Show();
    onValueChanged.Raise(text_);
}

void InputField::SetTextComponent(Text* text) {
    textComponent_ = text;
    Show();
}

void InputField::SetPlaceholder(Graphic* placeholder) {
    placeholder_ = placeholder;
    Show();
}

void InputField::SetCharacterLimit(int limit) {
    characterLimit_ = limit;
    // Sending the text back through SetText raises onValueChanged only if the new limit shortened
    // it.
    if (limit > 0) SetText(text_);
}

void InputField::Show() {
    if (Text* text = textComponent_.Get()) text->SetText(text_);
    if (Graphic* placeholder = placeholder_.Get()) placeholder->SetEnabled(text_.empty());
}

void InputField::ActivateInputField() {
    if (!interactable_ || !IsActiveAndEnabled()) return;
    focused_ = true;
}

void InputField::DeactivateInputField() {
    // A deselect followed by a disable therefore raises onEndEdit once.
    if (!focused_) return;
    focused_ = false;
    onEndEdit.Raise(text_);
}

void InputField::OnPointerDown(PointerEventData& data) {
    if (data.button == PointerButton::Left) ActivateInputField();
}

void InputField::OnBeginDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left && interactable_) dragging_ = true;
}

// Being a drag receiver is what matters: the drag's movement selects text, which has no
// state here beyond the dragging flag.
void InputField::OnDrag(PointerEventData&) {}

void InputField::OnEndDrag(PointerEventData& data) {
    if (data.button == PointerButton::Left) dragging_ = false;
}

void InputField::OnSelect(BaseEventData&) { ActivateInputField(); }

void InputField::OnDeselect(BaseEventData&) { DeactivateInputField(); }

void InputField::OnDisable() {
    dragging_ = false;
    DeactivateInputField();
}

}  // namespace engine

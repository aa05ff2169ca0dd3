#pragma once
// Drags that land on a text input scroll the list around it: the begin-drag, drag and
// end-drag deliveries on the input field go, with their records, to the same handlers of
// `m_scrollRect` (set in the template) when it is set. Main thread only.

#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/InputField.h"
#include "engine/ui/ScrollRect.h"

class InputFieldEx : public engine::ScriptComponent {
public:
    engine::Handle<engine::ScrollRect> m_scrollRect;
    engine::Handle<engine::InputField> m_inputField;

    void Awake() override { m_inputField = GetComponent<engine::InputField>(); }
    void OnBeginDrag(engine::PointerEventData& data) override {
        if (m_scrollRect) m_scrollRect->OnBeginDrag(data);
    }
    void OnDrag(engine::PointerEventData& data) override {
        if (m_scrollRect) m_scrollRect->OnDrag(data);
    }
    void OnEndDrag(engine::PointerEventData& data) override {
        if (m_scrollRect) m_scrollRect->OnEndDrag(data);
    }
};
ZAN_COMPONENT(InputFieldEx, engine::ScriptComponent, m_scrollRect)

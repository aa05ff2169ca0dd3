/*
 * Runs the reflection registration for the UI component types from one hand-kept list, so a new
 * type is covered by the start-up call only once it is added here and its header is included
 * above.
 */
#include "engine/ui/UiComponents.h"

#include "engine/core/Reflection.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/Image.h"
#include "engine/ui/InputField.h"
#include "engine/ui/RecyclingListView.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/ScrollRect.h"
#include "engine/ui/Scrollbar.h"
#include "engine/ui/Text.h"

namespace engine {

void RegisterUiComponents() {
    using reflect_detail::RegisterComponent;
    // The headers of Text and Scrollbar carry their field lists in ZAN_COMPONENT, so forward
    // declarations could not replace those includes.
    RegisterComponent<RectTransform>();
    RegisterComponent<Canvas>();
    RegisterComponent<CanvasGroup>();
    RegisterComponent<Graphic>();
    RegisterComponent<Text>();
    RegisterComponent<Image>();
    RegisterComponent<RawImage>();
    RegisterComponent<Button>();
    RegisterComponent<Scrollbar>();
    RegisterComponent<ScrollRect>();
    RegisterComponent<InputField>();
    RegisterComponent<RecyclingListView>();
    RegisterComponent<RecyclingListItem>();
    RegisterComponent<ListRowHolder>();
}

}  // namespace engine

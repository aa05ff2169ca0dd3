#pragma once
// Registers every UI component type under its name (RectTransform, Canvas,
// CanvasGroup, Graphic, Text, Image, RawImage, Button, Scrollbar, ScrollRect,
// InputField, RecyclingListView, RecyclingListItem, ListRowHolder), so templates,
// scenes and scripts find them by name. Each type registers itself wherever its header
// is included; a program that may meet them only by name calls this at start-up so the
// linker keeps them. Safe to call more than once.

namespace engine {

void RegisterUiComponents();

}  // namespace engine

#pragma once
// The immediate-mode GUI: one pass per frame, after the cameras have rendered, in
// which every receiver that is enabled on an active object gets OnGUI, in the order
// the receivers were made. Nothing is drawn and there is no keyboard or mouse handling
// here: areas only nest, a text area gives back the text it was given, and a button is
// never pressed.
//
//     class Console : public engine::ScriptComponent, public engine::ImmediateGuiReceiver {
//         void OnGUI() override {
//             GUILayout::BeginArea({0, 0, float(Screen::Width()), float(Screen::Height())});
//             input_ = GUILayout::TextArea(input_);
//             if (GUILayout::Button("Execute")) Run(input_);
//             GUILayout::EndArea();
//         }
//     };

#include <string>
#include <string_view>

#include "engine/core/Rect.h"

namespace engine {

namespace detail {
class UiSystem;
}

// Mix into a component class to take part in the GUI passes.
class ImmediateGuiReceiver {
public:
    ImmediateGuiReceiver();
    virtual ~ImmediateGuiReceiver();
    ImmediateGuiReceiver(const ImmediateGuiReceiver&) = delete;
    ImmediateGuiReceiver& operator=(const ImmediateGuiReceiver&) = delete;

    virtual void OnGUI() = 0;

private:
    detail::UiSystem* registry_;
};

class ImmediateGui {
public:
    // Passes run so far in this engine.
    static long long PassCount();
    // Areas begun and not yet ended in the running pass.
    static int OpenAreas();
    // Closes the pass: areas left open are logged and dropped.
    static void EndPass();
};

class GUI {
public:
    static void BeginArea(Rect area);
    static void EndArea();
    static std::string TextArea(Rect position, std::string_view text);
    static bool Button(Rect position, std::string_view text);
};

class GUILayout {
public:
    static void BeginArea(Rect area) { GUI::BeginArea(area); }
    static void EndArea() { GUI::EndArea(); }
    static std::string TextArea(std::string_view text);
    static bool Button(std::string_view text);
};

}  // namespace engine

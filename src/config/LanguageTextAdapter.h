#pragma once
// Localises every text below its scene object: at its first frame each text that
// starts neither with a digit nor with a filter prefix is taken as the id of a key
// of the "common" module ("common/" + text) and shows that key's text; on every
// change of language the keyed texts are shown again. Nothing happens while
// localisation is off.
//
// The adapter reaches text components through LanguageTextAccess; start-up installs
// the one for the UI's engine::Text (InstallLanguageUiAccess, LanguageUiAccess.h), and
// tests may install their own:
//
//     LanguageTextAdapter::SetTextAccess(LanguageTextAccess::Of<engine::Text>(
//         [](const engine::Text& t) { return t.GetText(); },
//         [](engine::Text& t, const std::string& s) { t.SetText(s); }));

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Event.h"
#include "engine/core/Handle.h"
#include "engine/core/ScriptComponent.h"
#include "engine/device/SystemLanguage.h"

namespace ZanGame {

struct LanguageTextAccess {
    // Every text component on and below `root`, inactive ones included, in hierarchy order.
    std::function<std::vector<engine::Component*>(engine::SceneObject* root)> findTexts;
    std::function<std::string(engine::Component* text)> getText;
    std::function<void(engine::Component* text, const std::string& value)> setText;

    explicit operator bool() const { return findTexts && getText && setText; }

    template <class TextT, class Get, class Set>
    static LanguageTextAccess Of(Get get, Set set) {
        LanguageTextAccess access;
        access.findTexts = [](engine::SceneObject* root) {
            std::vector<TextT*> found = root->GetComponentsInChildren<TextT>(true);
            return std::vector<engine::Component*>(found.begin(), found.end());
        };
        access.getText = [get](engine::Component* c) { return std::string(get(*static_cast<TextT*>(c))); };
        access.setText = [set](engine::Component* c, const std::string& value) { set(*static_cast<TextT*>(c), value); };
        return access;
    }
};

class LanguageTextAdapter : public engine::ScriptComponent {
public:
    // Prefixes of texts that are never localised.
    static inline std::vector<std::string> filters = {"<", "Lv", "-", " "};

    static void SetTextAccess(LanguageTextAccess access);
    static void addFilter(std::string filter);
    // The first character is a digit 0 to 9.
    static bool isStartNum(std::string_view text);
    // The text starts with one of the filter prefixes.
    static bool isStartFilter(std::string_view text);

    // The texts found at the first frame, and the key of each (none for texts left as
    // they are).
    std::vector<engine::Handle<engine::Component>> texts;
    std::vector<std::optional<std::string>> langKey;

    void Start() override;
    void OnDestroy() override;

private:
    void OnLanguageChanged(engine::SystemLanguage language);
    engine::Delegate<void(engine::SystemLanguage)> LanguageHandler();
    bool subscribed_ = false;
};

}  // namespace ZanGame

namespace ZanGame {

// Registers LanguageTextAdapter and LanguageImgAdapter with the component registry
// under their class names (templates and scripts add them by name). Safe to call
// more than once.
bool RegisterLanguageComponents();

}  // namespace ZanGame

/*
 * Start builds two parallel lists, the text components below the owner and the key of each, shows
 * the first translations and subscribes to the language event. Each later event walks the same
 * lists again, so texts added after Start are not picked up. OnDestroy takes the subscription
 * back.
 */
#include "config/LanguageTextAdapter.h"

#include "config/LanguageManager.h"
#include "engine/core/Log.h"

namespace ZanGame {

namespace {

// Allocated once and never deleted, so the access outlives static destruction at exit.
LanguageTextAccess& Access() {
    static auto* access = new LanguageTextAccess();
    return *access;
}

}  // namespace

void LanguageTextAdapter::SetTextAccess(LanguageTextAccess access) { Access() = std::move(access); }

void LanguageTextAdapter::addFilter(std::string filter) { filters.push_back(std::move(filter)); }

bool LanguageTextAdapter::isStartNum(std::string_view text) {
    return !text.empty() && text.front() >= '0' && text.front() <= '9';
}

bool LanguageTextAdapter::isStartFilter(std::string_view text) {
    for (const std::string& f : filters) {
        // A text shorter than the filter simply fails to match: "L" against "Lv" compares "L" with
        // "Lv". An empty filter would match every text.
        if (text.substr(0, f.size()) == f) return true;
    }
    return false;
}

void LanguageTextAdapter::Start() {
    // Leaves subscribed_ false, so an adapter started while localisation is off ignores later
    // language changes too.
    if (!LanguageManager::LocalisationOn()) return;
    const LanguageTextAccess& access = Access();
    if (!access) {
        engine::Log::Error("LanguageTextAdapter on {0}: no text component access is installed", Name());
        return;
    }
    texts.clear();
    langKey.clear();
    for (engine::Component* text : access.findTexts(Owner())) {
        texts.emplace_back(text);
        std::string current = access.getText(text);
        if (isStartNum(current) || isStartFilter(current)) {
            // An empty entry keeps langKey[i] paired with texts[i].
            langKey.emplace_back();
            continue;
        }
        std::string key = std::string(LanguageManager::c_defaultModuleKey) + "/" + current;
        // Stored before the lookup, so a key with no content in this language can still be filled
        // after a change to one that has it.
        langKey.emplace_back(key);
        std::optional<std::string> content = LanguageManager::GetContentByKey(key);
        if (content && !content->empty()) access.setText(text, *content);
    }
    LanguageManager::OnChangeLanguage.Add(LanguageHandler());
    subscribed_ = true;
}

void LanguageTextAdapter::OnLanguageChanged(engine::SystemLanguage) {
    const LanguageTextAccess& access = Access();
    if (!access) return;
    for (std::size_t i = 0; i < texts.size() && i < langKey.size(); ++i) {
        engine::Component* text = texts[i].Get();
        if (text == nullptr || !langKey[i]) continue;
        // Tests what the component shows now: a keyed label that has since been set to "120" keeps
        // its number.
        if (isStartNum(access.getText(text))) continue;
        std::optional<std::string> content = LanguageManager::GetContentByKey(*langKey[i]);
        if (content && !content->empty()) access.setText(text, *content);
    }
}

// Keyed by the adapter, and safe should the adapter be freed without its OnDestroy.
engine::Delegate<void(engine::SystemLanguage)> LanguageTextAdapter::LanguageHandler() {
    engine::Handle<LanguageTextAdapter> self(this);
    return engine::Delegate<void(engine::SystemLanguage)>::WithKey(
        static_cast<const void*>(this), [self](engine::SystemLanguage language) {
            if (LanguageTextAdapter* adapter = self.Get()) adapter->OnLanguageChanged(language);
        });
}

void LanguageTextAdapter::OnDestroy() {
    if (!subscribed_) return;
    // The delegate built here is a new one, but it carries the same key as the one added in Start.
    LanguageManager::OnChangeLanguage.Remove(LanguageHandler());
    subscribed_ = false;
}

}  // namespace ZanGame

#include "config/LanguageImgAdapter.h"
#include "engine/core/ComponentRegistry.h"

namespace ZanGame {

bool RegisterLanguageComponents() {
    // Both calls run before the results are combined, so a failed first registration does not skip
    // the second.
    bool text = engine::ComponentRegistry::Register<LanguageTextAdapter>("LanguageTextAdapter");
    bool image = engine::ComponentRegistry::Register<LanguageImgAdapter>("LanguageImgAdapter");
    return text && image;
}

}  // namespace ZanGame

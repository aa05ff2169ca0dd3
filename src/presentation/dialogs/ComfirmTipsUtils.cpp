/*
 * Builds confirm dialogs from a template and hangs them on the top canvas. Both public calls go
 * through BuildDialog, which finds the canvas and layer, instantiates the template and passes the
 * message and callbacks to its ComfirmTipsView. The disconnect dialog adds the flag
 * isShowConfirmPanel, raised before building and lowered by either of its buttons or by a failed
 * build; ordinary dialogs ignore the flag and can stack.
 */
#include "presentation/dialogs/ComfirmTipsUtils.h"

#include <string_view>
#include <utility>

#include "base/EventManager.h"
#include "assets/AssetHost.h"
#include "assets/ResourceManager.h"
#include "config/LanguageManager.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/core/Scene.h"
#include "engine/core/SceneObject.h"
#include "engine/ui/Canvas.h"
#include "presentation/dialogs/ComfirmTipsView.h"

namespace ZanGame {

namespace {

constexpr std::string_view kAppRootName = "App";
constexpr std::string_view kTopCanvasChild = "UITop";
constexpr std::string_view kOverlayLayer = "OverlayLayer";
constexpr std::string_view kReconnectKey = "common/ReConnect";

// Accepts a null application object; a missing child and a child without a canvas both give null,
// so the caller can simply try the next candidate.
engine::Canvas* TopCanvasOf(engine::SceneObject* app) {
    engine::SceneObject* top = app ? app->Find(kTopCanvasChild) : nullptr;
    return top ? top->GetComponent<engine::Canvas>() : nullptr;
}

// The canvas of the application object's child "UITop". The application object is the
// one installed as the asset host, else the root "App" (kept across scene loads, so
// usually in the persistent scene).
engine::Canvas* FindTopCanvas() {
    if (engine::Canvas* canvas = TopCanvasOf(AssetHost::AppObject())) return canvas;
    for (engine::Scene* scene : engine::Engine::Current().Scenes()) {
        for (engine::SceneObject* root : scene->GetRoots()) {
            // An "App" root without a usable canvas does not end the search, since another scene
            // may hold a root of the same name.
            if (root->Name() != kAppRootName) continue;
            if (engine::Canvas* canvas = TopCanvasOf(root)) return canvas;
        }
    }
    return nullptr;
}

// Builds the dialog; false (logged) when it cannot be built.
bool BuildDialog(const std::string& msg, ComfirmTipsUtils::Callback confirmCb, ComfirmTipsUtils::Callback cancelCb) {
    engine::Canvas* topCanvas = FindTopCanvas();
    if (topCanvas == nullptr) {
        engine::Log::Error("ComfirmTipsUtils: no top canvas (\"{0}/{1}\"), the dialog \"{2}\" is not shown",
                           kAppRootName, kTopCanvasChild, msg);
        return false;
    }
    engine::SceneObject* layer = topCanvas->Owner()->Find(kOverlayLayer);
    if (layer == nullptr) {
        // A packaging fault; the dialog still goes on top, directly on the canvas.
        engine::Log::Error("ComfirmTipsUtils: the top canvas has no \"{0}\"", kOverlayLayer);
        layer = topCanvas->Owner();
    }
    auto* prefab = ResourceManager::Instance()->Load<engine::Template>(ComfirmTipsUtils::kTemplatePath);
    if (prefab == nullptr) {
        engine::Log::Error("ComfirmTipsUtils: the template {0} cannot be loaded, the dialog \"{1}\" is not shown",
                           ComfirmTipsUtils::kTemplatePath, msg);
        return false;
    }
    engine::Handle<engine::SceneObject> dialog = engine::Instantiate(*prefab, layer, false);
    if (!dialog) {
        engine::Log::Error("ComfirmTipsUtils: the template {0} could not be instantiated", ComfirmTipsUtils::kTemplatePath);
        return false;
    }
    // Resets whatever scale the template root carries, so the dialog follows the scale of its
    // layer.
    dialog->GetTransform()->SetLocalScale({1.0f, 1.0f, 1.0f});
    dialog->SetAsLastSibling();
    // The template may already carry the component; adding one unconditionally would put two views
    // on the same buttons.
    auto* view = dialog->GetComponent<ComfirmTipsView>();
    if (view == nullptr) view = dialog->AddComponent<ComfirmTipsView>();
    if (view == nullptr) {
        engine::Log::Error("ComfirmTipsUtils: no ComfirmTipsView on the dialog");
        // Without a view the buttons would do nothing and the dialog could not be closed, so the
        // instance is removed again.
        engine::Object::Destroy(dialog.Get());
        return false;
    }
    view->ShowTips(msg, std::move(confirmCb), std::move(cancelCb));
    return true;
}

}  // namespace

// The callback is built on first use and kept for the whole run. BuildDialog takes its callbacks
// by value, so each dialog gets a copy and this one stays intact for the next.
ComfirmTipsUtils::Callback& ComfirmTipsUtils::DisconnectConfirm() {
    static Callback confirm = [] {
        // Lowered before the event goes out, so a listener that asks for a new disconnect dialog
        // during Send is not refused.
        isShowConfirmPanel = false;
        EventManager::Instance()->Send(EventType::FBReturn2Login);
    };
    return confirm;
}

ComfirmTipsUtils::Callback& ComfirmTipsUtils::DisconnectCancel() {
    static Callback cancel = [] {
        isShowConfirmPanel = false;
        engine::Application::Quit();
    };
    return cancel;
}

// The result of the build is dropped: on failure the caller gets only the log entry, and neither
// callback runs.
void ComfirmTipsUtils::ShowTips(const std::string& msg, Callback confirmCb, Callback cancelCb) {
    BuildDialog(msg, std::move(confirmCb), std::move(cancelCb));
}

void ComfirmTipsUtils::ShowDisconnectTips() {
    if (isShowConfirmPanel) return;
    // Raised before the build so that a request arriving while the dialog is being set up returns
    // at once.
    isShowConfirmPanel = true;
    // A key without a translation is shown as the message itself.
    const std::string text = LanguageManager::GetContentByKey(kReconnectKey).value_or(std::string(kReconnectKey));
    if (!BuildDialog(text, DisconnectConfirm(), DisconnectCancel())) {
        // Nothing is open that could clear the flag: a later request may try again.
        isShowConfirmPanel = false;
    }
}

}  // namespace ZanGame

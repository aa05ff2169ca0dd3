/*
 * Show drops dead entries, makes room if the queue is full, takes a pooled instance, places it,
 * and starts it with a callback that leads back to HideCallBack. A flash leaves the list either
 * there, when its show time ends, or earlier, when a newer one displaces it.
 */
#include "presentation/hud/LimitQueueMono.h"

#include <algorithm>

#include "assets/SceneObjectPoolService.h"
#include "assets/GameLoaderUtility.h"
#include "config/GameConst.h"
#include "engine/core/Log.h"
#include "engine/core/Random.h"
#include "engine/ui/RectTransform.h"
#include "entity/ObjectExtension.h"

namespace ZanGame {

int LimitQueueMono::Count() {
    std::erase_if(uIAnimationMonos, [](const engine::Handle<UIAnimationMono>& m) { return !m; });
    return static_cast<int>(uIAnimationMonos.size());
}

void LimitQueueMono::Show() {
    const int count = Count();
    if (isOnly && count == 1) return;
    // The limit is at least 1, so the list is not empty when front() is read. With maxCount 5 and
    // five counted, one leaves and the new flash makes five again; the displaced one still plays
    // its hide clip uncounted.
    if (count >= std::max(1, maxCount)) {
        engine::Handle<UIAnimationMono> oldest = uIAnimationMonos.front();
        uIAnimationMonos.erase(uIAnimationMonos.begin());
        oldest->Hide();
    }
    const std::string path = GameConst::JointPrefab(prefab, EJointStringType::Combat);
    engine::SceneObject* instance = SceneObjectPoolService::Instance()->RetrievePrefab(path, Owner(), false);
    if (instance == nullptr) {
        engine::Log::Error("LimitQueueMono: no flash template {0}", path);
        return;
    }
    instance->GetTransform()->SetLocalPosition(engine::Vector3());
    const float x = engine::Random::Range(randomLimitX.x, randomLimitX.y);
    const float y = engine::Random::Range(randomLimitY.x, randomLimitY.y);
    engine::RectTransform::GetOrAdd(instance)->SetAnchoredPosition({x, y});
    UIAnimationMono* mono = ObjectExtension::AddComponentTarget<UIAnimationMono>(instance);
    if (mono == nullptr) return;
    // A handle instead of a bare this, so a flash that outlives its host finds null and does
    // nothing.
    engine::Handle<LimitQueueMono> self(this);
    mono->hideCallBack = [self](UIAnimationMono* m) {
        if (LimitQueueMono* queue = self.Get()) queue->HideCallBack(m);
    };
    mono->Show(showDuration, isRecycle);
    uIAnimationMonos.emplace_back(mono);
}

void LimitQueueMono::HideCallBack(UIAnimationMono* mono) {
    if (mono == nullptr) return;
    // This clears the very callback that is running, which works because HideWait calls a copy.
    mono->hideCallBack = nullptr;
    auto it = std::find_if(uIAnimationMonos.begin(), uIAnimationMonos.end(),
                           [mono](const engine::Handle<UIAnimationMono>& m) { return m.Get() == mono; });
    if (it != uIAnimationMonos.end()) uIAnimationMonos.erase(it);
}

}  // namespace ZanGame

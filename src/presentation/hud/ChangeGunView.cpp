/*
 * Drives the two gun slots by copying config records and live bullet counts into UI parts looked
 * up once in Awake. Selected stores both guns with their indices and fills the slots; from then on
 * Update polls the bullet counts, and OnSelected flips the active slot and passes the matching
 * index to the role utility. AutoChangeGun goes through OnSelected too, so taps and automatic
 * switches share one path. Selected has to run after Awake, or there are no parts to fill. Parts
 * that were not found stay null, and the filling code skips them.
 */
#include "presentation/hud/ChangeGunView.h"

#include <array>
#include <charconv>

#include "assets/GameLoaderUtility.h"
#include "assets/ResourceManager.h"
#include "config/DataManager.h"
#include "config/GameConst.h"
#include "config/RecordsGun.h"
#include "config/RecordsMeta.h"
#include "engine/assets/Texture.h"
#include "engine/core/Log.h"
#include "engine/tween/TransformTweens.h"
#include "engine/ui/Button.h"
#include "entity/GameplayService.h"
#include "entity/UtilitiesGather.h"
#include "entity/components/GunComponent.h"
#include "entity/interfaces/IRoleUtility.h"
#include "presentation/hud/CombatView.h"

namespace ZanGame {

namespace {

constexpr std::array<const char*, 6> kQualityFrames{"ui_img_common_case_01", "ui_img_common_case_02",
                                                     "ui_img_common_case_03", "ui_img_common_case_04",
                                                     "ui_img_common_case_05", "ui_img_common_case_06"};
constexpr float kPopScale = 1.25f;
constexpr float kPopTime = 0.08f;

// Logs a missing object or component and returns null rather than stopping, so one absent part
// leaves the rest of its slot working. A null root takes the same path.
template <class T>
T* Part(engine::SceneObject* root, const std::string& path) {
    engine::SceneObject* child = root != nullptr ? root->Find(path) : nullptr;
    T* part = child != nullptr ? child->GetComponent<T>() : nullptr;
    if (part == nullptr) {
        engine::Log::Error("ChangeGunView: no {0} at \"{1}\"", engine::ComponentType::Of<T>().Name(), path);
    }
    return part;
}

// Null while the gameplay service or its utilities do not exist; a switch then changes only the
// panel.
std::shared_ptr<IRoleUtility> Roles() {
    if (!GameplayService::HasInstance()) return nullptr;
    std::shared_ptr<IUtilitiesGather> gather = GameplayService::Instance()->utilitiesGather();
    return gather ? gather->RoleUtility() : nullptr;
}

// The validity test guards the dereference after it: AutoChangeGun may pass slots that were never
// filled or have been cleared.
bool HasBullets(const std::shared_ptr<GunComponent>& gun) { return IsValidComponent(gun) && gun->currentBullet > 0; }

}  // namespace

void ChangeGunView::Awake() {
    GetComponent("changeGun/selectImage", goSelect, selectImage, selectIconImage, selectQualityImage,
                 selectProgressImage, selectLevel, selectLeftCharger, selectTotalCharger);
    GetComponent("changeGun/defaultImage", goDefault, defaultImage, defaultIconImage, defaultQualityImage,
                 defaultProgressImage, defaultLevel, defaultLeftCharger, defaultTotalCharger);
}

void ChangeGunView::GetComponent(const std::string& slot, engine::Handle<engine::Image>& background,
                                 engine::Handle<engine::Image>& image, engine::Handle<engine::Image>& icon,
                                 engine::Handle<engine::Image>& quality, engine::Handle<engine::Image>& progress,
                                 engine::Handle<engine::Text>& level, engine::Handle<engine::Text>& left,
                                 engine::Handle<engine::Text>& total) {
    // A slot that is not found leaves its handles unset and binds no click; the other slot is
    // still set up by its own call.
    engine::SceneObject* root = Owner()->Find(slot);
    if (root == nullptr) {
        engine::Log::Error("ChangeGunView: no slot \"{0}\" in {1}", slot, Owner()->Name());
        return;
    }
    // The background is the slot object's own Image, not a child's. ChangeImage hides an image's
    // owner when its sprite cannot be loaded, so for a background that hides the whole slot with
    // its button.
    background = root->GetComponent<engine::Image>();
    image = Part<engine::Image>(root, "Image");
    icon = Part<engine::Image>(root, "Icon");
    quality = Part<engine::Image>(root, "Quality");
    progress = Part<engine::Image>(root, "progress/bar");
    level = Part<engine::Text>(root, "Level");
    left = Part<engine::Text>(root, "ProBg/Left");
    total = Part<engine::Text>(root, "ProBg/Total");
    // Both buttons lead to the same toggle; which slot was tapped is not passed on. The handler
    // holds a handle instead of this, so a click that comes after the view is gone finds null and
    // ends there.
    if (engine::Button* button = root->GetComponent<engine::Button>()) {
        engine::Handle<ChangeGunView> self(this);
        button->onClick.Add([self] {
            if (ChangeGunView* view = self.Get()) view->OnSelected();
        });
    } else {
        engine::Log::Error("ChangeGunView: the slot \"{0}\" has no button", slot);
    }
}

void ChangeGunView::Selected(const std::shared_ptr<GunComponent>& selectGunInfo,
                             const std::shared_ptr<GunComponent>& defaultGunInfo) {
    selectGunInfo_ = selectGunInfo;
    defaultGunInfo_ = defaultGunInfo;
    // Where the riders cannot tell a gun's index, the slots follow the first two guns.
    std::shared_ptr<IRoleUtility> roles = Roles();
    // With both indices unknown the pair becomes 0 and 1. With select known as 1 and default
    // unknown, default becomes 0, so the fallback never repeats select's index. A null gun keeps
    // -1, which OnSelected reads as an empty slot.
    selectIndex_ = selectGunInfo ? (roles ? roles->GetShootMomentGunIndex(selectGunInfo) : -1) : -1;
    defaultIndex_ = defaultGunInfo ? (roles ? roles->GetShootMomentGunIndex(defaultGunInfo) : -1) : -1;
    if (selectGunInfo && selectIndex_ < 0) selectIndex_ = 0;
    if (defaultGunInfo && defaultIndex_ < 0) defaultIndex_ = selectIndex_ == 0 ? 1 : 0;
    // Only the flag and the backgrounds change here. The role utility is not told, so the caller
    // has to pass the gun already in use as the first argument.
    currentSelect = true;
    ChangeImage(true);
    FillSlot(selectGunInfo, selectImage.Get(), selectIconImage.Get(), selectQualityImage.Get(), selectLevel.Get(),
             selectTotalCharger.Get());
    FillSlot(defaultGunInfo, defaultImage.Get(), defaultIconImage.Get(), defaultQualityImage.Get(), defaultLevel.Get(),
             defaultTotalCharger.Get());
    // FillSlot has already written the magazine size. That matters when the new gun has as many
    // bullets as the text still shows from the last one: SetProgressText then returns before it
    // reaches the total.
    SetProgressText(selectGunInfo, selectLeftCharger.Get(), selectTotalCharger.Get());
    SetProgressText(defaultGunInfo, defaultLeftCharger.Get(), defaultTotalCharger.Get());
}

void ChangeGunView::FillSlot(const std::shared_ptr<GunComponent>& gun, engine::Image* image, engine::Image* icon,
                             engine::Image* quality, engine::Text* level, engine::Text* total) {
    if (!gun || !gun->gunInfo) return;
    const std::shared_ptr<GunInfo>& info = gun->gunInfo;
    if (info->defaultInfo) ChangeImage(info->defaultInfo->changGunImage, image, icon);
    DataManager* store = DataManager::Instance();
    std::shared_ptr<ItemUpgradeInfo> upgrade;
    // Two steps lead from a gun to its frame: the first upgrade record with its gunId gives the
    // level and an itemId, and the item with that id gives the quality. If either step finds
    // nothing, item stays null.
    for (const auto& u : store->GetDataList<ItemUpgradeInfo>()) {
        if (u->gunId == info->id) {
            upgrade = u;
            break;
        }
    }
    std::shared_ptr<ItemInfo> item;
    if (upgrade) {
        for (const auto& i : store->GetDataList<ItemInfo>()) {
            if (i->id == upgrade->itemId) {
                item = i;
                break;
            }
        }
    }
    if (!item) {
        // Without its item the frame and level stay as they are.
        engine::Log::Warning("ChangeGunView: gun {0} has no upgrade item; frame and level unchanged", info->id);
        if (total != nullptr) total->SetText("/" + std::to_string(info->magazineCapacity));
        return;
    }
    ChangeGunInfo(item->quality, upgrade->Level, info->magazineCapacity, quality, level, total);
}

void ChangeGunView::AutoChangeGun() {
    // OnSelected toggles, so the flag is first set to the opposite of the wanted slot: false here
    // ends as true, with select active. A gun with bullets was stored by Selected, which gave it
    // an index of 0 or more, so OnSelected does not return early and leave the flag reversed.
    if (HasBullets(selectGunInfo_)) {
        currentSelect = false;
    } else if (HasBullets(defaultGunInfo_)) {
        currentSelect = true;
    } else {
        return;
    }
    OnSelected();
}

void ChangeGunView::ClearData() {
    selectGunInfo_.reset();
    defaultGunInfo_.reset();
    // With -1 in both, a later click changes nothing, and the null guns keep Update idle until the
    // next Selected.
    selectIndex_ = -1;
    defaultIndex_ = -1;
}

void ChangeGunView::OnSelected() {
    // The new state stays in a local until the index check has passed, so a refused switch keeps
    // flag, backgrounds and active gun in step.
    const bool next = !currentSelect;
    const int index = next ? selectIndex_ : defaultIndex_;
    // A slot without a gun (a rider with one shoot-moment gun, or a cleared panel) is
    // never selected.
    if (index < 0) return;
    currentSelect = next;
    ChangeImage(currentSelect);
    if (std::shared_ptr<IRoleUtility> roles = Roles()) roles->ShootMomentSelectGun(index);
    if (CombatView* hud = CombatView::Instance.Get()) hud->ClickResetCd();
}

void ChangeGunView::Update() {
    // No last count is stored: the text on screen is itself the record of what was shown.
    SetProgressText(selectGunInfo_, selectLeftCharger.Get(), selectTotalCharger.Get());
    SetProgressText(defaultGunInfo_, defaultLeftCharger.Get(), defaultTotalCharger.Get());
}

void ChangeGunView::SetProgressText(const std::shared_ptr<GunComponent>& gun, engine::Text* left, engine::Text* total) {
    if (!gun || left == nullptr) return;
    const std::string& shown = left->GetText();
    int value = 0;
    // The update is skipped only if the whole text parses as the current count: "12" with 12
    // bullets returns, while a placeholder without digits is rewritten. Without this test the pop
    // would restart in every frame.
    const auto [end, error] = std::from_chars(shown.data(), shown.data() + shown.size(), value);
    if (error == std::errc() && end == shown.data() + shown.size() && !shown.empty() && value == gun->currentBullet) {
        return;
    }
    engine::Transform* node = left->GetTransform();
    // A pop still running on this text is ended first, so quick shots do not pile up scale tweens.
    // The second step goes to a fixed 1.0, so a text caught at 1.1 still ends at normal size. One
    // full pop takes 0.16 s.
    engine::Tweens::Kill(node);
    engine::Sequence pop = engine::Tweens::NewSequence();
    pop.Append(engine::TweenScale(node, kPopScale, kPopTime)).Append(engine::TweenScale(node, 1.0f, kPopTime));
    left->SetText(std::to_string(gun->currentBullet));
    if (total != nullptr && gun->gunInfo) total->SetText("/" + std::to_string(gun->gunInfo->magazineCapacity));
}

void ChangeGunView::ChangeGunInfo(EItemQuality quality, int level, int capacity, engine::Image* qualityImage,
                                  engine::Text* levelText, engine::Text* total) {
    // Qualities count from 1 and the array from 0: 3 takes kQualityFrames[2],
    // "ui_img_common_case_03". A value outside 1 to 6 keeps the current frame, while level and
    // total are still written.
    const int q = static_cast<int>(quality);
    if (q >= 1 && q <= static_cast<int>(kQualityFrames.size()) && qualityImage != nullptr) {
        const std::string path = GameConst::JointImage(kQualityFrames[q - 1], EJointStringType::Main);
        if (auto* sprite = ResourceManager::Instance()->Load<engine::Sprite>(path)) qualityImage->SetSprite(sprite);
    }
    if (levelText != nullptr) levelText->SetText("LV." + std::to_string(level));
    if (total != nullptr) total->SetText("/" + std::to_string(capacity));
}

void ChangeGunView::ChangeImage(bool select) {
    if (select) {
        ChangeImage(gunBackground, 0, 1);
    } else {
        ChangeImage(gunBackground, 1, 0);
    }
}

void ChangeGunView::ChangeImage(const std::vector<std::string>& name, engine::Image* image, engine::Image* icon) {
    // Each entry is tested by itself, so a list with one name changes the picture and keeps the
    // icon.
    if (name.size() > 0) ChangeImage(name[0], image, EJointStringType::Item);
    if (name.size() > 1) ChangeImage(name[1], icon, EJointStringType::Battle);
}

void ChangeGunView::ChangeImage(const std::string& name, engine::Image* image, EJointStringType type) {
    if (image == nullptr) return;
    auto* sprite = ResourceManager::Instance()->Load<engine::Sprite>(GameConst::JointImage(name, type));
    if (sprite == nullptr) {
        image->Owner()->SetActive(false);
        return;
    }
    // Brings back an image that an earlier failed load had hidden.
    if (!image->Owner()->ActiveSelf()) image->Owner()->SetActive(true);
    image->SetSprite(sprite);
}

void ChangeGunView::ChangeImage(const std::vector<std::string>&, int s, int d) {
    // The names come from gunBackground, not from the list passed in. That field can be set from
    // outside and may hold fewer than two entries, so an index out of range gives an empty name
    // instead of reading past the end.
    const auto name = [this](int i) { return i >= 0 && i < static_cast<int>(gunBackground.size()) ? gunBackground[i] : ""; };
    ChangeImage(name(s), goSelect.Get(), EJointStringType::Main);
    ChangeImage(name(d), goDefault.Get(), EJointStringType::Main);
}

void ChangeGunView::SetProgress(const std::shared_ptr<GunComponent>& gun, engine::Image* bar) {
    if (!gun || bar == nullptr || !gun->gunInfo) return;
    SetProgress(gun->currentBullet, gun->gunInfo->magazineCapacity, bar);
}

void ChangeGunView::SetProgress(int current, int max, engine::Image* bar) {
    if (bar == nullptr || max == 0) return;
    // Both counts are cast before the division, since whole numbers would give 0 for a partly
    // filled magazine: 3 of 12 gives 0.25.
    bar->SetFillAmount(static_cast<float>(current) / static_cast<float>(max));
}

}  // namespace ZanGame

#pragma once
// ChangeGunView: the shoot moment's native two-gun switch panel (fast combat), on the HUD
// child "shootMoment". Slot "select" shows the gun in use when the panel opens, slot
// "default" the other one, each with picture, icon, quality frame, level, bullets left
// and magazine size; a tap on either slot switches to the other slot's gun, and an empty
// gun switches automatically. Each slot keeps the shoot-moment index of its gun, so a
// tap selects the gun shown.
//
// Slot parts below "changeGun/selectImage" and "changeGun/defaultImage": "Image",
// "Icon", "Quality", "progress/bar", "Level", "ProBg/Left", "ProBg/Total".
// Main thread only.

#include <memory>
#include <string>
#include <vector>

#include "config/ConfigEnums.h"
#include "engine/core/Handle.h"
#include "engine/core/Reflection.h"
#include "engine/core/ScriptComponent.h"
#include "engine/ui/Image.h"
#include "engine/ui/Text.h"

namespace ZanGame {

class GunComponent;
enum class EJointStringType : std::int32_t;

class ChangeGunView : public engine::ScriptComponent {
public:
    engine::Handle<engine::Image> goSelect;
    engine::Handle<engine::Image> selectImage;
    engine::Handle<engine::Image> selectIconImage;
    engine::Handle<engine::Image> selectQualityImage;
    engine::Handle<engine::Image> selectProgressImage;
    engine::Handle<engine::Text> selectLevel;
    engine::Handle<engine::Text> selectLeftCharger;
    engine::Handle<engine::Text> selectTotalCharger;
    engine::Handle<engine::Image> goDefault;
    engine::Handle<engine::Image> defaultImage;
    engine::Handle<engine::Image> defaultIconImage;
    engine::Handle<engine::Image> defaultQualityImage;
    engine::Handle<engine::Image> defaultProgressImage;
    engine::Handle<engine::Text> defaultLevel;
    engine::Handle<engine::Text> defaultLeftCharger;
    engine::Handle<engine::Text> defaultTotalCharger;

    // The "select" slot's gun is the active one.
    bool currentSelect = true;
    // Slot backgrounds in the Main image folder: [0] the active slot, [1] the other.
    std::vector<std::string> gunBackground{"ui_btn_common_yellow_04", "ui_btn_common_black_01"};

    // Fills both slots and makes "select" active.
    void Selected(const std::shared_ptr<GunComponent>& selectGunInfo, const std::shared_ptr<GunComponent>& defaultGunInfo);
    // Switches to the "select" gun when it has bullets, else to the "default" gun when
    // that has bullets; otherwise nothing.
    void AutoChangeGun();
    // Forgets both guns.
    void ClearData();
    // A slot's bullet texts, when the count changed (the left text pops).
    void SetProgressText(const std::shared_ptr<GunComponent>& gun, engine::Text* left, engine::Text* total);
    // Quality frame, "LV.{0}" and "/{0}".
    void ChangeGunInfo(EItemQuality quality, int level, int capacity, engine::Image* quality_, engine::Text* level_,
                       engine::Text* total);
    // Slot backgrounds for the active slot.
    void ChangeImage(bool currentSelect);
    // Gun picture from name[0] (Item folder) and icon from name[1] (Battle folder).
    void ChangeImage(const std::vector<std::string>& name, engine::Image* image, engine::Image* icon);
    // One sprite by name into the image; the image is hidden when there is none.
    void ChangeImage(const std::string& name, engine::Image* image, EJointStringType type);
    // "select" background = gunBackground[s], "default" background = gunBackground[d].
    void ChangeImage(const std::vector<std::string>& name, int s, int d);
    // Fill = bullets left / magazine size.
    void SetProgress(const std::shared_ptr<GunComponent>& gun, engine::Image* bar);
    // Fill = current / max (no change for a max of 0).
    void SetProgress(int current, int max, engine::Image* bar);

    // The slots' shoot-moment gun indices (-1: the slot has no gun).
    int selectIndex() const { return selectIndex_; }
    int defaultIndex() const { return defaultIndex_; }
    const std::shared_ptr<GunComponent>& selectGun() const { return selectGunInfo_; }
    const std::shared_ptr<GunComponent>& defaultGun() const { return defaultGunInfo_; }

    void Awake() override;
    void Update() override;

private:
    // Looks up one slot's parts and binds its button.
    void GetComponent(const std::string& slot, engine::Handle<engine::Image>& background,
                      engine::Handle<engine::Image>& image, engine::Handle<engine::Image>& icon,
                      engine::Handle<engine::Image>& quality, engine::Handle<engine::Image>& progress,
                      engine::Handle<engine::Text>& level, engine::Handle<engine::Text>& left,
                      engine::Handle<engine::Text>& total);
    void FillSlot(const std::shared_ptr<GunComponent>& gun, engine::Image* image, engine::Image* icon,
                  engine::Image* quality, engine::Text* level, engine::Text* total);
    // The slot buttons' click: toggles the active gun.
    void OnSelected();

    std::shared_ptr<GunComponent> selectGunInfo_;
    std::shared_ptr<GunComponent> defaultGunInfo_;
    int selectIndex_ = -1;
    int defaultIndex_ = -1;
};

ZAN_COMPONENT(ChangeGunView, engine::ScriptComponent, currentSelect, gunBackground)

}  // namespace ZanGame

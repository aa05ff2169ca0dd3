// The fast-combat panels: the gun switch panel's slots, its taps, automatic switch and
// bullet texts; the counters panel as the settlement's player-info route.

#include <cctype>

#include "HudTestSupport.h"
#include "assets/GameLoaderUtility.h"
#include "config/DataManager.h"
#include "config/RecordsGun.h"
#include "config/RecordsMeta.h"
#include "engine/tween/Tween.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "entity/interfaces/ISettlementUtility.h"
#include "presentation/hud/ChangeGunView.h"
#include "presentation/hud/PlayerInfoView.h"

namespace {

using namespace hudtest;

// Every test here runs in fast mode through Open, with two guns held by the role fake. The item
// rows are shared by all the tests, while guns, bullets and taps are set in each one.
class GunPanelTest : public HudTest {
protected:
    // The base SetUp resets the shared state and comes first; the rows go into DataManager after
    // that reset.
    void SetUp() override {
        HudTest::SetUp();
        // Item ids and gun ids overlap but differ: item 1 is for gun 2 and item 2 for gun 3.
        // Taking gun 2 for an item id would find the orange item at level 7 instead of the blue
        // one at level 4, so the first test tells the two lookups apart.
        AddItem(1, 2, EItemQuality::Blue, 4);
        AddItem(2, 3, EItemQuality::Orange, 7);
    }
    // Stores two rows under the same id: the item carries the quality, and the upgrade row links
    // that item to the gun and carries the level.
    static void AddItem(int id, int gunId, EItemQuality quality, int level) {
        auto item = std::make_shared<ItemInfo>();
        item->id = id;
        item->quality = quality;
        DataManager::Instance()->RetrieveDataDict<ItemInfo>().Put(id, item);
        auto upgrade = std::make_shared<ItemUpgradeInfo>();
        upgrade->id = id;
        upgrade->itemId = id;
        upgrade->gunId = gunId;
        upgrade->Level = level;
        DataManager::Instance()->RetrieveDataDict<ItemUpgradeInfo>().Put(id, upgrade);
    }
    // Builds a gun on an entity of the run's world, so a run must have been started. The picture
    // stem gives two names: "gun_201" becomes "gun_201_icon" for the item image and "gun_201_pic"
    // for the battle image.
    std::shared_ptr<GunComponent> Gun(int id, int capacity, int bullets, const std::string& picture) {
        auto entity = GameplayService::Instance()->world->CreateEntity();
        auto gun = entity->AddEntityComponent<GunComponent>();
        entity->Init();
        gun->gunInfo = std::make_shared<GunInfo>();
        gun->gunInfo->id = id;
        gun->gunInfo->magazineCapacity = capacity;
        gun->gunInfo->defaultInfo = std::make_shared<DefaultGunInfo>();
        gun->gunInfo->defaultInfo->changGunImage = {picture + "_icon", picture + "_pic"};
        gun->currentBullet = bullets;
        return gun;
    }
    // The order in roles->guns fixes the indices the tests expect in the journal: rifle is 0 and
    // shotgun is 1, whichever slot shows them.
    void Open() {
        StartRun(true);
        panel = hud->changeGunView.Get();
        rifle = Gun(2, 30, 30, "gun_201");
        shotgun = Gun(3, 8, 8, "gun_202");
        roles->guns = {rifle, shotgun};
    }
    // Gives the sprite's path in lower case, so the comparisons ignore case, and an empty string
    // when the image or its sprite is missing. The cast to unsigned char keeps tolower defined for
    // bytes above 127.
    static std::string SpriteOf(const engine::Handle<engine::Image>& image) {
        std::string path = image && image->GetSprite() ? image->GetSprite()->Path() : "";
        for (char& c : path) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        return path;
    }
    // Presses the slot's real button, so the wiring from button to panel is tested along with the
    // switch itself.
    void Tap(const char* slot) { HudChild(std::string("shootMoment/changeGun/") + slot)->GetComponent<engine::Button>()->Press(); }

    ChangeGunView* panel = nullptr;
    std::shared_ptr<GunComponent> rifle;
    std::shared_ptr<GunComponent> shotgun;
};

TEST_F(GunPanelTest, SelectedFillsBothSlots) {
    Open();
    hud->ShowChangeGunView(rifle, shotgun);
    EXPECT_TRUE(panel->currentSelect);
    EXPECT_NE(SpriteOf(panel->goSelect).find("images/main/ui_btn_common_yellow_04.png"), std::string::npos);
    EXPECT_NE(SpriteOf(panel->goDefault).find("images/main/ui_btn_common_black_01.png"), std::string::npos);
    EXPECT_NE(SpriteOf(panel->selectImage).find("images/item/gun_201_icon.png"), std::string::npos);
    EXPECT_NE(SpriteOf(panel->selectIconImage).find("images/battle/gun_201_pic.png"), std::string::npos);
    // The frame follows the item's quality: gun 2 leads to the blue item and frame 03, gun 3 to
    // the orange item and frame 05.
    EXPECT_NE(SpriteOf(panel->selectQualityImage).find("ui_img_common_case_03"), std::string::npos);
    EXPECT_NE(SpriteOf(panel->defaultQualityImage).find("ui_img_common_case_05"), std::string::npos);
    EXPECT_EQ(panel->selectLevel->GetText(), "LV.4");
    EXPECT_EQ(panel->defaultLevel->GetText(), "LV.7");
    EXPECT_EQ(panel->selectLeftCharger->GetText(), "30");
    EXPECT_EQ(panel->selectTotalCharger->GetText(), "/30");
    EXPECT_EQ(panel->defaultLeftCharger->GetText(), "8");
    EXPECT_EQ(panel->defaultTotalCharger->GetText(), "/8");

    // A quality outside 1 to 6 leaves the frame; the texts are still written.
    const std::string frame = SpriteOf(panel->selectQualityImage);
    // These are the nearest values beyond each end of the range.
    for (int q : {0, 7}) {
        panel->ChangeGunInfo(static_cast<EItemQuality>(q), 9, 12, panel->selectQualityImage.Get(),
                             panel->selectLevel.Get(), panel->selectTotalCharger.Get());
        EXPECT_EQ(SpriteOf(panel->selectQualityImage), frame);
        EXPECT_EQ(panel->selectLevel->GetText(), "LV.9");
        EXPECT_EQ(panel->selectTotalCharger->GetText(), "/12");
    }
    // A missing picture hides its image.
    panel->ChangeImage("no_such_picture", panel->selectImage.Get(), EJointStringType::Item);
    EXPECT_FALSE(panel->selectImage->Owner()->ActiveSelf());
}

TEST_F(GunPanelTest, TheBulletTextFollowsTheGunAndPops) {
    Open();
    hud->ShowChangeGunView(rifle, shotgun);
    engine::Transform* left = panel->selectLeftCharger->GetTransform();
    Frames(12);  // the pop of the first fill is over
    EXPECT_FALSE(engine::Tweens::IsTweening(left));
    // The count is changed directly on the component with no call to the panel, so the new text
    // can only come from the panel's own frame update.
    rifle->currentBullet = 29;
    Frames(1);
    EXPECT_EQ(panel->selectLeftCharger->GetText(), "29");
    EXPECT_TRUE(engine::Tweens::IsTweening(left));
    // Five frames after the change, about 0.08 s, the text is still enlarged. Ten more bring it to
    // about 0.23 s, when the scale is back at exactly 1.
    Frames(4);
    EXPECT_GT(left->LocalScale().x, 1.0f);
    Frames(10);
    EXPECT_FLOAT_EQ(left->LocalScale().x, 1.0f);
    panel->selectLeftCharger->SetText("many");  // not a number: refreshed
    Frames(1);
    EXPECT_EQ(panel->selectLeftCharger->GetText(), "29");
}

TEST_F(GunPanelTest, EitherTapSwitchesToTheOtherSlotsOwnGun) {
    Open();
    struct Case {
        const char* name;
        std::shared_ptr<GunComponent> select, other;
        std::vector<std::string> taps;  // "selectImage" / "defaultImage"
        std::vector<std::string> selected;
    };
    // The expected index belongs to the gun, not to the slot. With the shotgun in the select slot
    // the first tap goes to the rifle, so it records 0, and the second returns to 1. Without a
    // second gun the taps record nothing.
    const std::vector<Case> cases = {
        {"current 0", rifle, shotgun, {"selectImage", "defaultImage", "defaultImage"},
         {"RoleUtility.Select(1)", "RoleUtility.Select(0)", "RoleUtility.Select(1)"}},
        {"current 1", shotgun, rifle, {"defaultImage", "selectImage"}, {"RoleUtility.Select(0)", "RoleUtility.Select(1)"}},
        {"one gun", rifle, nullptr, {"selectImage", "defaultImage"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        hud->ShowChangeGunView(c.select, c.other);
        // Drops whatever showing the panel recorded, so that only the taps are compared.
        journal.Take();
        bool expected = true;
        for (const auto& tap : c.taps) {
            Tap(tap.c_str());
            // Either image toggles the selection, so the expected side flips on each tap, but only
            // while there is another gun to go to.
            if (c.other) expected = !expected;
            EXPECT_EQ(panel->currentSelect, expected);
        }
        EXPECT_EQ(journal.Take(), c.selected);
        hud->HideChangeGunView();
    }
}

TEST_F(GunPanelTest, TheAutomaticSwitchPicksAGunWithBullets) {
    Open();
    struct Case {
        const char* name;
        int selectBullets, otherBullets;
        bool startOnSelect;
        std::vector<std::string> selected;
        bool endsOnSelect;
    };
    // A switch needs an empty current gun and bullets in the other one. With 0 and 12 the panel
    // moves to index 1; with 0 and 0 it stays; starting on the empty shotgun with 5 in the rifle
    // it returns to index 0.
    for (const Case& c : {Case{"select empty", 0, 12, true, {"RoleUtility.Select(1)"}, false},
                         Case{"both empty", 0, 0, true, {}, true},
                         Case{"back to select", 5, 0, false, {"RoleUtility.Select(0)"}, true}}) {
        SCOPED_TRACE(c.name);
        rifle->currentBullet = c.selectBullets;
        shotgun->currentBullet = c.otherBullets;
        hud->ShowChangeGunView(rifle, shotgun);
        // Showing the panel starts on the select slot, so one tap is needed to begin on the other.
        if (!c.startOnSelect) Tap("selectImage");
        journal.Take();
        hud->AutoChangeGun();
        EXPECT_EQ(journal.Take(), c.selected);
        EXPECT_EQ(panel->currentSelect, c.endsOnSelect);
    }
    // A gun whose entity is gone does not count as holding bullets.
    rifle->currentBullet = 5;
    // The shotgun still has 0 bullets from the last case, so these are the numbers that switched
    // back to the rifle there. Only the Destroyed status differs, and it must stop the switch.
    hud->ShowChangeGunView(rifle, shotgun);
    Tap("selectImage");
    rifle->ChangeStatusType(EEntityStatusType::Destroyed);
    journal.Take();
    hud->AutoChangeGun();
    EXPECT_TRUE(journal.Take().empty());
}

TEST_F(GunPanelTest, TheCountersPanelIsTheSettlementsRouteOnlyInFastCombat) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        StartRun(fast);
        auto* info = HudChild("PlayerInfo")->GetComponent<PlayerInfoView>();
        EXPECT_EQ(PlayerInfoView::Instance.Get(), info);
        EXPECT_EQ(info->currencyText->GetText(), "0");
        const auto& settlement = Gather()->SettlementUtility();
        // Only in fast combat do these calls reach the panel; in the normal mode both texts stay
        // at "0".
        settlement->UpdateCurrency(25);
        settlement->UpdateBullet(7);
        EXPECT_EQ(info->currencyText->GetText(), fast ? "25" : "0");
        EXPECT_EQ(info->bulletText->GetText(), fast ? "7" : "0");
        // A direct call writes the text in both modes, so the zeros above come from the route and
        // not from a panel that cannot update.
        info->UpdateCurrency(1234);
        EXPECT_EQ(info->currencyText->GetText(), "1234");
        // Ends this run so that the next pass starts a new one in the other mode.
        GameplayService::Instance()->End();
    }
}

}  // namespace

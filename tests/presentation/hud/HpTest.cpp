// HP bars and damage numbers: an enemy bar from creation through hits, its countdown
// in world time, the boss hand-off and the removal; the rider bar; damage numbers, their
// styles, start points, motion and return to the pool.

#include "HudTestSupport.h"
#include "engine/render/Camera.h"
#include "engine/ui/Image.h"
#include "entity/EntityLink.h"
#include "entity/components/CharacterUIComponent.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IHpUtility.h"

namespace {

using namespace hudtest;
using engine::Vector2;
using engine::Vector3;

// Joins the HP utility, which tests drive, with the HpView it draws on. Tests change HP through
// Hit or the attribute utility, advance frames, then read the bars and numbers from the view.
class HpTest : public HudTest {
protected:
    // May be called more than once in a test, after ending the previous run; view and hp are
    // fetched again each time because they belong to the new run.
    void StartHpRun(bool fast = false, bool blood = true) {
        StartRun(fast, blood);
        engine::SceneObject* eye = engine::SceneObject::Create("RunCamera");
        // The camera fake answers null until this is set. Projected uses the same camera, so
        // expected and actual positions share one projection.
        camera->camera = eye->AddComponent<engine::Camera>();
        view = HpView::Instance.Get();
        ASSERT_NE(view, nullptr);
        hp = Gather()->HpUtility();
        ASSERT_TRUE(hp);
    }

    struct Monster {
        std::shared_ptr<StatusComponent> status;
        std::shared_ptr<CharacterUIComponent> ui;
        engine::SceneObject* head = nullptr;
        std::uint64_t id = 0;
    };
    // Creates a fighter with a model whose "hp" child is the point the bar follows. With withBar
    // false the entity gets no CharacterUIComponent and no bar is requested.
    Monster MakeMonster(float hpValue, float maxHp, bool withBar = true) {
        Monster m;
        m.status = MakeFighter(hpValue, maxHp);
        auto entity = m.status->entity();
        engine::SceneObject* model = engine::SceneObject::Create("Monster");
        entity->LinkSceneObject(model);
        m.head = engine::SceneObject::Create("hp", model);
        m.head->GetTransform()->SetPosition({1, 2, 10});
        if (withBar) {
            m.ui = entity->AddEntityComponent<CharacterUIComponent>();
            m.ui->targetTransform = m.head->GetTransform();
            hp->ShowEnemyHp(m.ui, nullptr);
        }
        m.id = entity->networkId();
        return m;
    }
    // Takes the HP that is left, not the damage: Hit(m, 12) on a monster with 120 leaves 12. The
    // attribute is written first because UpdateEnemyHp is given only the attribute to read from.
    void Hit(const Monster& m, float hpLeft) {
        Gather()->AttributeUtility()->SetHp(m.status->attribute, hpLeft);
        hp->UpdateEnemyHp(m.status->attribute);
    }
    // Finds the bar by the entity's network id and gives null when the view holds none, so callers
    // that expect a bar may use the result directly.
    engine::RectTransform* Bar(const Monster& m) const {
        auto it = view->enemyHp.find(m.id);
        return it == view->enemyHp.end() ? nullptr : it->second.con.Get();
    }
    // Moves the origin from the screen's corner to its centre, where anchored positions are
    // measured: pixel (540, 960) becomes (0, 0).
    Vector2 Projected(const Vector3& world) const {
        const Vector3 s = camera->camera->WorldToScreenPoint(world);
        return {s.x - kWidth / 2.0f, s.y - kHeight / 2.0f};
    }
    // Seconds of frames at 1/64 s.
    void Seconds(double s) { Frames(static_cast<int>(s * 64.0 + 0.5)); }
    // A returned object is both inactive and parented to the pool's root; a hidden bar that is
    // still in use fails the second part.
    bool InPool(engine::SceneObject* o) const {
        return o != nullptr && !o->ActiveSelf() && o->Parent() != nullptr &&
               o->Parent()->Name() == SceneObjectPoolService::ROOT_NAME;
    }

    HpView* view = nullptr;
    std::shared_ptr<IHpUtility> hp;
};

TEST_F(HpTest, AnEnemyBarAppearsOnAHitFollowsItsTargetAndHidesTwoSecondsAfterTheLastHit) {
    StartHpRun();
    Monster m = MakeMonster(120, 120);
    engine::RectTransform* bar = Bar(m);
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->Owner()->Parent(), view->Owner());
    Frames(1);
    EXPECT_FALSE(bar->Owner()->ActiveSelf());  // hidden until hit

    Hit(m, 12);
    EXPECT_TRUE(m.ui->isShow);
    // A hit sets the full two seconds; the fill is 12 / 120 = 0.1.
    EXPECT_FLOAT_EQ(m.ui->showDuration, 2.0f);
    EXPECT_FLOAT_EQ(bar->Owner()->GetChild(0)->GetTransform()->LocalScale().x, 0.1f);
    EXPECT_EQ(bar->Owner()->GetChild(1)->GetComponent<engine::Text>()->GetText(), "12/120");
    Frames(1);
    EXPECT_TRUE(bar->Owner()->ActiveSelf());
    EXPECT_EQ(bar->AnchoredPosition(), Projected({1, 2, 10}));
    m.head->GetTransform()->SetPosition({-3, 1, 12});
    Frames(1);
    EXPECT_EQ(bar->AnchoredPosition(), Projected({-3, 1, 12}));

    Seconds(1.5);
    // This second hit comes with about half a second left and must restart the countdown. At 1.9 s
    // after it the bar is still there, and at about 2.1 s it is gone; without the restart it would
    // have vanished long before the first check.
    Hit(m, 10);
    Seconds(1.9);
    EXPECT_TRUE(bar->Owner()->ActiveSelf());
    Seconds(0.2);
    EXPECT_FALSE(m.ui->isShow);
    EXPECT_FALSE(bar->Owner()->ActiveSelf());
}

TEST_F(HpTest, TheCountdownStandsStillOutsideInGame) {
    StartHpRun();
    Monster m = MakeMonster(120, 120);
    Hit(m, 60);
    // Takes the game out of InGame. The three seconds that follow exceed the whole countdown, yet
    // the duration must stay at 2.
    Game()->GameOverLose();
    Seconds(3);
    EXPECT_TRUE(m.ui->isShow);
    EXPECT_FLOAT_EQ(m.ui->showDuration, 2.0f);
}

TEST_F(HpTest, TheTextFollowsTheBloodSwitch) {
    for (bool blood : {true, false}) {
        SCOPED_TRACE(blood ? "shown" : "hidden");
        StartHpRun(false, blood);
        Monster m = MakeMonster(120, 120);
        engine::Text* text = Bar(m)->Owner()->GetChild(1)->GetComponent<engine::Text>();
        // A marker text: if the blood switch is off, it must survive the hit unchanged.
        text->SetText("keep");
        Hit(m, 35);
        EXPECT_EQ(text->GetText(), blood ? "35/120" : "keep");
        GameplayService::Instance()->End();
    }
}

TEST_F(HpTest, AKillingHitHidesAtOnceAndTheKillGivesTheBarBack) {
    StartHpRun();
    Monster m = MakeMonster(120, 120);
    Hit(m, 50);
    Frames(1);
    // Keeps the node itself, since Bar gives null once the entry has been removed from the map.
    engine::SceneObject* bar = Bar(m)->Owner();
    ASSERT_TRUE(bar->ActiveSelf());
    // At zero HP isShow drops within the call, without waiting for the countdown, and the node
    // follows on the next frame.
    Hit(m, 0);
    EXPECT_FALSE(m.ui->isShow);
    Frames(1);
    EXPECT_FALSE(bar->ActiveSelf());
    hp->RemoveEnemyHp(m.id);
    EXPECT_EQ(view->enemyHp.count(m.id), 0u);
    EXPECT_TRUE(InPool(bar));
    hp->RemoveEnemyHp(m.id);  // a second removal, and one for an id without a bar, do nothing
    hp->RemoveEnemyHp(999999);
    hp->UpdateEnemyHp(nullptr);
}

TEST_F(HpTest, ABossHitGoesToTheProxyAndLeavesTheBarAsItWas) {
    StartHpRun();
    Monster m = MakeMonster(120, 120);
    Hit(m, 60);
    // Installed after the first hit, so that hit still draws 60/120 on the bar. The second goes to
    // the proxy as 30 / 120 = 0.25 and leaves the bar at 0.5. The id is captured by value, and
    // ResetHud clears the check after the test.
    HpUtility::SetBossCheck([id = m.id](const Entity& e) { return e.networkId() == id; });
    engine::RectTransform* bar = Bar(m);
    Hit(m, 30);
    ASSERT_EQ(proxy->boss.size(), 1u);
    EXPECT_FLOAT_EQ(proxy->boss[0], 0.25f);
    EXPECT_FLOAT_EQ(bar->Owner()->GetChild(0)->GetTransform()->LocalScale().x, 0.5f);
    EXPECT_EQ(bar->Owner()->GetChild(1)->GetComponent<engine::Text>()->GetText(), "60/120");
    EXPECT_TRUE(m.ui->isShow);
    EXPECT_FLOAT_EQ(m.ui->showDuration, 2.0f);
}

TEST_F(HpTest, EntitiesWithoutABarAreSkippedAndTheWorldsEndGivesEveryBarBack) {
    StartHpRun();
    Monster plain = MakeMonster(50, 50, false);
    Hit(plain, 20);  // no CharacterUIComponent: nothing to show, nothing breaks
    EXPECT_TRUE(view->enemyHp.empty());
    Monster a = MakeMonster(120, 120);
    Monster b = MakeMonster(80, 80);
    engine::Handle<engine::SceneObject> barA = Bar(a)->Owner();
    engine::Handle<engine::SceneObject> barB = Bar(b)->Owner();
    // A second request for the same monster must not add an entry, so two monsters still give two
    // bars.
    hp->ShowEnemyHp(a.ui, nullptr);  // one bar per monster
    EXPECT_EQ(view->enemyHp.size(), 2u);
    Hit(a, 60);
    Frames(1);
    // The world's teardown uninitialises the utility: every bar goes back to the pool.
    std::dynamic_pointer_cast<IUtility>(hp)->UnInit();
    EXPECT_TRUE(view->enemyHp.empty());
    EXPECT_TRUE(InPool(barA.Get()));
    EXPECT_TRUE(InPool(barB.Get()));
}

TEST_F(HpTest, TheRiderBarShowsFractionAndTextAndRaisesItsEvent) {
    for (bool fast : {false, true}) {
        SCOPED_TRACE(fast ? "fast" : "normal");
        StartHpRun(fast);
        std::vector<std::string> heard;
        // The listener writes to a list local to this pass, which outlives the End call at the
        // bottom of the loop.
        view->onHpUpdate.Add([&heard](std::string text) { heard.push_back(text); });
        Gather()->AttributeUtility()->SetHp(bike->attribute, 80);
        hp->UpdateCharacterHp(bike->attribute);
        EXPECT_FLOAT_EQ(view->characterHp->GetTransform()->LocalScale().x, 0.8f);
        EXPECT_EQ(view->hpText->GetText(), "80/100");
        EXPECT_EQ(heard, (std::vector<std::string>{"80/100"}));
        // The rider's own bar node is visible only in fast combat, although its scale, text and
        // event are updated in both modes.
        EXPECT_EQ(HudChild("HpCon/CharacterHp")->ActiveSelf(), fast);
        GameplayService::Instance()->End();
    }
}

TEST_F(HpTest, DamageNumbersTakeTheirStyleFlyUpAndGoBackToThePool) {
    StartHpRun();
    struct Case {
        const char* name;
        EDamageNumberType type;
        bool isSelf;
        engine::Color color;
        float scale;
        bool image;
    };
    // The rider's numbers keep this colour whatever type is passed, so the Critical rider case
    // stays at scale 1 and does not turn yellow.
    const engine::Color templateRed(1, 0.2f, 0.2f, 1);
    // Numbers go back to the pool between cases, so a later case can receive a used one. The rider
    // cases come after the coloured and scaled ones and fail if colour, scale or the head shot
    // image is carried over.
    for (const Case c : {Case{"normal", EDamageNumberType::Normal, false, engine::Color(1, 1, 1, 1), 1.0f, false},
                         Case{"critical", EDamageNumberType::Critical, false, engine::Color(1, 1, 0, 1), 1.1f, false},
                         Case{"head shot", EDamageNumberType::HeadShot, false, engine::Color(1, 0.5f, 0, 1), 1.1f, true},
                         Case{"rider", EDamageNumberType::Critical, true, templateRed, 1.0f, false},
                         Case{"rider again", EDamageNumberType::Normal, true, templateRed, 1.0f, false}}) {
        SCOPED_TRACE(c.name);
        // The new number is appended as the last child, so the old count is also its index.
        const size_t before = view->Owner()->ChildCount();
        hp->ShowHpNumber({1, 2, 10}, c.type, 42, c.isSelf);
        ASSERT_EQ(view->Owner()->ChildCount(), before + 1);
        engine::SceneObject* number = view->Owner()->GetChild(before);
        auto* text = number->Find("Text")->GetComponent<engine::Text>();
        EXPECT_EQ(text->GetText(), "42");
        EXPECT_EQ(text->GetColor(), c.color);
        EXPECT_FLOAT_EQ(number->GetTransform()->LocalScale().x, c.scale);
        const Vector2 start = Projected({1, 2, 10}) + Vector2(0, 10);
        EXPECT_EQ(engine::RectTransform::GetOrAdd(number)->AnchoredPosition(), start);
        engine::SceneObject* image = number->Find("Image");
        EXPECT_EQ(image != nullptr && image->ActiveSelf(), c.image);
        if (c.image) {
            auto* mark = image->GetComponent<engine::Image>();
            // The mark sits to the left of the text at half of both widths together: with a text
            // 40 wide and a mark 20 wide, x is -30.
            EXPECT_FLOAT_EQ(mark->Alpha(), 1.0f);
            EXPECT_FLOAT_EQ(mark->GetRectTransform()->AnchoredPosition().x,
                            -(text->PreferredWidth() + mark->GetRectTransform()->Width()) / 2.0f);
        }
        // About 0.84 s in, just short of the 0.9 s total, the number has arrived but is still
        // active. The next six frames carry it past the end.
        Seconds(0.85);
        EXPECT_TRUE(number->ActiveSelf());
        const Vector2 arrived = engine::RectTransform::GetOrAdd(number)->AnchoredPosition();
        EXPECT_GE(arrived.y, start.y);
        const float r = (arrived - start).Magnitude();
        // The distance flown lies between 130 and 199; the small margins allow for float rounding.
        EXPECT_GE(r, 129.9f);
        EXPECT_LT(r, 199.1f);
        Seconds(0.1);
        EXPECT_TRUE(InPool(number));  // 0.3 s delay + 0.6 s fade
        EXPECT_FLOAT_EQ(text->Alpha(), 0.0f);
    }
}

TEST_F(HpTest, AnEnemyNumberStartsAtTheReticleWhileItIsShownInGame) {
    StartHpRun();
    auto rifle = std::make_shared<DefaultGunInfo>();
    rifle->shootCollimationPrefab = "collimation_rifle";
    rifle->shootCollimationAnimation = "collimation_shoot";
    hud->ShowCollimation(rifle);
    struct Case {
        bool isSelf;
        Vector2 start;
    };
    // The reticle fake answers pixel (640, 360). Less half the screen and with the 10 units
    // upward, an enemy number starts at (100, -590). The rider's number ignores the reticle and
    // starts from its world point.
    for (const Case c : {Case{false, Vector2(640 - 540, 360 - 960 + 10)}, Case{true, Projected({1, 2, 10}) + Vector2(0, 10)}}) {
        const size_t before = view->Owner()->ChildCount();
        hp->ShowHpNumber({1, 2, 10}, EDamageNumberType::Normal, 7, c.isSelf);
        EXPECT_EQ(engine::RectTransform::GetOrAdd(view->Owner()->GetChild(before))->AnchoredPosition(), c.start);
    }
}

TEST_F(HpTest, TheArrivalLiesOnAHalfCircleAboveTheStart) {
    struct Case {
        float radius;
        float angle;
        Vector2 expected;
    };
    // The angle is in degrees, counted from the right: 150 at 90 degrees is straight up at (0,
    // 150), and 199 at 179 degrees is almost level on the left at y = 3.473. Arrivals never lie
    // below the start.
    for (const Case c : {Case{130, 0, {130, 0}}, Case{150, 90, {0, 150}}, Case{199, 179, {-198.97f, 3.473f}}}) {
        const Vector2 p = HpView::GetArrivePosition({0, 0}, c.radius, c.angle);
        EXPECT_NEAR(p.x, c.expected.x, 1e-2f);
        EXPECT_NEAR(p.y, c.expected.y, 1e-2f);
        EXPECT_GE(p.y, 0.0f);
    }
}

}  // namespace

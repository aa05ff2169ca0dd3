// The sorting-order receivers reached by a screen's "OnOrderChanged" broadcast, and the
// fixed order of UIDepth.

#include "presentation/widgets/SortingOrder.h"

#include "engine/fx/ParticleSystem.h"
#include "engine/fx/ParticleSystemRenderer.h"
#include "engine/fx/SpriteRenderer.h"
#include "engine/ui/UiTestSupport.h"
#include "presentation/lua/ViewContent.h"

namespace {

using engine::SceneObject;

// Checks how one order value spreads from an object to the canvases and renderers under it.
// ViewContent broadcasts a new order down its screen, and each receiver adds its own offset before
// writing the sum to its targets. UIDepth needs no broadcast: it applies its own order when its
// object wakes, so its fields must be set before that. Inactive children appear in both tests
// because not all targets treat them alike.
class SortingOrderTest : public uitest::UiTest {};

TEST_F(SortingOrderTest, ABroadcastOrderReachesEachReceiversTargetsWithItsOffset) {
    SceneObject* screen = SceneObject::Create("Screen");
    auto* content = screen->AddComponent<ZanGame::ViewContent>();

    SceneObject* panel = SceneObject::Create("Panel", screen);
    auto* canvas = panel->AddComponent<engine::Canvas>();
    panel->AddComponent<ZanGame::CanvasOrder>()->orderOffset = 2;
    SceneObject* bare = SceneObject::Create("Bare", screen);
    bare->AddComponent<ZanGame::CanvasOrder>();  // no canvas: nothing to set

    SceneObject* sprites = SceneObject::Create("Sprites", screen);
    sprites->AddComponent<ZanGame::SpriteRendererOrder>()->orderOffset = 1;
    auto* shown = SceneObject::Create("Shown", sprites)->AddComponent<engine::SpriteRenderer>();
    SceneObject* hiddenSprites = SceneObject::Create("Hidden", sprites);
    auto* hiddenSprite = hiddenSprites->AddComponent<engine::SpriteRenderer>();
    hiddenSprites->SetActive(false);

    SceneObject* fx = SceneObject::Create("Fx", screen);
    fx->AddComponent<ZanGame::ParticleSystemOrder>()->orderOffset = 5;
    SceneObject* hiddenFx = SceneObject::Create("HiddenFx", fx);
    auto* particles = hiddenFx->AddComponent<engine::ParticleSystem>();
    hiddenFx->SetActive(false);
    auto* fxRenderer = hiddenFx->GetComponent<engine::ParticleSystemRenderer>();
    // Adding a particle system may already have brought a renderer along; one is added only when
    // there is none, so the object doesn't end up with two.
    if (fxRenderer == nullptr) fxRenderer = hiddenFx->AddComponent<engine::ParticleSystemRenderer>();
    (void)particles;

    content->ChangeOrder(10);
    // Each target gets the broadcast order plus its receiver's offset: 10 + 2 here, 10 + 1 for the
    // sprite and 10 + 5 for the particles.
    EXPECT_EQ(canvas->SortingOrder(), 12);
    EXPECT_EQ(shown->SortingOrder(), 11);
    EXPECT_EQ(hiddenSprite->SortingOrder(), 0) << "a sprite under an inactive child keeps its order";
    EXPECT_EQ(fxRenderer->SortingOrder(), 15) << "particles under an inactive child follow the order";

    // The receivers answer a script's call the same way.
    panel->GetComponent<ZanGame::CanvasOrder>()->OnOrderChanged(20);
    // The offset is added to the order passed in, not to the current one: 20 + 2 = 22, whatever
    // was set before.
    EXPECT_EQ(canvas->SortingOrder(), 22);
    // A screen without receivers: nothing happens.
    SceneObject::Create("Empty")->AddComponent<ZanGame::ViewContent>()->ChangeOrder(3);
}

TEST_F(SortingOrderTest, UIDepthSetsACanvasOrEveryRenderer) {
    SceneObject* ui = SceneObject::Create("Ui");
    ui->SetActive(false);
    auto* depth = ui->AddComponent<UIDepth>();
    depth->order = 7;
    ui->SetActive(true);  // created with its template values, then woken
    auto* canvas = ui->GetComponent<engine::Canvas>();
    ASSERT_NE(canvas, nullptr) << "a canvas is added when missing";
    // A nested canvas uses its own sorting order only while it overrides the inherited one.
    EXPECT_TRUE(canvas->OverrideSorting());
    EXPECT_EQ(canvas->SortingOrder(), 7);

    SceneObject* world = SceneObject::Create("World");
    auto* sprite = SceneObject::Create("Sprite", world)->AddComponent<engine::SpriteRenderer>();
    SceneObject* off = SceneObject::Create("Off", world);
    auto* offSprite = off->AddComponent<engine::SpriteRenderer>();
    off->SetActive(false);
    // Put to sleep so that isUI and order are in place before UIDepth wakes.
    world->SetActive(false);
    auto* worldDepth = world->AddComponent<UIDepth>();
    worldDepth->isUI = false;
    worldDepth->order = 4;
    world->SetActive(true);
    EXPECT_EQ(sprite->SortingOrder(), 4);
    // This child was switched off itself, so waking its parent leaves it inactive and its sprite
    // is passed over.
    EXPECT_EQ(offSprite->SortingOrder(), 0);
    EXPECT_EQ(world->GetComponent<engine::Canvas>(), nullptr);
}

}  // namespace

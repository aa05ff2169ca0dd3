#pragma once
// A world with the attribute area's parts, recording fakes of the run counters and the
// monster kinds, and helpers that make fighters with attribute tables.

#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "entity/EntityTestSupport.h"
#include "engine/core/Random.h"
#include "entity/EntityWorld.h"
#include "entity/StatusComponent.h"
#include "entity/attribute/AttributeComponent.h"
#include "entity/attribute/AttributeSetup.h"
#include "entity/interfaces/IAttributeUtility.h"
#include "entity/interfaces/IDamageCalculatorUtility.h"
#include "entity/interfaces/IMonsterUtility.h"
#include "entity/interfaces/ISettlementUtility.h"

namespace attributetest {

using ZanGame::AttributeComponent;
using ZanGame::EAttributeType;
using ZanGame::EAttributeValueType;
using Attr = std::shared_ptr<AttributeComponent>;

// Records the currency and ammunition reports; the other counters are not used here.
class FakeSettlement final : public entitytest::FakeUtility<ZanGame::ISettlementUtility> {
public:
    using FakeUtility::FakeUtility;
    std::int32_t currency() const override { return 0; }
    void Setcurrency(std::int32_t) override {}
    std::int32_t monsterDeadCount() const override { return 0; }
    void SetmonsterDeadCount(std::int32_t) override {}
    void UpdateCurrency(std::int32_t value) override { currencies.push_back(value); }
    void UpdateBullet(std::int32_t value) override { bullets.push_back(value); }
    void AddMonsterDead(std::int32_t) override {}
    void UpdateMonsterCount(std::int32_t) override {}
    void UpdateMonsterHeadShot(std::int32_t) override {}
    void UpdateCharacterHp(float, float) override {}
    void UpdateCharacterCurrentSpeed(float) override {}
    void UpdateCurrentGun(std::shared_ptr<ZanGame::GunInfo>) override {}
    void EnterShootMoment(bool) override {}
    void UpdateDurabilityCollide(ZanGame::EEquipmentType, std::int32_t) override {}
    void UpdateArmorDefenseHp(float, float) override {}
    void ClearMonsterData() override {}

    std::vector<std::int32_t> currencies;
    std::vector<std::int32_t> bullets;
};

// Scales each attribute by a factor the test sets (1 when none); records the types asked.
class FakeMonsters final : public entitytest::FakeUtility<ZanGame::IMonsterUtility> {
public:
    using FakeUtility::FakeUtility;
    float CalculateMonsterAttribute(const std::shared_ptr<ZanGame::MonsterInfo>&, EAttributeType type,
                                    float value) override {
        asked.push_back(type);
        auto it = factors.find(type);
        return it == factors.end() ? value : it->second * value;
    }
    std::map<EAttributeType, float> factors;
    std::vector<EAttributeType> asked;
};

class AttributeWorldTest : public entitytest::EntityTest {
protected:
    void SetUp() override {
        EntityTest::SetUp();
        ZanGame::RegisterAttributeParts();
        entitytest::PlaceFake<ZanGame::UtilitySlot::SettlementUtility, FakeSettlement>(&journal, &settlement);
        entitytest::PlaceFake<ZanGame::UtilitySlot::StatusUtility, entitytest::FakeStatus>(&journal);
        engine::Random::ClearScript();
    }
    void TearDown() override {
        if (world) world->Shutdown();
        world.reset();
        engine::Random::ClearScript();
        EntityTest::TearDown();
    }
    // Builds the world (call after placing further fakes).
    void MakeWorld() {
        world = std::make_shared<ZanGame::EntityWorld>();
        world->Init();
        attributes = world->utilitiesGather()->AttributeUtility();
        journal.Take();
    }
    // A new entity with an attribute table.
    Attr MakeAttribute() {
        auto entity = world->CreateEntity();
        return entity->AddEntityComponent<AttributeComponent>();
    }
    // A new fighter: an entity with a status pointing at its attribute table.
    std::shared_ptr<ZanGame::StatusComponent> MakeFighter() {
        auto entity = world->CreateEntity();
        auto status = entity->AddEntityComponent<ZanGame::StatusComponent>();
        status->attribute = entity->AddEntityComponent<AttributeComponent>();
        return status;
    }
    static float Cell(const Attr& a, EAttributeType row, EAttributeValueType column) {
        return (*a->attributes)[static_cast<std::size_t>(row)][static_cast<std::size_t>(column)];
    }
    // Every cell is 0 except the listed (row, column) ones.
    static bool OnlyCellsSet(const Attr& a, const std::vector<std::pair<int, int>>& allowed = {}) {
        for (int r = 0; r < ZanGame::kAttributeRowCount; ++r) {
            for (int c = 0; c < ZanGame::kAttributeColumnCount; ++c) {
                bool ok = false;
                for (const auto& cell : allowed) ok = ok || (cell.first == r && cell.second == c);
                if (!ok && (*a->attributes)[static_cast<std::size_t>(r)][static_cast<std::size_t>(c)] != 0.0f) {
                    return false;
                }
            }
        }
        return true;
    }

    entitytest::Journal journal;
    std::shared_ptr<ZanGame::EntityWorld> world;
    std::shared_ptr<ZanGame::IAttributeUtility> attributes;
    std::shared_ptr<FakeSettlement> settlement;
};

}  // namespace attributetest

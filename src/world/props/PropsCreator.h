#pragma once
// PropsCreator ("PropsCreator"): builds one prop: a scene object named after its template
// at the data's pose under the props root, the pooled template as its model, an entity
// with a PropsComponent (record and pickup box), the obstacle binding, an ObjectsComponent
// and an AttributeComponent.

#include <memory>
#include <string_view>

#include "entity/IUtility.h"

namespace ZanGame {

class PropsCreator final : public IEnity {
public:
    static constexpr std::string_view KEY = "PropsCreator";

    std::string_view name() const override { return KEY; }
    void Init(std::shared_ptr<IUtilitiesGather> utilitiesGather) override { utilitiesGather_ = std::move(utilitiesGather); }
    void UnInit() override { utilitiesGather_.reset(); }
    std::shared_ptr<Entity> Create(EntityWorld& world, std::shared_ptr<GameData> param) override;

private:
    std::shared_ptr<IUtilitiesGather> utilitiesGather_;
};

}  // namespace ZanGame

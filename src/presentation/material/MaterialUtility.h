#pragma once
// MaterialUtility: the registry's material utility (IMaterialUtility): tints the recorded
// materials of a MaterialComponent and gives them their recorded colours back. Holds no
// state.
//
//     materials->ChangeColor(monster->GetComponent<MaterialComponent>(), 0.4f, 1, 0.2f, 1);
//     materials->RecoverColor(monster->GetComponent<MaterialComponent>());

#include <string_view>

#include "entity/IUtility.h"
#include "entity/interfaces/IMaterialUtility.h"

namespace ZanGame {

class MaterialUtility : public IMaterialUtility, public IUtility {
public:
    static constexpr std::string_view NAME = "MaterialUtility";

    void ChangeColor(const std::shared_ptr<MaterialComponent>& material, float r, float g, float b, float a) override;
    void RecoverColor(const std::shared_ptr<MaterialComponent>& material) override;

    std::string_view name() const override { return NAME; }
    void Init(std::shared_ptr<IUtilitiesGather>) override {}
    void UnInit() override {}
};

// Puts the material utility into its world position.
void RegisterMaterialParts();

}  // namespace ZanGame

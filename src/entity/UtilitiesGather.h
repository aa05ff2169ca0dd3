#pragma once
// IUtilitiesGather: the registry of a world's 33 utility interfaces, handed to every
// system, utility and creator in Init. It is the only way gameplay parts reach each
// other; tests fill it with fakes.
//
//     const auto& camera = utilitiesGather->CameraUtility();   // std::shared_ptr<ICameraUtility>
//     if (camera) camera->StartInGameCamera(camera->mainCamera());
//     utilitiesGather->SetCameraUtility(std::make_shared<FakeCamera>());
//
// A slot whose utility is not part of the program stays empty: callers check it. The
// interface lists each property as a getter and a setter, property after property, in
// the order of UtilitySlots.h, then Clear. Including this header gives the interfaces as
// declarations only; include a utility's interface header to call it.

#include <memory>

#include "entity/UtilitySlots.h"

namespace ZanGame {

class IUtilitiesGather {
public:
    virtual ~IUtilitiesGather() = default;

#define ZAN_UTILITY_PROPERTY(Name)                                     \
    virtual const std::shared_ptr<I##Name>& Name() const = 0;          \
    virtual void Set##Name(std::shared_ptr<I##Name> utility) = 0;
    ZAN_UTILITY_SLOTS(ZAN_UTILITY_PROPERTY)
#undef ZAN_UTILITY_PROPERTY

    // Empties every slot.
    virtual void Clear() = 0;
};

class UtilitiesGather final : public IUtilitiesGather {
public:
    UtilitiesGather();
    ~UtilitiesGather() override;

#define ZAN_UTILITY_PROPERTY(Name)                                                       \
    const std::shared_ptr<I##Name>& Name() const override { return Name##_; }            \
    void Set##Name(std::shared_ptr<I##Name> utility) override { Name##_ = std::move(utility); }
    ZAN_UTILITY_SLOTS(ZAN_UTILITY_PROPERTY)
#undef ZAN_UTILITY_PROPERTY

    void Clear() override;

private:
#define ZAN_UTILITY_FIELD(Name) std::shared_ptr<I##Name> Name##_;
    ZAN_UTILITY_SLOTS(ZAN_UTILITY_FIELD)
#undef ZAN_UTILITY_FIELD
};

}  // namespace ZanGame

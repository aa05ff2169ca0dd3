#pragma once
// IGunUtility: the registry's entry to the guns. Declared here with the operations the
// timed effects call; the gun part completes it.

#include <memory>

#include "config/ConfigEnums.h"

namespace ZanGame {

class GunComponent;
class AttributeComponent;

class IGunUtility {
public:
    virtual ~IGunUtility() = default;
    // The real utility gives the type of the gun's record's default record.
    virtual EGunType GetGunType(const std::shared_ptr<GunComponent>& gun) {
        (void)gun;
        return EGunType::Noraml;
    }
    // The real utility gives the gun's own attribute component.
    virtual std::shared_ptr<AttributeComponent> GetGunAttribute(const std::shared_ptr<GunComponent>& gun) {
        (void)gun;
        return nullptr;
    }
};

}  // namespace ZanGame

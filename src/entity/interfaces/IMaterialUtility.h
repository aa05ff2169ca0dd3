#pragma once
// IMaterialUtility: the registry's entry to tints of fighters' materials. Declared here
// with the operations the timed effects call; the material part completes it.

#include <memory>

namespace ZanGame {

class StatusComponent;

class IMaterialUtility {
public:
    virtual ~IMaterialUtility() = default;
    // The real utility tints the MaterialComponent of the status's entity (ChangeColor).
    virtual void ChangeColor(const std::shared_ptr<StatusComponent>& status, float r, float g, float b, float a) {
        (void)status;
        (void)r;
        (void)g;
        (void)b;
        (void)a;
    }
    // The real utility takes the tint off the MaterialComponent of the status's entity.
    virtual void RecoverColor(const std::shared_ptr<StatusComponent>& status) { (void)status; }
};

}  // namespace ZanGame

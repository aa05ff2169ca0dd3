#pragma once
// ICharacterMoveUtility: the registry's entry to the bike's movement. Declared here with
// the operations the timed effects call; the movement part completes it.

#include <memory>
#include <string>

#include "engine/core/Vector2.h"

namespace engine {
class Transform;
}

namespace ZanGame {

class CharacterMoveComponent;
class StatusComponent;

class ICharacterMoveUtility {
public:
    virtual ~ICharacterMoveUtility() = default;
    // The real utility gives the main bike's movement component (null before the bike exists).
    virtual std::shared_ptr<CharacterMoveComponent> mainCharacterMove() const { return nullptr; }
    // The real utility gives the bike model's descendant at that path (null when absent).
    virtual engine::Transform* GetMountPointToName(const std::shared_ptr<CharacterMoveComponent>& move,
                                                   const std::string& name) {
        (void)move;
        (void)name;
        return nullptr;
    }
    // The real utility ramps the main bike's forward speed to its Speed attribute over duration s.
    virtual void ChangeCharacterVelocity(float duration) { (void)duration; }
    // The real utility gives the movement component beside the status (null for none).
    virtual std::shared_ptr<CharacterMoveComponent> GetCharacterMove(const std::shared_ptr<StatusComponent>& status) {
        (void)status;
        return nullptr;
    }
    // The real utility steers the bike sideways by a drag delta.
    virtual void CharacterSwingMove(const std::shared_ptr<CharacterMoveComponent>& move, const engine::Vector2& delta,
                                    bool isCollision) {
        (void)move;
        (void)delta;
        (void)isCollision;
    }
};

}  // namespace ZanGame

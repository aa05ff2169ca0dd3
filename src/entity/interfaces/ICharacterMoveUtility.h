#pragma once
// ICharacterMoveUtility: the registry's entry to the bike's movement. Declared here with
// the operations the timed effects call; the movement part completes it.

#include <memory>
#include <string>

#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {
class Transform;
}

namespace ZanGame {

class CharacterMoveComponent;
class StatusComponent;
struct PropsSpringboardAction;

class ICharacterMoveUtility {
public:
    virtual ~ICharacterMoveUtility() = default;
    // The real utility gives the main bike's movement component (null before the bike exists).
    virtual std::shared_ptr<CharacterMoveComponent> mainCharacterMove() const { return nullptr; }
    // The real utility gives the distance from the main bike's current position to the
    // point (0 when the bike model is gone).
    virtual float TargetToCharacterDistance(const engine::Vector3& position) {
        (void)position;
        return 0.0f;
    }
    // The real utility gives the main bike's current position.
    virtual engine::Vector3 GetMainCurrentPosition() { return {}; }
    // The real utility tells whether the point lies behind the main bike and at least the
    // tuning record's objectsDestroyDistance away (false when the bike model is gone).
    virtual bool CheckTargetIsCharacterBack(const engine::Vector3& position) {
        (void)position;
        return false;
    }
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
    // The real utility launches the bike from a springboard (board none: no parameters).
    virtual void SpringboardAddForce(const std::shared_ptr<PropsSpringboardAction>& board,
                                     const std::shared_ptr<CharacterMoveComponent>& move) {
        (void)board;
        (void)move;
    }
};

}  // namespace ZanGame

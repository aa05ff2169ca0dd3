#pragma once
// Transform: the pose of a SceneObject, its first component. The local pose
// (position, rotation, scale; negative scale allowed) is stored; world values are
// derived through all ancestors' TRS on every read, so they are never stale.
//
// LossyScale is the per-axis product of the local scales up the hierarchy; it is
// what SetParent(worldPositionStays) keeps.

#include <cstdint>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Matrix4x4.h"
#include "engine/core/Quaternion.h"
#include "engine/core/Vector3.h"

namespace engine {

class Transform final : public Component {
public:
    enum class Space { Self, World };

    Transform();
    ~Transform() override;

    // Local pose.
    Vector3 LocalPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 position);
    Quaternion LocalRotation() const { return localRotation_; }
    // Stored normalised.
    void SetLocalRotation(Quaternion rotation);
    // Degrees, each in [0, 360).
    Vector3 LocalEulerAngles() const { return localRotation_.EulerAngles(); }
    void SetLocalEulerAngles(Vector3 euler) { SetLocalRotation(Quaternion::Euler(euler)); }
    Vector3 LocalScale() const { return localScale_; }
    void SetLocalScale(Vector3 scale);
    void SetLocalPositionAndRotation(Vector3 position, Quaternion rotation);

    // World pose.
    Vector3 Position() const;
    void SetPosition(Vector3 position);
    Quaternion Rotation() const;
    void SetRotation(Quaternion rotation);
    Vector3 EulerAngles() const { return Rotation().EulerAngles(); }
    void SetEulerAngles(Vector3 euler) { SetRotation(Quaternion::Euler(euler)); }
    void SetPositionAndRotation(Vector3 position, Quaternion rotation);
    Vector3 LossyScale() const;

    // World axes of the object.
    Vector3 Forward() const { return Rotation() * Vector3::Forward(); }
    Vector3 Up() const { return Rotation() * Vector3::Up(); }
    Vector3 Right() const { return Rotation() * Vector3::Right(); }

    // Local point to world through every ancestor's translation, rotation and scale.
    Vector3 TransformPoint(Vector3 point) const;
    // World point to local; an axis whose scale is 0 reads 0.
    Vector3 InverseTransformPoint(Vector3 point) const;
    // Rotation only.
    Vector3 TransformDirection(Vector3 direction) const { return Rotation() * direction; }
    Vector3 InverseTransformDirection(Vector3 direction) const;
    // Rotation and scale, no translation.
    Vector3 TransformVector(Vector3 vector) const;
    Vector3 InverseTransformVector(Vector3 vector) const;

    Matrix4x4 LocalToWorldMatrix() const;
    Matrix4x4 WorldToLocalMatrix() const { return LocalToWorldMatrix().Inverse(); }

    // Turns forward toward the point with up in the plane of forward and worldUp. A
    // target at the object's own position changes nothing.
    void LookAt(Vector3 worldPosition, Vector3 worldUp = Vector3::Up());
    void LookAt(const Transform* target, Vector3 worldUp = Vector3::Up());
    // Self: position += Rotation() * translation (the object's own axes); World:
    // position += translation.
    void Translate(Vector3 translation, Space relativeTo = Space::Self);

    // The parent's transform (null for a root).
    Transform* Parent() const;

    // Change stamps for systems that mirror poses (physics): every write to the local
    // pose, and every re-parenting, takes the next value of a global counter.
    uint64_t WriteStamp() const { return writeStamp_; }
    // The newest stamp of this transform and its ancestors: when it moved past a
    // recorded value, the world pose may have changed.
    uint64_t HierarchyWriteStamp() const;
    static uint64_t GlobalWriteStamp();

    // The written-transform queue of a mirror (physics): while tracking is on, every
    // transform whose local pose is written or that is re-parented is queued once until
    // the queue is taken, so the mirror visits only what moved (and the subtrees below).
    // Entries of transforms destroyed meanwhile read null. TrackChanges nests (on/off
    // in pairs); TakeChanges hands the queue over and starts an empty one.
    static void TrackChanges(bool on);
    static bool HasChanges();
    static void TakeChanges(std::vector<Transform*>& out);

    struct Pose {
        Vector3 position;
        Quaternion rotation;
        Vector3 lossyScale{1.0f, 1.0f, 1.0f};
    };

protected:
    bool SupportsEnabled() const override { return false; }
    bool CanDestroy() const override { return false; }

private:
    friend class SceneObject;

    Pose CaptureWorldPose() const;
    // Sets the local pose so the world pose matches under the current parent.
    void ApplyWorldPose(const Pose& pose);
    void MarkChanged();

    Vector3 localPosition_;
    Quaternion localRotation_;
    Vector3 localScale_{1.0f, 1.0f, 1.0f};
    uint64_t writeStamp_ = 0;
    uint32_t queueIndex_ = 0;
    bool queued_ = false;
};

}  // namespace engine

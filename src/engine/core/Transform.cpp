/*
 * Stores a local pose and derives world values by recursing through Parent, which goes by way of
 * the owning SceneObjects. World setters convert their input into the parent's space and then
 * store it through the local setters. Pose writes end in MarkChanged, which takes a new global
 * stamp and, while tracking is on, puts the transform in a shared queue. The stamp, the tracking
 * count and the queue are plain globals without locking, so all transforms must be written from
 * one thread.
 */
#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

#include "engine/core/SceneObject.h"

namespace engine {

namespace {

uint64_t g_writeStamp = 0;
int g_tracking = 0;
std::vector<Transform*>& ChangeQueue() {
    static std::vector<Transform*>* queue = new std::vector<Transform*>();  // kept for static teardown
    return *queue;
}

// Gives 0 for a divisor near zero, so a flattened axis yields a finite value instead of infinity
// or NaN.
float SafeDivide(float value, float by) { return std::fabs(by) > 1e-12f ? value / by : 0.0f; }

Vector3 InverseScale(Vector3 v, Vector3 scale) {
    return {SafeDivide(v.x, scale.x), SafeDivide(v.y, scale.y), SafeDivide(v.z, scale.z)};
}

}  // namespace

ZAN_REGISTER_COMPONENT(Transform);

Transform::Transform() { MarkChanged(); }

Transform::~Transform() {
    // The entry is nulled, not erased, because erasing would shift the others and break their
    // queueIndex_. Once TakeChanges has run, queued_ is false and the taken list is no longer
    // updated, so its holder must use it before any listed transform is destroyed.
    if (queued_) ChangeQueue()[queueIndex_] = nullptr;
}

void Transform::MarkChanged() {
    writeStamp_ = ++g_writeStamp;
    // The stamp advances even when tracking is off; only the queue depends on it. The queued_ flag
    // keeps a transform written many times down to one entry.
    if (g_tracking > 0 && !queued_) {
        std::vector<Transform*>& queue = ChangeQueue();
        queued_ = true;
        queueIndex_ = static_cast<uint32_t>(queue.size());
        queue.push_back(this);
    }
}

void Transform::TrackChanges(bool on) {
    g_tracking += on ? 1 : -1;
    if (g_tracking > 0) return;
    // An unmatched off is clamped to 0. The leftover queue is then taken and discarded, which also
    // clears each queued_ flag; a flag left set would keep that transform out of the queue when
    // tracking resumes.
    g_tracking = 0;
    std::vector<Transform*> rest;
    TakeChanges(rest);
}

bool Transform::HasChanges() { return !ChangeQueue().empty(); }

void Transform::TakeChanges(std::vector<Transform*>& out) {
    std::vector<Transform*>& queue = ChangeQueue();
    for (Transform* t : queue) {
        // Clearing the flag lets the next write queue the transform again.
        if (t) t->queued_ = false;
    }
    // The swap hands over the entries without copying; whatever the caller had in out is then
    // cleared, and its storage serves as the new queue.
    out.swap(queue);
    queue.clear();
}

uint64_t Transform::GlobalWriteStamp() { return g_writeStamp; }

// Takes the maximum along the parent chain: own stamp 5 under a parent stamped 9 gives 9, so
// moving an ancestor shows up here without writing to its children.
uint64_t Transform::HierarchyWriteStamp() const {
    uint64_t stamp = writeStamp_;
    for (const Transform* t = Parent(); t; t = t->Parent()) stamp = std::max(stamp, t->writeStamp_);
    return stamp;
}

Transform* Transform::Parent() const {
    SceneObject* o = Owner();
    SceneObject* p = o ? o->Parent() : nullptr;
    return p ? p->GetTransform() : nullptr;
}

void Transform::SetLocalPosition(Vector3 position) {
    localPosition_ = position;
    MarkChanged();
}

void Transform::SetLocalRotation(Quaternion rotation) {
    localRotation_ = Quaternion::Normalize(rotation);
    MarkChanged();
}

void Transform::SetLocalScale(Vector3 scale) {
    localScale_ = scale;
    MarkChanged();
}

void Transform::SetLocalPositionAndRotation(Vector3 position, Quaternion rotation) {
    localPosition_ = position;
    localRotation_ = Quaternion::Normalize(rotation);
    MarkChanged();
}

Vector3 Transform::Position() const {
    const Transform* p = Parent();
    return p ? p->TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 position) {
    const Transform* p = Parent();
    SetLocalPosition(p ? p->InverseTransformPoint(position) : position);
}

Quaternion Transform::Rotation() const {
    const Transform* p = Parent();
    return p ? p->Rotation() * localRotation_ : localRotation_;
}

void Transform::SetRotation(Quaternion rotation) {
    const Transform* p = Parent();
    // World rotation is parent times local, so the parent's inverse is applied on the left to
    // solve for local.
    SetLocalRotation(p ? Quaternion::Inverse(p->Rotation()) * rotation : rotation);
}

// The order is free, since each step depends on the parent and not on the other value. Two stamps
// are taken.
void Transform::SetPositionAndRotation(Vector3 position, Quaternion rotation) {
    SetPosition(position);
    SetRotation(rotation);
}

Vector3 Transform::LossyScale() const {
    const Transform* p = Parent();
    return p ? Vector3::Scale(p->LossyScale(), localScale_) : localScale_;
}

Vector3 Transform::TransformPoint(Vector3 point) const {
    // Scale, then rotate, then translate; the ancestors apply theirs to the result.
    Vector3 q = localPosition_ + localRotation_ * Vector3::Scale(localScale_, point);
    const Transform* p = Parent();
    return p ? p->TransformPoint(q) : q;
}

// Undoes TransformPoint from the root downward, with the steps of each level reversed. With
// position 10, scale 2 and no rotation, 3 maps to 16 and (16 - 10) / 2 gives 3 back.
Vector3 Transform::InverseTransformPoint(Vector3 point) const {
    const Transform* p = Parent();
    Vector3 q = p ? p->InverseTransformPoint(point) : point;
    return InverseScale(Quaternion::Inverse(localRotation_) * (q - localPosition_), localScale_);
}

Vector3 Transform::InverseTransformDirection(Vector3 direction) const {
    return Quaternion::Inverse(Rotation()) * direction;
}

Vector3 Transform::TransformVector(Vector3 vector) const {
    Vector3 q = localRotation_ * Vector3::Scale(localScale_, vector);
    const Transform* p = Parent();
    return p ? p->TransformVector(q) : q;
}

Vector3 Transform::InverseTransformVector(Vector3 vector) const {
    const Transform* p = Parent();
    Vector3 q = p ? p->InverseTransformVector(vector) : vector;
    return InverseScale(Quaternion::Inverse(localRotation_) * q, localScale_);
}

Matrix4x4 Transform::LocalToWorldMatrix() const {
    Matrix4x4 local = Matrix4x4::TRS(localPosition_, localRotation_, localScale_);
    const Transform* p = Parent();
    return p ? p->LocalToWorldMatrix() * local : local;
}

void Transform::LookAt(Vector3 worldPosition, Vector3 worldUp) {
    Vector3 direction = worldPosition - Position();
    // The limit is on the squared length, so targets closer than 1e-6 units are ignored; they give
    // no usable direction.
    if (direction.SqrMagnitude() < 1e-12f) return;
    SetRotation(Quaternion::LookRotation(direction, worldUp));
}

void Transform::LookAt(const Transform* target, Vector3 worldUp) {
    if (target) LookAt(target->Position(), worldUp);
}

void Transform::Translate(Vector3 translation, Space relativeTo) {
    // Only rotation is applied to a Self translation, so the object's scale does not stretch the
    // distance.
    Vector3 offset = relativeTo == Space::Self ? Rotation() * translation : translation;
    SetPosition(Position() + offset);
}

Transform::Pose Transform::CaptureWorldPose() const { return {Position(), Rotation(), LossyScale()}; }

void Transform::ApplyWorldPose(const Pose& pose) {
    const Transform* p = Parent();
    if (!p) {
        SetLocalPositionAndRotation(pose.position, pose.rotation);
        SetLocalScale(pose.lossyScale);
        return;
    }
    Vector3 parentScale = p->LossyScale();
    Vector3 scale = localScale_;
    for (int axis = 0; axis < 3; ++axis) {
        // Solves parent scale times local scale for the wanted value: 6 under a parent of 2 stores
        // 3. Where the parent's scale is near zero no local value can do this, so the old one
        // stays.
        if (std::fabs(parentScale[axis]) > 1e-12f) scale[axis] = pose.lossyScale[axis] / parentScale[axis];
    }
    // The fields are written directly, so the whole pose costs a single stamp.
    localScale_ = scale;
    localPosition_ = p->InverseTransformPoint(pose.position);
    localRotation_ = Quaternion::Normalize(Quaternion::Inverse(p->Rotation()) * pose.rotation);
    MarkChanged();
}

}  // namespace engine

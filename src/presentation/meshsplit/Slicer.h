#pragma once
// Slicer: slices a mesh object by a plane given as a contact point and a direction (the
// plane's normal points against the direction), keeps every submesh, closes the cut on
// both halves with cap triangles drawn as a submesh of their own, and replaces the
// object with two physics objects named "Generated Slice" at the source's world pose,
// pushed apart by an explosion force. A plane that misses the object changes nothing.
//
//     ZanGame::Slicer::Cut(box, hitPoint, swipeDirection, nullptr, true, true);
//
// Corners exactly on the plane count as right-side corners. One cut at a time (a cut
// started from inside a cut returns at once). Main thread only.

#include <vector>

#include "engine/assets/Mesh.h"
#include "engine/core/Handle.h"
#include "engine/core/SceneObject.h"
#include "engine/core/Vector2.h"
#include "engine/core/Vector3.h"

namespace engine {
class Material;
}  // namespace engine

namespace ZanGame {

// One triangle (or a two-corner cut-side record) with its attributes.
class MeshTriangle {
public:
    MeshTriangle(std::vector<engine::Vector3> vertices, std::vector<engine::Vector3> normals,
                 std::vector<engine::Vector2> uvs, int submeshIndex)
        : vertices_(std::move(vertices)), normals_(std::move(normals)), uvs_(std::move(uvs)), submeshIndex_(submeshIndex) {}

    std::vector<engine::Vector3>& Vertices() { return vertices_; }
    std::vector<engine::Vector3>& Normals() { return normals_; }
    std::vector<engine::Vector2>& UVs() { return uvs_; }
    const std::vector<engine::Vector3>& Vertices() const { return vertices_; }
    const std::vector<engine::Vector3>& Normals() const { return normals_; }
    const std::vector<engine::Vector2>& UVs() const { return uvs_; }
    int SubmeshIndex() const { return submeshIndex_; }

private:
    std::vector<engine::Vector3> vertices_;
    std::vector<engine::Vector3> normals_;
    std::vector<engine::Vector2> uvs_;
    int submeshIndex_ = 0;
};

// One half of a cut: three unshared corners per triangle, indices per submesh.
class GeneratedMesh {
public:
    void AddTriangle(const MeshTriangle& triangle);

    const std::vector<engine::Vector3>& Vertices() const { return vertices_; }
    const std::vector<engine::Vector3>& Normals() const { return normals_; }
    const std::vector<engine::Vector2>& UVs() const { return uvs_; }
    const std::vector<std::vector<int>>& SubmeshIndices() const { return submeshIndices_; }

private:
    std::vector<engine::Vector3> vertices_;
    std::vector<engine::Vector3> normals_;
    std::vector<engine::Vector2> uvs_;
    std::vector<std::vector<int>> submeshIndices_;
};

class Slicer {
public:
    // Replaces the object by its two halves; `cutMaterial`, `fill` and `addRigidBody`
    // do not change the result (the cut is always capped and both halves get a body).
    // Returns the halves (left first), or nothing when the object was not cut.
    static std::vector<engine::SceneObject*> Cut(engine::SceneObject* originalSceneObject,
                                                 engine::Vector3 contactPoint, engine::Vector3 direction,
                                                 engine::Material* cutMaterial = nullptr, bool fill = true,
                                                 bool addRigidBody = true);

    static inline bool currentlyCutting = false;
    static inline engine::Handle<engine::Mesh> originalMesh;
    static inline engine::Handle<engine::SceneObject> originalSceneObject;
};

}  // namespace ZanGame

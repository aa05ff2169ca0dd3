/*
 * Supplies assets that need no file, namely the primitive meshes and the default font's metrics,
 * and finds files by name in a folder of built-in resources. MakeBuiltinAsset tries the font name
 * first and then hands over to MakePrimitiveMesh, which picks a shape routine. Each shape adds
 * vertices with their normals to a MeshBuilder, then triangles, then calls Build. Round shapes
 * describe a profile as a list of rings that Revolve sweeps about the Y axis. The file search is
 * separate and returns names without loading anything.
 */
#include "engine/assets/BuiltinResources.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <system_error>

#include "engine/core/Vector3.h"
#include "engine/device/Paths.h"

namespace engine {

namespace {

constexpr float kPi = 3.14159265358979323846f;

// The four vertex arrays grow together in Add, so one index names the same vertex in each of them,
// and triangles holds such indices in threes.
struct MeshBuilder {
    std::vector<Vector3> vertices;
    std::vector<Vector3> normals;
    std::vector<Vector4> tangents;
    std::vector<Vector2> uv;
    std::vector<int> triangles;

    int Add(Vector3 p, Vector3 n, Vector2 t, Vector4 tangent) {
        vertices.push_back(p);
        normals.push_back(n);
        uv.push_back(t);
        tangents.push_back(tangent);
        return static_cast<int>(vertices.size()) - 1;
    }
    // A triangle facing the way its vertices' normals point (front faces wind clockwise
    // seen from the front in the engine's left-handed frame).
    void Triangle(int a, int b, int c) {
        const Vector3 pa = vertices[size_t(a)], pb = vertices[size_t(b)], pc = vertices[size_t(c)];
        // The sum is not normalised because only the sign of the dot product matters. The normals
        // must therefore be set before the triangle is added. On the cube's first face the edges
        // (1,0,0) and (1,1,0) cross to (0,0,1), against the normal (0,0,-1), so b and c are
        // swapped.
        const Vector3 n = normals[size_t(a)] + normals[size_t(b)] + normals[size_t(c)];
        const Vector3 cross = Vector3::Cross(pb - pa, pc - pa);
        if (Vector3::Dot(cross, n) < 0.0f) std::swap(b, c);
        triangles.insert(triangles.end(), {a, b, c});
    }
    // Split along the diagonal from a to c. The corners may run in either direction, since
    // Triangle corrects the winding.
    void QuadFace(int a, int b, int c, int d) {  // corners in order around the face
        Triangle(a, b, c);
        Triangle(a, c, d);
    }
    std::unique_ptr<Mesh> Build(std::string name) {
        auto mesh = std::make_unique<Mesh>(std::string(), std::move(name));
        // The arrays are moved out, so Build is the last call on a builder.
        mesh->SetVertices(std::move(vertices));
        mesh->SetNormals(std::move(normals));
        mesh->SetTangents(std::move(tangents));
        mesh->SetUv(std::move(uv));
        mesh->SetSubMeshes({std::move(triangles)});
        return mesh;
    }
};

// The w of -1 makes cross(normal, tangent) * w point along rising v: for the cube's first face,
// normal (0,0,-1) and tangent (1,0,0) cross to (0,-1,0), which flips to (0,1,0).
Vector4 TangentOf(Vector3 t) { return {t.x, t.y, t.z, -1.0f}; }

std::unique_ptr<Mesh> Cube() {
    MeshBuilder b;
    struct Face {
        Vector3 n, u, v;
    };
    // Each row is a normal followed by the directions of rising u and v. Faces share no vertices,
    // so each keeps a flat normal and the full texture square: 24 vertices and 12 triangles in
    // all.
    const Face faces[6] = {
        {{0, 0, -1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, 1}, {-1, 0, 0}, {0, 1, 0}}, {{1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{-1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{0, 1, 0}, {1, 0, 0}, {0, 0, 1}},  {{0, -1, 0}, {1, 0, 0}, {0, 0, -1}},
    };
    for (const Face& f : faces) {
        const Vector3 c = f.n * 0.5f;
        int idx[4];
        const float corners[4][2] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
        for (int i = 0; i < 4; ++i) {
            // The face centre lies half a unit along the normal. The first corner of the first
            // face comes out at (-0.5, -0.5, -0.5) with uv (0, 0).
            const Vector3 p = c + f.u * corners[i][0] + f.v * corners[i][1];
            idx[i] = b.Add(p, f.n, {corners[i][0] + 0.5f, corners[i][1] + 0.5f}, TangentOf(f.u));
        }
        b.QuadFace(idx[0], idx[1], idx[2], idx[3]);
    }
    return b.Build("Cube");
}

// Builds a flat square of cells by cells quads centred on the origin; cells must be at least 1
// because it divides. The plane's 10 cells give 121 vertices and 200 triangles, the quad's single
// cell 4 and 2.
std::unique_ptr<Mesh> Grid(std::string name, float size, int cells, bool plane) {
    MeshBuilder b;
    const float step = size / static_cast<float>(cells);
    for (int j = 0; j <= cells; ++j) {
        for (int i = 0; i <= cells; ++i) {
            const float x = -size / 2 + step * static_cast<float>(i);
            const float y = -size / 2 + step * static_cast<float>(j);
            const Vector2 t{static_cast<float>(i) / static_cast<float>(cells),
                            static_cast<float>(j) / static_cast<float>(cells)};
            // The plane lies in XZ facing up, with both axes negated, so uv (0, 0) sits at its +X,
            // +Z corner and the tangent points along -X. The other form stands in XY facing -Z,
            // with uv (0, 0) at the lower left.
            if (plane) {
                b.Add({-x, 0, -y}, {0, 1, 0}, t, TangentOf({-1, 0, 0}));
            } else {
                b.Add({x, y, 0}, {0, 0, -1}, t, TangentOf({1, 0, 0}));
            }
        }
    }
    const int row = cells + 1;
    for (int j = 0; j < cells; ++j) {
        for (int i = 0; i < cells; ++i) {
            // Vertices were added row by row, so the next row is one row length further on: with
            // 10 cells, j = 1 and i = 2 give the corners 13, 14, 25 and 24.
            const int a = j * row + i;
            b.QuadFace(a, a + 1, a + 1 + row, a + row);
        }
    }
    return b.Build(std::move(name));
}

// A surface of revolution about Y: rings of (radius, y, normal) from bottom to top.
struct Ring {
    // A radius of exactly 0 marks a pole, where Revolve leaves out the collapsed triangles.
    float radius, y;
    Vector2 normal;  // (outward, up) in the meridian plane
    float v;
};

void Revolve(MeshBuilder& b, const std::vector<Ring>& rings, int segments) {
    // Indices count from here, so the surface can be added to a builder that already has vertices.
    const int first = static_cast<int>(b.vertices.size());
    for (const Ring& r : rings) {
        // The first point of a ring is repeated at its end so that u can reach 1 at the seam
        // instead of running back to 0; 24 segments take 25 vertices.
        for (int s = 0; s <= segments; ++s) {
            const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
            const float cx = std::cos(a), sz = std::sin(a);
            const Vector3 n = Vector3{cx * r.normal.x, r.normal.y, sz * r.normal.x}.Normalized();
            b.Add({cx * r.radius, r.y, sz * r.radius}, n, {static_cast<float>(s) / static_cast<float>(segments), r.v},
                  TangentOf({-sz, 0, cx}));
        }
    }
    const int row = segments + 1;
    for (size_t k = 0; k + 1 < rings.size(); ++k) {
        for (int s = 0; s < segments; ++s) {
            const int a = first + static_cast<int>(k) * row + s;
            // Each half of the quad has an edge on one of the two rings. On a pole that edge
            // shrinks to a point, so that half is dropped. The sphere has 16 bands of 24 quads,
            // 768 triangles less 48 at the poles, which leaves 720.
            if (rings[k].radius > 0.0f) b.Triangle(a, a + 1, a + row + 1);
            if (rings[k + 1].radius > 0.0f) b.Triangle(a, a + row + 1, a + row);
        }
    }
}

// A disc with vertices of its own, since its flat normal differs from the side's at the same rim
// points. The texture is laid over it as a circle around (0.5, 0.5).
void Cap(MeshBuilder& b, float y, float radius, int segments, bool top) {
    const Vector3 n{0, top ? 1.0f : -1.0f, 0};
    const int centre = b.Add({0, y, 0}, n, {0.5f, 0.5f}, TangentOf({1, 0, 0}));
    const int first = static_cast<int>(b.vertices.size());
    for (int s = 0; s <= segments; ++s) {
        const float a = 2 * kPi * static_cast<float>(s) / static_cast<float>(segments);
        b.Add({std::cos(a) * radius, y, std::sin(a) * radius}, n, {0.5f + std::cos(a) / 2, 0.5f + std::sin(a) / 2},
              TangentOf({1, 0, 0}));
    }
    for (int s = 0; s < segments; ++s) b.Triangle(centre, first + s, first + s + 1);
}

std::vector<Ring> Hemisphere(float centreY, float radius, int steps, bool top, float v0, float v1) {
    std::vector<Ring> rings;
    for (int i = 0; i <= steps; ++i) {
        // Bottom hemisphere from the pole up to the equator; top from the equator up.
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        // Runs from -90 to 0 degrees for the bottom and from 0 to 90 for the top, so rings rise in
        // y either way; 8 steps are 11.25 degrees each.
        const float angle = top ? t * kPi / 2 : -kPi / 2 + t * kPi / 2;
        rings.push_back({std::cos(angle) * radius,
                         centreY + std::sin(angle) * radius,
                         {std::cos(angle), std::sin(angle)},
                         v0 + (v1 - v0) * t});
    }
    // The cosine of a quarter turn is not exactly zero in float, and Revolve tests the radius
    // against 0, so the pole is set by hand.
    if (top) rings.back().radius = 0.0f;
    if (!top) rings.front().radius = 0.0f;
    return rings;
}

std::unique_ptr<Mesh> Sphere() {
    MeshBuilder b;
    std::vector<Ring> rings = Hemisphere(0, 0.5f, 8, false, 0, 0.5f);
    std::vector<Ring> upper = Hemisphere(0, 0.5f, 8, true, 0.5f, 1);
    // The upper half starts with the equator ring that already ends the lower half, so that copy
    // is skipped.
    rings.insert(rings.end(), upper.begin() + 1, upper.end());
    Revolve(b, rings, 24);
    return b.Build("Sphere");
}

std::unique_ptr<Mesh> Capsule() {
    MeshBuilder b;
    std::vector<Ring> rings = Hemisphere(-0.5f, 0.5f, 8, false, 0, 0.25f);
    std::vector<Ring> upper = Hemisphere(0.5f, 0.5f, 8, true, 0.75f, 1);
    // Here both equator rings stay: they lie at y = -0.5 and 0.5, and the band between them is the
    // straight side. With the two caps the capsule is 2 units tall.
    rings.insert(rings.end(), upper.begin(), upper.end());
    Revolve(b, rings, 24);
    return b.Build("Capsule");
}

std::unique_ptr<Mesh> Cylinder() {
    MeshBuilder b;
    // Two rings with the same outward normal make the side, smooth around and straight up, from y
    // = -1 to 1.
    Revolve(b, {{0.5f, -1.0f, {1, 0}, 0}, {0.5f, 1.0f, {1, 0}, 1}}, 24);
    Cap(b, 1.0f, 0.5f, 24, true);
    Cap(b, -1.0f, 0.5f, 24, false);
    return b.Build("Cylinder");
}

}  // namespace

// A new primitive needs an entry here as well as a branch in MakePrimitiveMesh.
std::vector<std::string> BuiltinAssetNames() {
    return {"Capsule", "Cube", "Cylinder", "Default-Font", "Plane", "Quad", "Sphere"};
}

std::unique_ptr<Mesh> MakePrimitiveMesh(std::string_view name) {
    const std::string n = AssetLower(name);
    if (n == "cube") return Cube();
    if (n == "sphere") return Sphere();
    if (n == "capsule") return Capsule();
    if (n == "cylinder") return Cylinder();
    if (n == "plane") return Grid("Plane", 10.0f, 10, true);
    if (n == "quad") return Grid("Quad", 1.0f, 1, false);
    return nullptr;
}

Font::Metrics DefaultFontMetrics() {
    Font::Metrics m;
    m.size = 16;
    // The line height is the ascent plus the descent, 15 + 3.
    m.lineHeight = 18.0f;
    m.ascent = 15.0f;
    m.descent = 3.0f;
    m.defaultAdvance = 9.0f;
    m.wideAdvance = 16.0f;
    auto set = [&](std::string_view chars, float advance) {
        // Going through unsigned char keeps a character above 127 from sign-extending into a huge
        // code point where char is signed.
        for (char c : chars) m.advances[static_cast<char32_t>(static_cast<unsigned char>(c))] = advance;
    };
    set(" ", 4.5f);
    set("il.,:;'|!", 4.0f);
    set("fjtrI()[]{}`\"-/\\", 5.5f);
    set("ABCDEFGHJKLNOPQRSTUVXYZ", 11.0f);
    set("mw", 13.5f);
    set("MW@%", 15.0f);
    return m;
}

// Names match without regard to case, and an unknown one gives null from MakePrimitiveMesh.
std::unique_ptr<Asset> MakeBuiltinAsset(std::string_view name) {
    if (AssetLower(name) == AssetLower(kDefaultFontName)) {
        return std::make_unique<Font>(std::string(), std::string(kDefaultFontName), DefaultFontMetrics());
    }
    return MakePrimitiveMesh(name);
}

// Returns paths relative to the folder, spelled as on disk. An empty folder name, a path that
// fails the name check, or a directory that cannot be listed gives no error, just an empty or
// shorter list.
std::vector<std::string> FindBuiltinFiles(const std::string& folder, std::string_view path) {
    std::vector<std::string> out;
    if (folder.empty() || !Paths::IsSafeRelativeName(path)) return out;
    namespace fs = std::filesystem;
    std::error_code ec;
    // Walk the folders segment by segment, matching names without regard to case.
    std::string relative;
    fs::path current(folder);
    std::string_view rest = path;
    // Each turn consumes one folder: "images/ui/icon" descends through "images" and "ui" and
    // leaves "icon" as the file name to match.
    for (;;) {
        const size_t slash = rest.find('/');
        if (slash == std::string_view::npos) break;
        const std::string want = AssetLower(rest.substr(0, slash));
        rest.remove_prefix(slash + 1);
        std::vector<std::string> matches;
        for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
            if (it->is_directory(ec) && AssetLower(it->path().filename().string()) == want) {
                matches.push_back(it->path().filename().string());
            }
        }
        if (matches.empty()) return out;
        // On a case-sensitive file system several folders can match; taking the first in sorted
        // order keeps the choice independent of the listing order.
        std::sort(matches.begin(), matches.end());
        current /= matches.front();
        relative += matches.front() + "/";
    }
    const std::string stem = AssetLower(rest);
    for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        const std::string file = it->path().filename().string();
        const std::string lower = AssetLower(file);
        const bool exact = lower == stem;
        // The name may be given without its extension, but just one may follow: "icon" finds
        // "Icon.png", yet neither "icons.png" nor "icon.old.png".
        const bool withExtension = lower.size() > stem.size() && lower.compare(0, stem.size(), stem) == 0 &&
                                   lower[stem.size()] == '.' && lower.find('.', stem.size() + 1) == std::string::npos;
        if (exact || withExtension) out.push_back(relative + file);
    }
    // Directory order is unspecified, so sorting gives callers a stable list.
    std::sort(out.begin(), out.end());
    return out;
}

}  // namespace engine

// The sample content the scattering looks up: a split template for every monster record
// that names one, the scattering record it names, and the cut effect; a sample body
// scatters with its record.

#include <fstream>
#include <sstream>

#include "MeshSplitTestSupport.h"
#include "config/RecordsMonster.h"
#include "engine/assets/Asset.h"
#include "engine/assets/Instantiate.h"
#include "engine/assets/Template.h"
#include "engine/fx/ParticleSystem.h"
#include "engine/json/Reader.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/Rigidbody.h"
#include "presentation/meshsplit/MeshSplitMono.h"
#include "presentation/SampleContentSupport.h"

namespace {

using ZanGame::MeshSplitInfo;
using ZanGame::MeshSplitMono;
using ZanGame::MonsterInfo;

// Checks the sample content from both ends: the monster and scattering records are read as JSON
// from the source tree, while the split templates come out of content packed for the test. Each
// monster record that names a template has it instantiated, inspected, and then scattered with the
// record its id points to. Set-up packs first, resets the engine next and opens the packed content
// last.
std::string Text(const std::string& path) {
    // A file that cannot be opened gives an empty string and no error at this point.
    std::ifstream in(std::string(ZAN_SOURCE_DIR) + "/content/" + path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

class SampleSplitContentTest : public meshtest::MeshTest {
protected:
    void SetUp() override {
        // The packing below runs before MeshTest::SetUp, so the registration made there would come
        // too late for it.
        ZanGame::RegisterMeshSplitComponents();
        const std::string& packed = presentationtest::PackSampleContent({"Prefabs/monster", "Prefabs/effect"});
        MeshTest::SetUp();
        // Opening has to follow MeshTest::SetUp, which resets the engine.
        presentationtest::OpenSampleContent(packed);
    }
    void TearDown() override {
        MeshTest::TearDown();
        engine::ProjectSettings::Reset();
    }
    // Callers pass the path as the records spell it, without the extension.
    static engine::Template* Template(const std::string& path) {
        return presentationtest::LoadSample<engine::Template>(path + ".prefab");
    }
};

TEST_F(SampleSplitContentTest, EveryMonsterWithASplitTemplateHasItsPiecesAndItsRecord) {
    std::vector<MonsterInfo> monsters;
    ASSERT_TRUE(engine::json::Read(Text("Assets/BundleResources/Config/MonsterInfo.json.txt"), monsters));
    std::vector<MeshSplitInfo> splits;
    ASSERT_TRUE(engine::json::Read(Text("Assets/BundleResources/Config/MeshSplitInfo.json.txt"), splits));
    int checked = 0;
    for (const MonsterInfo& monster : monsters) {
        // Monsters without a split template are legal and skipped; the count of the others is
        // checked after the loop, so the test cannot pass by finding none.
        if (monster.splitPrefabs.empty()) continue;
        ++checked;
        engine::Template* t = Template("Prefabs/monster/" + monster.splitPrefabs);
        ASSERT_NE(t, nullptr) << monster.splitPrefabs;
        engine::Handle<engine::SceneObject> body = engine::Instantiate(*t);
        ASSERT_TRUE(body) << monster.splitPrefabs;
        auto* split = body->GetComponent<MeshSplitMono>();
        ASSERT_NE(split, nullptr) << monster.splitPrefabs;
        const auto pieces = body->GetComponentsInChildren<engine::Rigidbody>();
        EXPECT_GE(pieces.size(), 4u) << monster.splitPrefabs;
        for (engine::Rigidbody* piece : pieces) {
            EXPECT_FALSE(piece->UseGravity()) << "hangs until released";
            EXPECT_NE(piece->Owner()->GetComponent<engine::BoxCollider>(), nullptr);
        }
        // The record is looked up by id, not by position, so the order of the file does not
        // matter.
        auto record = std::find_if(splits.begin(), splits.end(), [&](const MeshSplitInfo& s) { return s.id == monster.meshSplitId; });
        ASSERT_NE(record, splits.end()) << monster.meshSplitId;

        // It scatters with its record: every piece released, the drop force after.
        Frames(1);
        split->StartSplitMesh({0, 0, 4}, std::make_shared<MeshSplitInfo>(*record));
        // One piece is released per frame, so four pieces get six frames, two of them spare.
        Frames(static_cast<int>(pieces.size()) + 2);
        for (engine::Rigidbody* piece : pieces) EXPECT_TRUE(piece->UseGravity());
        // Together with the spare frames this is about half a second, so a sample record with a
        // longer wait than that would fail the next check.
        Frames(30);
        EXPECT_TRUE(split->isDropForce);
        EXPECT_LT(record->dorpForce, 0.0f) << "the drop pulls the pieces down";
        // The body is removed at once so that its pieces cannot collide with those of the next
        // monster.
        engine::Object::DestroyImmediate(body.Get());
    }
    EXPECT_GE(checked, 1);

    engine::Template* effect = Template("Prefabs/effect/monsterCutMesh");
    ASSERT_NE(effect, nullptr);
    engine::Handle<engine::SceneObject> fx = engine::Instantiate(*effect);
    auto* particles = fx->GetComponent<engine::ParticleSystem>();
    ASSERT_NE(particles, nullptr);
    EXPECT_FALSE(particles->Loop()) << "it stops by itself, so the particle utility can take it back";
}

}  // namespace

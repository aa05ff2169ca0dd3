/*
 * Checks the table that ties 32 layer numbers to names, and the bit masks built from it. Names go
 * in through SetName or SetNames and come back through NameToLayer, LayerToName and GetMask.
 * Lookups that fail answer with -1, an empty string or an empty mask rather than an error. The
 * table is static and shared by the whole process, so the fixture resets it around each test.
 */
#include "engine/core/Layers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Log.h"

namespace engine {
namespace {

class LayersTest : public ::testing::Test {
protected:
    void SetUp() override { Layers::Reset(); }
    void TearDown() override { Layers::Reset(); }

    // A table like the game's content settings give.
    static void LoadGameLayers() {
        // Slots without a name below stay empty, which leaves gaps such as 1 to 7 for the lookups
        // to meet.
        std::vector<std::string> names(32);
        names[0] = "Default";
        names[8] = "Props";
        names[9] = "Map";
        names[10] = "Monster";
        names[11] = "Character";
        names[12] = "Effect";
        names[13] = "Bullet";
        names[14] = "MonsterDead";
        names[15] = "CharacterFly";
        names[31] = "Collision";
        Layers::SetNames(names);
    }
};

TEST_F(LayersTest, InitialTableHasOnlyDefault) {
    EXPECT_EQ(Layers::NameToLayer("Default"), 0);
    EXPECT_EQ(Layers::LayerToName(0), "Default");
    EXPECT_EQ(Layers::LayerToName(1), "");
    EXPECT_EQ(Layers::NameToLayer("Props"), -1);
    // Unnamed slots hold an empty string, yet asking for one must not return the first free layer.
    EXPECT_EQ(Layers::NameToLayer(""), -1);
}

TEST_F(LayersTest, LookupsBothWays) {
    LoadGameLayers();
    EXPECT_EQ(Layers::NameToLayer("Monster"), 10);
    EXPECT_EQ(Layers::NameToLayer("Collision"), 31);
    EXPECT_EQ(Layers::LayerToName(13), "Bullet");
    EXPECT_EQ(Layers::NameToLayer("monster"), -1);  // exact case
    EXPECT_EQ(Layers::NameToLayer("Nope"), -1);
    EXPECT_EQ(Layers::LayerToName(-1), "");
    EXPECT_EQ(Layers::LayerToName(32), "");
    // 5 is a valid layer without a name and reads the same as the out-of-range -1 and 32.
    EXPECT_EQ(Layers::LayerToName(5), "");
}

TEST_F(LayersTest, MasksSkipUnknownNames) {
    LoadGameLayers();
    EXPECT_EQ(Layers::GetMask("Props", "Map"), (1u << 8) | (1u << 9));
    EXPECT_EQ(Layers::GetMask("Props", "Nope", "Collision"), (1u << 8) | (1u << 31));
    EXPECT_EQ(Layers::GetMask("Nope"), 0u);
    EXPECT_EQ(Layers::GetMask({"Default", "Bullet"}), 1u | (1u << 13));
    std::vector<std::string> fromData{"Monster", "", "MonsterDead"};
    EXPECT_EQ(Layers::GetMask(fromData), (1u << 10) | (1u << 14));
    EXPECT_EQ(Layers::AllLayers, 0xFFFFFFFFu);
    EXPECT_EQ(Layers::MaskOf(31), 0x80000000u);
    // Shifting a 32-bit value by 32 or by a negative count is undefined in C++, so the range has
    // to be checked first.
    EXPECT_EQ(Layers::MaskOf(32), 0u);
    EXPECT_EQ(Layers::MaskOf(-1), 0u);
    EXPECT_TRUE(Layers::Includes(Layers::GetMask("Map"), 9));
    // Layer 40 has no bit in a 32-bit mask, so even the full mask does not include it.
    EXPECT_FALSE(Layers::Includes(Layers::AllLayers, 40));
}

TEST_F(LayersTest, SetNameRules) {
    EXPECT_TRUE(Layers::SetName(3, "Water"));
    EXPECT_EQ(Layers::NameToLayer("Water"), 3);
    // An empty name clears the slot, and the old name stops resolving.
    EXPECT_TRUE(Layers::SetName(3, ""));
    EXPECT_EQ(Layers::NameToLayer("Water"), -1);
    {
        LogCapture cap;
        EXPECT_FALSE(Layers::SetName(32, "Beyond"));
        EXPECT_FALSE(Layers::SetName(-1, "Below"));
        EXPECT_EQ(cap.Count(LogLevel::Error), 2u);
    }
    EXPECT_EQ(Layers::NameToLayer("Beyond"), -1);
    // A shared name resolves to the lowest layer.
    Layers::SetName(20, "Twin");
    // Layer 7 is named after layer 20 and still wins: the order of the calls does not matter.
    Layers::SetName(7, "Twin");
    EXPECT_EQ(Layers::NameToLayer("Twin"), 7);
}

TEST_F(LayersTest, SetNamesReplacesTheTable) {
    Layers::SetName(5, "Old");
    Layers::SetNames({"", "One", "Two"});
    EXPECT_EQ(Layers::LayerToName(0), "Default");  // kept when the list leaves it empty
    EXPECT_EQ(Layers::NameToLayer("Two"), 2);
    EXPECT_EQ(Layers::NameToLayer("Old"), -1);
    // Entries 0 to 31 are taken and the other 8 are dropped with one warning. Slot 0 is not empty
    // here, so it replaces "Default".
    std::vector<std::string> tooMany(40, "X");
    tooMany[31] = "Last";
    tooMany[32] = "Dropped";
    LogCapture cap;
    Layers::SetNames(tooMany);
    EXPECT_TRUE(cap.Contains("beyond 32", LogLevel::Warning));
    EXPECT_EQ(Layers::NameToLayer("Last"), 31);
    EXPECT_EQ(Layers::NameToLayer("Dropped"), -1);
    EXPECT_EQ(Layers::LayerToName(0), "X");
}

}  // namespace
}  // namespace engine

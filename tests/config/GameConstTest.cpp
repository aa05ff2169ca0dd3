// The constants class: table paths and folders compose as the loaders join them, the
// names shared with stored data and assets keep their exact spelling, and the tuning
// record is absent until the start-up sets it.

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <string_view>

#include "config/GameConst.h"

namespace {

using ZanGame::GameConst;

// Needs no length check: substr(0, n) stops at the end of s, so a shorter s simply compares
// unequal.
bool StartsWith(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }
// The length check must come first. The sizes are unsigned, so for a one-character s and a
// four-character suffix 1 - 4 would wrap to a huge position and substr would throw.
bool EndsWith(std::string_view s, std::string_view suffix) {
    return s.size() >= suffix.size() && s.substr(s.size() - suffix.size()) == suffix;
}

// Kept by hand: a new table path is checked below once it is added here, and the expected count of
// 37 has to grow with it.
const std::string_view kTablePaths[] = {
    GameConst::MAP_INFO_PATH,
    GameConst::MONSTER_GROW_INFO_PATH,
    GameConst::CHARACTER_INFO_PATH,
    GameConst::CHARACTER_INFO_UPGRADE_PATH,
    GameConst::EFFECT_INFO_PATH,
    GameConst::BULLET_INFO_PATH,
    GameConst::MAP_ROAD_INFO_PATH,
    GameConst::ROAD_DATA_INFO_PATH,
    GameConst::PROPS_INFO_PATH,
    GameConst::GUN_INFO_PATH,
    GameConst::ITEM_INFO_PATH,
    GameConst::ITEM_UPGRADE_PATH,
    GameConst::GUIDE_INFO_PATH,
    GameConst::ROLE_INFO_PATH,
    GameConst::SPAWN_MONSTER_INFO_PATH,
    GameConst::PARKOUR_MONSTER_FOLLOW_INFO_PATH,
    GameConst::EQUIPMENT_INFO_PATH,
    GameConst::GAME_CONST_INFO_PATH,
    GameConst::PRELOAD_INFO_PATH,
    GameConst::STUNT_INFO_PATH,
    GameConst::MESH_SPLIT_INFO_PATH,
    GameConst::GRAPHICS_DEVICE_INFO_PATH,
    GameConst::DEFAULT_CHARACTER_INFO_PATH,
    GameConst::DEFAULT_GUN_INFO_PATH,
    GameConst::MONSTER_INFO_PATH,
    GameConst::DEFAULT_ROLE_INFO_PATH,
    GameConst::SKILL_INFO_PATH,
    GameConst::CHAPTER_INFO_PATH,
    GameConst::STAGE_INFO_PATH,
    GameConst::HIT_INFO_PATH,
    GameConst::COLOR_INFO_PATH,
    GameConst::RELATIVE_FORCE_INFO_PATH,
    GameConst::ROLL_INFO_PATH,
    GameConst::SPEED_INFO_PATH,
    GameConst::SHOOT_MOMENT_MONSTER_INFO_PATH,
    GameConst::OIL_DRUM_INFO_PATH,
    GameConst::QUESTION_INFO_PATH,
};

// Cuts folder and suffix off a path and looks at what is left. Config/ItemUpgrade.json.txt leaves
// ItemUpgrade if the suffix is .json.txt. A leftover slash would mean a table in a subfolder, and
// an empty rest a path without a name.
TEST(GameConst, TablePathsAreConfigFolderPlusNamePlusSuffix) {
    std::set<std::string_view> distinct;
    for (std::string_view path : kTablePaths) {
        EXPECT_TRUE(StartsWith(path, GameConst::CONFIG_PATH)) << path;
        EXPECT_TRUE(EndsWith(path, GameConst::JSON_SUFFIX)) << path;
        // A bare file name between folder and suffix.
        std::string_view name =
            path.substr(GameConst::CONFIG_PATH.size(), path.size() - GameConst::CONFIG_PATH.size() -
                                                           GameConst::JSON_SUFFIX.size());
        EXPECT_FALSE(name.empty()) << path;
        EXPECT_EQ(name.find('/'), std::string_view::npos) << path;
        // insert reports false in second when the path is already in the set, which catches a
        // constant copied without changing its file name.
        EXPECT_TRUE(distinct.insert(path).second) << "two constants name " << path;
    }
    // Equals the length of the list, so it also fails if an entry is removed from it.
    EXPECT_EQ(distinct.size(), 37u);
    // The document folders lie under the configuration folder.
    EXPECT_TRUE(StartsWith(GameConst::ANIMATION_PATH, GameConst::CONFIG_PATH));
    EXPECT_TRUE(StartsWith(GameConst::BEHAVIOR_SKILL_PATH, GameConst::CONFIG_PATH));
}

// Folders must end in a slash so that a name can be appended directly. Templates are complete
// paths, so they end in the prefab suffix instead.
TEST(GameConst, FoldersAndTemplatePathsCompose) {
    const std::string_view templateFolders[] = {
        GameConst::CHARACTER_PATH, GameConst::MAP_ROAD_PATH, GameConst::EFFECT_PATH,  GameConst::MONSTER_PATH,
        GameConst::BULLET_PATH,    GameConst::PROPS_PATH,    GameConst::GUN_PATH,     GameConst::COMBAT_PATH,
        GameConst::ENVIRONMENT_PATH};
    for (std::string_view f : templateFolders) {
        EXPECT_TRUE(StartsWith(f, "Prefabs/")) << f;
        EXPECT_TRUE(EndsWith(f, "/")) << f;
    }
    const std::string_view imageFolders[] = {GameConst::IMAGE_COMBAT_PATH, GameConst::IMAGE_ROLE_PATH,
                                             GameConst::IMAGE_BATTLE_PATH, GameConst::IMAGE_MAIN_PATH,
                                             GameConst::IMAGE_ITEM_PATH};
    for (std::string_view f : imageFolders) {
        EXPECT_TRUE(StartsWith(f, "Images/")) << f;
        EXPECT_TRUE(EndsWith(f, "/")) << f;
    }
    const std::string_view templates[] = {GameConst::ENEMY_HP_PATH, GameConst::ENEMY_HP_NUMBER_PATH,
                                          GameConst::SELF_HP_NUMBER_PATH, GameConst::COMBAT_UI_VIEW_PATH};
    for (std::string_view t : templates) {
        EXPECT_TRUE(StartsWith(t, "Prefabs/")) << t;
        EXPECT_TRUE(EndsWith(t, GameConst::PREFAB_SUFFIX)) << t;
    }
    // Ties the view's path to its folder constant: moving the combat folder means changing both.
    EXPECT_TRUE(StartsWith(GameConst::COMBAT_UI_VIEW_PATH, GameConst::COMBAT_PATH));
}

// Names shared with stored preferences, asset layers and tags, and tables: their exact
// spelling is a contract with data written by earlier runs and by the content pack.
TEST(GameConst, SharedNamesKeepTheirSpelling) {
    struct Name {
        std::string_view value;
        std::string_view expected;
    };
    // The values do not follow from the constants' names, so they are written out. KEY_USERID is
    // stored in capitals while its neighbours are lower case, ROAD_DATA_INFO_PATH names
    // RoadsDataInfo with an s, and EQUIPMENT_INFO_PATH names a file beginning with Default. A tag
    // and a layer may share a text, as Monster and Character do.
    const Name names[] = {
        {GameConst::KEY_FACEBOOK_TOKEN, "facebook_token"},
        {GameConst::KEY_FACEBOOK_USERID, "facebook_userid"},
        {GameConst::KEY_FACEBOOK_BINDSUC, "facebook_bindsuc"},
        {GameConst::KEY_USERID, "KEY_USERID"},
        {GameConst::KEY_ANALYTICS_DEVICE, "key_analytics_device"},
        {GameConst::TAG_CHARACTER, "Character"},
        {GameConst::TAG_OBSTACLES, "Obstacles"},
        {GameConst::TAG_HEAD_SHOT, "HeadShot"},
        {GameConst::TAG_EQUIPMENT, "Equipment"},
        {GameConst::TAG_MONSTER, "Monster"},
        {GameConst::LAYER_PROPS, "Props"},
        {GameConst::LAYER_MAP, "Map"},
        {GameConst::LAYER_MONSTER, "Monster"},
        {GameConst::LAYER_CHARACTER, "Character"},
        {GameConst::LAYER_EFFECT, "Effect"},
        {GameConst::LAYER_BULLET, "Bullet"},
        {GameConst::LAYER_MONSTER_DEAD, "MonsterDead"},
        {GameConst::LAYER_CHARACTER_FLY, "CharacterFly"},
        {GameConst::LAYER_COLLISION, "Collision"},
        {GameConst::ROAD_DATA_INFO_PATH, "Config/RoadsDataInfo.json.txt"},
        {GameConst::ITEM_UPGRADE_PATH, "Config/ItemUpgrade.json.txt"},
        {GameConst::EQUIPMENT_INFO_PATH, "Config/DefaultEquipmentInfo.json.txt"},
        {GameConst::OIL_DRUM_INFO_PATH, "Config/OilDrumInfo.json.txt"},
        {GameConst::ENVIRONMENT_PATH, "Prefabs/mapEnvironment/"},
        {GameConst::CHARACTER_CAMERA_PREFAB, "characterCamera"},
    };
    // Compares characters, case included, since string_view equality looks at content and not at
    // addresses.
    for (const Name& n : names) EXPECT_EQ(n.value, n.expected);
}

// Reads the statics as they stand. A test in the same process that sets gameConstInfo or changes
// the other static values has to put them back, or the checks here depend on test order.
TEST(GameConst, NumbersAndStaticValues) {
    // The two factors must be reciprocals. The float comparison allows for rounding, as a factor
    // such as 0.001 has no exact binary form.
    EXPECT_FLOAT_EQ(GameConst::TO_SECOND * static_cast<float>(GameConst::TO_MILLISECOND), 1.0f);
    // A duration without end still fits the int millisecond fields and converts to
    // seconds without overflow.
    static_assert(GameConst::DURATION == 1000000000);
    // 1,000,000,000 ms times 0.001 is 1,000,000 s. The integer is below the 32-bit limit of
    // 2,147,483,647, so two such durations can still be added, but three cannot.
    EXPECT_FLOAT_EQ(static_cast<float>(GameConst::DURATION) * GameConst::TO_SECOND, 1000000.0f);
    EXPECT_FLOAT_EQ(GameConst::MAX_NUMBER, 999999.0f);
    EXPECT_FLOAT_EQ(GameConst::timeScaleTransitionTime, 20000.0f);
    EXPECT_EQ(GameConst::monsterCutPosition, engine::Vector3(0.0f, 1.0f, 0.0f));
    // Null until the start-up table stage takes the record with id 1.
    EXPECT_EQ(GameConst::gameConstInfo, nullptr);
}

}  // namespace

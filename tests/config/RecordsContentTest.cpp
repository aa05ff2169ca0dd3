// The sample content pack's configuration: every one of the 36 tables reads into its
// record type, every member in the files names a field (a misspelt member would be
// skipped silently), and the records that name each other form complete chains for the
// level, the road with its object lists, the bike, rider, guns, monsters, props,
// effects, skills, stunts, equipment and the documents they preload.

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "config/GameConst.h"
#include "config/Records.h"
#include "engine/core/Reflection.h"
#include "engine/json/Json.h"

namespace {

using namespace ZanGame;
using engine::TypeInfo;
using engine::ValueType;
using engine::json::Tree;

// Loads the listed tables into typed records once for the suite, after which each test follows ids
// from one table into the next. Content is read in two ways: the record reader fills objects for
// the value checks, while a plain parse of the same text is walked beside the reflected field
// lists to find member names that no field matches. The type name ties it together: it finds the
// reflection data, keys the loaded records and must agree with the C++ type a test asks for.
const std::string kRoot = std::string(ZAN_SOURCE_DIR) + "/content/Assets/BundleResources/";

// The tables in load order: asset path, record type, one object (the tuning table) or an
// array, read with the polymorphic action settings.
struct Table {
    std::string_view path;
    // The name without its namespace, which FindType adds. It is also the key under which the
    // loaded records are stored.
    const char* type;
    bool object;
    // Set for the tables whose records hold pointers to an action base class. The reader then
    // needs the registered names to choose the class to create.
    bool polymorphic;
};

// Each type may appear once only: the records are stored by type name, so a second row with the
// same type would replace the first one's records. A new row also changes the count that the first
// test expects.
const Table kTables[] = {
    {GameConst::GAME_CONST_INFO_PATH, "GameConstInfo", true, false},
    {GameConst::MONSTER_GROW_INFO_PATH, "MonsterGrowInfo", false, false},
    {GameConst::MAP_INFO_PATH, "MapInfo", false, false},
    {GameConst::CHARACTER_INFO_PATH, "CharacterInfo", false, false},
    {GameConst::CHARACTER_INFO_UPGRADE_PATH, "CharacterInfoUpgrade", false, false},
    {GameConst::BULLET_INFO_PATH, "BulletInfo", false, false},
    {GameConst::EFFECT_INFO_PATH, "EffectInfo", false, false},
    {GameConst::MAP_ROAD_INFO_PATH, "MapRoadInfo", false, false},
    {GameConst::ROAD_DATA_INFO_PATH, "RoadDataInfo", false, false},
    {GameConst::PROPS_INFO_PATH, "PropsInfo", false, true},
    {GameConst::GUN_INFO_PATH, "GunInfo", false, false},
    {GameConst::GUIDE_INFO_PATH, "GuideInfo", false, false},
    {GameConst::ITEM_INFO_PATH, "ItemInfo", false, false},
    {GameConst::ITEM_UPGRADE_PATH, "ItemUpgradeInfo", false, false},
    {GameConst::ROLE_INFO_PATH, "RoleInfo", false, false},
    {GameConst::SPAWN_MONSTER_INFO_PATH, "SpawnMonsterInfo", false, false},
    {GameConst::EQUIPMENT_INFO_PATH, "DefaultEquipmentInfo", false, false},
    {GameConst::PARKOUR_MONSTER_FOLLOW_INFO_PATH, "ParkourMonsterFollowInfo", false, false},
    {GameConst::PRELOAD_INFO_PATH, "PreloadInfo", false, false},
    {GameConst::STUNT_INFO_PATH, "StuntInfo", false, false},
    {GameConst::MESH_SPLIT_INFO_PATH, "MeshSplitInfo", false, false},
    {GameConst::GRAPHICS_DEVICE_INFO_PATH, "GraphicsDeviceInfo", false, false},
    {GameConst::DEFAULT_CHARACTER_INFO_PATH, "DefaultCharacterInfo", false, false},
    {GameConst::DEFAULT_GUN_INFO_PATH, "DefaultGunInfo", false, true},
    {GameConst::MONSTER_INFO_PATH, "MonsterInfo", false, false},
    {GameConst::DEFAULT_ROLE_INFO_PATH, "DefaultRoleInfo", false, false},
    {GameConst::SKILL_INFO_PATH, "SkillInfo", false, false},
    {GameConst::CHAPTER_INFO_PATH, "ChapterInfo", false, false},
    {GameConst::STAGE_INFO_PATH, "StageInfo", false, false},
    {GameConst::HIT_INFO_PATH, "HitInfo", false, false},
    {GameConst::COLOR_INFO_PATH, "ColorInfo", false, false},
    {GameConst::RELATIVE_FORCE_INFO_PATH, "RelativeForceInfo", false, false},
    {GameConst::ROLL_INFO_PATH, "RollInfo", false, false},
    {GameConst::SPEED_INFO_PATH, "SpeedInfo", false, false},
    {GameConst::SHOOT_MOMENT_MONSTER_INFO_PATH, "ShootMomentMonsterInfo", false, false},
    {GameConst::QUESTION_INFO_PATH, "QuestionInfo", false, false},
};

// Ties the "type" text of an action in the JSON to the class to create for it, and to the base
// class through which the records point to it.
struct ActionName {
    const char* name;
    const char* base;
    const char* cls;
};

// Two gun actions, fifteen behaviour actions and one prop action. The JSON name equals the class
// name except for "springboard", which stands for PropsSpringboardAction.
const ActionName kActionNames[] = {
    {"LaunchBulletAction", "GunAction", "LaunchBulletAction"},
    {"RayBulletAction", "GunAction", "RayBulletAction"},
    {"EnterAction", "BehaviorAction", "EnterAction"},
    {"MonsterMoveAction", "BehaviorAction", "MonsterMoveAction"},
    {"DefenseWalkAction", "BehaviorAction", "DefenseWalkAction"},
    {"MonsterEnterAction", "BehaviorAction", "MonsterEnterAction"},
    {"ResetAction", "BehaviorAction", "ResetAction"},
    {"IdleTurnAction", "BehaviorAction", "IdleTurnAction"},
    {"SearchEnemyAction", "BehaviorAction", "SearchEnemyAction"},
    {"SpawnPositionAction", "BehaviorAction", "SpawnPositionAction"},
    {"AttackAction", "BehaviorAction", "AttackAction"},
    {"MonsterHorizontalMoveAction", "BehaviorAction", "MonsterHorizontalMoveAction"},
    {"JumpAction", "BehaviorAction", "JumpAction"},
    {"MonsterFeatureCameraAction", "BehaviorAction", "MonsterFeatureCameraAction"},
    {"TurnDownAction", "BehaviorAction", "TurnDownAction"},
    {"SummonAction", "BehaviorAction", "SummonAction"},
    {"AttackReadyAction", "BehaviorAction", "AttackReadyAction"},
    {"springboard", "PropsAction", "PropsSpringboardAction"},
};

// Gives null for a type that is not registered, so callers have to check before they use the
// result.
const TypeInfo* FindType(std::string_view name) {
    return engine::TypeRegistry::Find("ZanGame::" + std::string(name));
}

const engine::json::Settings& ActionSettings() {
    // Built on the first call and kept until the program ends, so the pointers to it that are
    // handed to the reader stay valid.
    static const engine::json::Settings settings = [] {
        engine::json::Settings s;
        for (const ActionName& a : kActionNames) {
            const TypeInfo* base = FindType(a.base);
            const TypeInfo* cls = FindType(a.cls);
            // A name whose classes are not registered is left out without a message here. Content
            // that uses it is reported by CheckMembers as having no registered "type".
            if (base != nullptr && cls != nullptr) s.Register(*base, *cls, a.name);
        }
        return s;
    }();
    return settings;
}

bool ReadText(std::string_view assetPath, std::string& out) {
    // Binary mode keeps the bytes as they are on every platform, including line ends.
    std::ifstream in(kRoot + std::string(assetPath), std::ios::binary);
    // `out` is left untouched when the file cannot be opened, and the caller decides whether that
    // is a failure.
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return true;
}

// Declared ahead because the two functions call each other: a record checks the values of its
// members, and a value that is a record checks its members in turn.
void CheckMembers(const Tree& tree, const ValueType& type, const std::string& path, std::vector<std::string>& errors);

// Every member of a JSON object names a field of the record (exact spelling), and so on
// down the nested values; the members that do not are appended to `errors`.
void CheckRecordMembers(const Tree& tree, const TypeInfo& record, const std::string& path,
                        std::vector<std::string>& errors) {
    // A value that is no object has no member names to compare. Whether its kind suits the field
    // is left to the record reader.
    if (!tree.IsObject()) return;
    for (const auto& [name, value] : tree.GetMembers()) {
        const engine::Field* f = record.FindExact(name);
        if (f == nullptr) {
            // The walk goes on after an unknown name, so one run lists all of them. In the third
            // element of an array table a stray member "foo" is reported as "[2].foo".
            errors.push_back(path + "." + name + " is not a field of " + std::string(record.name));
            // Without a field there is no type to check the nested value against, so the walk does
            // not go below an unknown name.
            continue;
        }
        CheckMembers(value, *f->type, path + "." + name, errors);
    }
}

void CheckMembers(const Tree& tree, const ValueType& type, const std::string& path, std::vector<std::string>& errors) {
    // The kind of the declared type steers the walk, not the JSON value, so each nested object is
    // compared with the record that the field really holds.
    switch (type.kind) {
        case engine::FieldKind::Array:
            for (std::size_t i = 0; i < tree.Size(); ++i)
                CheckMembers(tree[i], *type.element, path + "[" + std::to_string(i) + "]", errors);
            break;
        case engine::FieldKind::Record:
            CheckRecordMembers(tree, type.record(), path, errors);
            break;
        case engine::FieldKind::Pointer:
            // The declared type is only the base class. The members have to be compared with the
            // class named by "type", or the fields that a derived action adds would all be
            // reported as unknown.
            if (type.pointeePolymorphic) {
                const Tree* name = tree.Find("type");
                const auto* entry = name != nullptr ? ActionSettings().FindName(name->AsString()) : nullptr;
                // Reached both when "type" is absent and when its text is not registered. No class
                // is known then, so the members of this object are not checked.
                if (entry == nullptr) {
                    errors.push_back(path + ": no registered \"type\"");
                } else {
                    CheckRecordMembers(tree, *entry->cls, path, errors);
                }
            } else {
                CheckRecordMembers(tree, type.record(), path, errors);
            }
            break;
        // Plain values such as numbers and strings have no members below them.
        default:
            break;
    }
}

// The whole content pack, read once.
class ContentPack : public ::testing::Test {
protected:
    // Runs once before the first test of the suite, and the tests share the result. An ASSERT
    // returns from the function at the first table that fails, so the rows after it are not
    // loaded.
    static void SetUpTestSuite() {
        pack_ = new Pack();
        for (const Table& t : kTables) {
            const TypeInfo* info = FindType(t.type);
            ASSERT_NE(info, nullptr) << t.type;
            std::string text;
            ASSERT_TRUE(ReadText(t.path, text)) << "missing table " << t.path;
            // Null for most tables, which are read without any action names.
            const engine::json::Settings* settings = t.polymorphic ? &ActionSettings() : nullptr;
            // The records are held as untyped pointers because the element type is known only by
            // name here. Records casts them back.
            std::vector<std::shared_ptr<void>> records;
            if (t.object) {
                std::shared_ptr<void> obj = info->Create();
                auto status = engine::json::ReadRecord(text, *info, obj.get(), settings);
                ASSERT_TRUE(status) << t.path << ": " << status.ToString();
                records.push_back(obj);
            } else {
                auto status = engine::json::ReadRecords(text, *info, records, settings);
                ASSERT_TRUE(status) << t.path << ": " << status.ToString();
            }
            // Stored only after the whole table has been read, so a table that fails leaves no
            // partial entry.
            pack_->tables[t.type] = records;
        }
    }
    static void TearDownTestSuite() {
        delete pack_;
        pack_ = nullptr;
    }

    // Builds a new map by id on each call, while the records themselves are shared with the pack.
    // The cast is unchecked, so T has to be the very type that `type` names. With a repeated id
    // the first record wins, and the repetition is reported by the first test.
    template <class T>
    static std::map<int, std::shared_ptr<T>> Records(const char* type) {
        std::map<int, std::shared_ptr<T>> out;
        // Throws for a type name that was not loaded, where the index operator would quietly add
        // an empty table.
        for (const auto& r : pack_->tables.at(type)) {
            auto typed = std::static_pointer_cast<T>(r);
            out.emplace(typed->id, typed);
        }
        return out;
    }

    // Reads one JSON file into a T. A missing file gives null without recording a failure, whereas
    // a file that does not read records one and gives null as well, so callers must test the
    // result before they use it.
    template <class T>
    static std::shared_ptr<T> Document(const std::string& path) {
        std::string text;
        if (!ReadText(path, text)) return nullptr;
        auto doc = std::make_shared<T>();
        // The action names are always passed: behaviour documents hold polymorphic actions, and
        // one call serves each kind of document.
        auto status = engine::json::Read(text, *doc, &ActionSettings());
        EXPECT_TRUE(status) << path << ": " << status.ToString();
        return status ? doc : nullptr;
    }

    static std::string AnimationPath(const std::string& name) {
        return std::string(GameConst::ANIMATION_PATH) + name + std::string(GameConst::JSON_SUFFIX);
    }
    static std::string BehaviorPath(const std::string& name) {
        return std::string(GameConst::BEHAVIOR_SKILL_PATH) + name + std::string(GameConst::JSON_SUFFIX);
    }
    // A segment's object list is found by the name of its prefab and not by its id, so renaming
    // the prefab means renaming the list.
    static std::string RoadObjectsPath(const std::string& prefab) {
        return std::string(GameConst::CONFIG_PATH) + prefab + std::string(GameConst::JSON_SUFFIX);
    }

    // The documents the level preloads, by kind.
    static std::set<std::string> Preloaded(EMapPreloadJsonType type) {
        // A set, because several preload records or groups may name the same document.
        std::set<std::string> names;
        for (const auto& [id, preload] : Records<PreloadInfo>("PreloadInfo")) {
            for (const MapPreloadInfo& group : preload->preloadList) {
                if (group.type == type) names.insert(group.names.begin(), group.names.end());
            }
        }
        return names;
    }

    // The ids of the states in an animation document. The set is empty for a missing or unreadable
    // document too, so a caller's check for a state or for a non-empty set also covers the file.
    static std::set<int> StateIds(const std::string& animation) {
        std::set<int> ids;
        auto doc = Document<std::vector<AnimationStateData>>(AnimationPath(animation));
        if (doc) {
            for (const AnimationStateData& s : *doc) ids.insert(s.id);
        }
        return ids;
    }

    struct Pack {
        // From type name to the records as they were read. A table that is a single object has a
        // list of one.
        std::map<std::string, std::vector<std::shared_ptr<void>>> tables;
    };
    static Pack* pack_;
};

ContentPack::Pack* ContentPack::pack_ = nullptr;

// Takes each table twice: the records already loaded give the ids, and a fresh parse of the text
// gives the member names, which are lost once the records have been filled.
TEST_F(ContentPack, EveryTableReadsWithUniqueIdsAndKnownMembers) {
    std::set<std::string_view> paths;
    for (const Table& t : kTables) {
        SCOPED_TRACE(std::string(t.path));
        EXPECT_TRUE(paths.insert(t.path).second) << "listed twice";
        const TypeInfo* info = FindType(t.type);
        const auto& records = pack_->tables.at(t.type);
        EXPECT_FALSE(records.empty());
        std::set<std::int64_t> ids;
        for (const auto& r : records) {
            ASSERT_NE(r, nullptr) << "null record";
            // Read through reflection because the record type changes with each row. This needs an
            // integer field spelt "id" in every record type listed.
            auto id = std::get<std::int64_t>(info->FindExact("id")->Get(r.get()));
            // Zero must not be an id, as several references in these tables use it for "none", for
            // instance a stunt's effectId.
            EXPECT_GT(id, 0);
            EXPECT_TRUE(ids.insert(id).second) << "duplicate id " << id;
        }
        std::string text;
        ASSERT_TRUE(ReadText(t.path, text));
        Tree tree;
        ASSERT_TRUE(engine::json::Parse(text, tree));
        std::vector<std::string> errors;
        if (t.object) {
            // A table with a single object has no index to show, so its paths start empty. Array
            // tables start with the element's position.
            CheckRecordMembers(tree, *info, "", errors);
        } else {
            ASSERT_TRUE(tree.IsArray());
            for (std::size_t i = 0; i < tree.Size(); ++i) {
                CheckRecordMembers(tree[i], *info, "[" + std::to_string(i) + "]", errors);
            }
        }
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
    EXPECT_EQ(paths.size(), 36u);
}

TEST_F(ContentPack, TuningRecordGivesEveryField) {
    std::string text;
    ASSERT_TRUE(ReadText(GameConst::GAME_CONST_INFO_PATH, text));
    Tree tree;
    ASSERT_TRUE(engine::json::Parse(text, tree));
    // The opposite direction to the member check: here each field must appear in the file, so that
    // no tuning value silently keeps its default.
    for (const engine::Field& f : engine::TypeInfoOf<GameConstInfo>().fields) {
        EXPECT_NE(tree.Find(f.name), nullptr) << "the tuning table lacks " << f.name;
    }
    // The table is a single object, so the list has exactly this one record.
    auto tuning = std::static_pointer_cast<GameConstInfo>(pack_->tables.at("GameConstInfo").front());
    EXPECT_EQ(tuning->id, 1);  // the start-up takes the record with id 1
    EXPECT_LT(tuning->gunMinX, tuning->gunMaxX);
    EXPECT_LT(tuning->gunMinY, tuning->gunMaxY);
    EXPECT_GT(tuning->characterMaxX, 0);
    EXPECT_GT(tuning->objectsSpawnDistance, tuning->objectsDestroyDistance);
    EXPECT_GT(tuning->objectsSpawnTime, 0);
    EXPECT_GT(tuning->objectsCheckSpawnTime, 0);
    EXPECT_FALSE(tuning->characterPickUpBulletSound.empty());
    EXPECT_FALSE(tuning->musicSettingKey.empty());
    EXPECT_NE(tuning->musicSettingKey, tuning->voiceSettingKey);
    // The scale lies above 0 and goes up to 1: a pause may slow time down but neither stop it nor
    // speed it up.
    EXPECT_GT(tuning->pauseTimeScale, 0);
    EXPECT_LE(tuning->pauseTimeScale, 1);
}

// Follows each map to its road plan, checks that the plan can be carried out with the segments
// there are, and then opens the object list of every segment.
TEST_F(ContentPack, LevelRoadSequenceAndObjectLists) {
    auto maps = Records<MapInfo>("MapInfo");
    auto mapRoads = Records<MapRoadInfo>("MapRoadInfo");
    auto roads = Records<RoadDataInfo>("RoadDataInfo");
    auto props = Records<PropsInfo>("PropsInfo");
    auto monsters = Records<MonsterInfo>("MonsterInfo");
    ASSERT_TRUE(maps.count(1));
    for (const auto& [id, map] : maps) {
        SCOPED_TRACE("MapInfo " + std::to_string(id));
        EXPECT_TRUE(Records<CharacterInfo>("CharacterInfo").count(map->characterId));
        EXPECT_TRUE(Records<PreloadInfo>("PreloadInfo").count(map->preloadId));
        // Found by the map's own id and not by a field that names it, so a new map needs a spawn
        // record with the same number.
        EXPECT_TRUE(Records<SpawnMonsterInfo>("SpawnMonsterInfo").count(id)) << "the level's shoot moment";
        EXPECT_FALSE(map->skyPrefab.empty());
        EXPECT_GT(map->environment, 0);
        // Has to be fatal, as the next line looks the id up with at(), which throws when it is
        // missing.
        ASSERT_TRUE(mapRoads.count(map->mapRoadId));
        const MapRoadInfo& plan = *mapRoads.at(map->mapRoadId);
        // A plan with a fixed list of roads is checked as a sequence. One without is checked for
        // what the random draw needs.
        if (!plan.defaultRoads.empty()) {
            // The fixed list: an intro segment first, then the loop with the shoot-moment
            // segment and the loop segment after it.
            ASSERT_GE(plan.defaultRoads.size(), 3u);
            std::vector<EMapRoadType> types;
            for (int roadId : plan.defaultRoads) {
                ASSERT_TRUE(roads.count(roadId)) << "road " << roadId;
                EXPECT_EQ(roads.at(roadId)->theme, plan.theme);
                types.push_back(roads.at(roadId)->type);
            }
            EXPECT_EQ(types.front(), EMapRoadType::Intro);
            // The search starts after the intro, and the one for the loop segment starts at the
            // match. Intro, Loop, ShootMoment, ShootMomentLoop passes, while Intro,
            // ShootMomentLoop, ShootMoment fails because no loop segment follows.
            auto sm = std::find(types.begin() + 1, types.end(), EMapRoadType::ShootMoment);
            ASSERT_NE(sm, types.end());
            EXPECT_NE(std::find(sm, types.end(), EMapRoadType::ShootMomentLoop), types.end());
        } else {
            // The random draw: an intro, a shoot-moment and a loop segment to end with.
            EXPECT_NE(plan.introRoad, 0);
            EXPECT_NE(plan.shootMomentRoad, 0);
            EXPECT_NE(plan.shootMomentLoopRoad, 0);
            EXPECT_FALSE(plan.loopRoadTypes.empty());
        }
        // The special segments by id, and a drawable loop.
        const std::pair<int, EMapRoadType> specials[] = {{plan.introRoad, EMapRoadType::Intro},
                                                         {plan.shootMomentRoad, EMapRoadType::ShootMoment},
                                                         {plan.shootMomentLoopRoad, EMapRoadType::ShootMomentLoop}};
        for (const auto& [roadId, type] : specials) {
            // Both 0 and -1 stand for no segment here, so there is nothing to look up.
            if (roadId == 0 || roadId == -1) continue;
            ASSERT_TRUE(roads.count(roadId)) << roadId;
            EXPECT_EQ(roads.at(roadId)->type, type) << roadId;
        }
        // Both lists are flat pairs: loop type k owns the entries 2k and 2k + 1, a lower and an
        // upper bound.
        ASSERT_EQ(plan.loopRoadCounts.size(), 2 * plan.loopRoadTypes.size());
        ASSERT_EQ(plan.loopRoadDifficulties.size(), 2 * plan.loopRoadTypes.size());
        for (std::size_t k = 0; k < plan.loopRoadTypes.size(); ++k) {
            int candidates = 0;
            for (const auto& [roadId, road] : roads) {
                // Adds 1 for each segment with the right type, the plan's theme and a difficulty
                // within the pair, both ends included.
                candidates += static_cast<int>(road->type) == plan.loopRoadTypes[k] && road->theme == plan.theme &&
                              road->difficulty >= plan.loopRoadDifficulties[2 * k] &&
                              road->difficulty <= plan.loopRoadDifficulties[2 * k + 1];
            }
            // A type's draw takes each segment at most twice and never twice in a row.
            int most = plan.loopRoadCounts[2 * k + 1] - 1;
            EXPECT_GE(candidates, 1) << "loop type " << plan.loopRoadTypes[k];
            // The upper count is exclusive, hence the 1 taken off. For a pair {2, 6} up to 5
            // segments are drawn, which takes 3 candidates, since 2 used twice give only 4. A
            // single candidate is enough only while at most 1 is drawn.
            EXPECT_TRUE(most <= 1 || (candidates >= 2 && most <= 2 * candidates))
                << "loop type " << plan.loopRoadTypes[k];
        }
    }
    // Every segment's object list exists and places known props and monsters.
    std::set<EPropsType> placedKinds;
    for (const auto& [roadId, road] : roads) {
        SCOPED_TRACE(road->prefab);
        EXPECT_GT(road->length, 0);
        // Read as a typed document here. The spelling of its members is checked in the last test.
        auto list = Document<std::vector<MapRoadObjectsInfo>>(RoadObjectsPath(road->prefab));
        ASSERT_NE(list, nullptr) << "missing object list";
        ASSERT_FALSE(list->empty());
        // The placements are taken from the first entry of the list, which the assertion before
        // has shown to exist.
        for (const ObjectsDataInfo& o : list->front().props) {
            EXPECT_GE(o.position.size(), 3u);
            EXPECT_GE(o.angle.size(), 3u);
            // The meaning of objectId depends on the type: for a prop it is a PropsInfo id, for a
            // monster it is the number of a monster type.
            if (o.type == EObjectsType::Props) {
                ASSERT_TRUE(props.count(o.objectId)) << "prop " << o.objectId;
                placedKinds.insert(props.at(o.objectId)->type);
            } else {
                ASSERT_EQ(o.type, EObjectsType::Monster);
                bool found = false;
                for (const auto& [mid, m] : monsters) {
                    const auto& themes = m->themes.values();
                    // A monster with no theme list fits every theme. Otherwise the segment's theme
                    // has to be in the list.
                    const bool themed = !m->themes.has_value() ||
                                        std::find(themes.begin(), themes.end(), road->theme) != themes.end();
                    // One match is enough: the placement names only a type, so any monster of that
                    // type that suits the theme will do.
                    found |= static_cast<int>(m->type) == o.objectId && themed;
                }
                EXPECT_TRUE(found) << "no monster of type " << o.objectId << " for theme " << road->theme;
            }
        }
    }
    EXPECT_EQ(placedKinds.size(), 7u) << "every kind of prop is placed on the level's roads";
}

TEST_F(ContentPack, PropsOfEveryKind) {
    auto effects = Records<EffectInfo>("EffectInfo");
    auto stunts = Records<StuntInfo>("StuntInfo");
    // Collected over the whole table, while the level test counts the kinds really placed on
    // roads. Both expect the same seven.
    std::set<EPropsType> kinds;
    for (const auto& [id, p] : Records<PropsInfo>("PropsInfo")) {
        SCOPED_TRACE("PropsInfo " + std::to_string(id));
        kinds.insert(p->type);
        EXPECT_FALSE(p->prefab.empty());
        EXPECT_EQ(p->boxCenter.size(), 3u);
        EXPECT_EQ(p->boxSize.size(), 3u);
        for (int e : p->effectIds) EXPECT_TRUE(effects.count(e)) << "effect " << e;
        // The demands depend on the kind: pickups need an effect, obstacles need to do damage, and
        // a springboard needs its action.
        switch (p->type) {
            case EPropsType::Currency:
            case EPropsType::Magazine:
            case EPropsType::Nitrogen:
            case EPropsType::Medical:
                EXPECT_FALSE(p->effectIds.empty()) << "a pickup gives something";
                break;
            case EPropsType::Obstacles:
                EXPECT_GT(p->maxHpDamage, 0);
                break;
            case EPropsType::Springboard: {
                // The cast gives null if the action is absent or of another class, so the
                // assertion after it covers both.
                auto board = std::dynamic_pointer_cast<PropsSpringboardAction>(p->propsAction);
                ASSERT_NE(board, nullptr);
                EXPECT_GT(board->upForce, 0);
                EXPECT_TRUE(stunts.count(board->stuntId)) << "stunt " << board->stuntId;
                break;
            }
            default:
                break;
        }
    }
    EXPECT_EQ(kinds.size(), 7u);
}

// Walks down from bike to role to gun to bullet. The lookups that a later at() relies on are
// fatal, while the rest only record a failure and let the walk go on.
TEST_F(ContentPack, BikeRiderGunsAndBullets) {
    auto tuning = std::static_pointer_cast<GameConstInfo>(pack_->tables.at("GameConstInfo").front());
    auto defaults = Records<DefaultCharacterInfo>("DefaultCharacterInfo");
    auto roles = Records<RoleInfo>("RoleInfo");
    auto defaultRoles = Records<DefaultRoleInfo>("DefaultRoleInfo");
    auto guns = Records<GunInfo>("GunInfo");
    auto defaultGuns = Records<DefaultGunInfo>("DefaultGunInfo");
    auto bullets = Records<BulletInfo>("BulletInfo");
    auto effects = Records<EffectInfo>("EffectInfo");
    // Being in this set means that a preload record names the document. An animation that exists
    // but is not preloaded fails the checks below.
    std::set<std::string> animations = Preloaded(EMapPreloadJsonType::Animation);
    for (const auto& [id, bike] : Records<CharacterInfo>("CharacterInfo")) {
        SCOPED_TRACE("CharacterInfo " + std::to_string(id));
        ASSERT_TRUE(defaults.count(bike->defaultInfoId));
        const DefaultCharacterInfo& def = *defaults.at(bike->defaultInfoId);
        EXPECT_FALSE(def.prefab.empty());
        EXPECT_TRUE(animations.count(def.animation)) << def.animation;
        EXPECT_FALSE(StateIds(def.animation).empty());
        EXPECT_TRUE(Records<ParkourMonsterFollowInfo>("ParkourMonsterFollowInfo").count(def.followMonsterId));
        EXPECT_EQ(def.centerOfMass.size(), 3u);
        EXPECT_EQ(def.radiusCenter.size(), 3u);
        // Parallel lists: the percentage at a position goes with the prefab at the same position,
        // so the lengths must agree.
        EXPECT_EQ(def.smokingHpPercent.size(), def.smokingHpPrefab.size());
        ASSERT_FALSE(def.roles.empty());
        for (int roleId : def.roles) ASSERT_TRUE(roles.count(roleId)) << "role " << roleId;
    }
    for (const auto& [id, role] : roles) {
        SCOPED_TRACE("RoleInfo " + std::to_string(id));
        EXPECT_GT(role->maxHp, 0);
        ASSERT_TRUE(defaultRoles.count(role->defaultInfoId));
        const DefaultRoleInfo& def = *defaultRoles.at(role->defaultInfoId);
        EXPECT_TRUE(animations.count(def.animation)) << def.animation;
        // Counted afresh for each role, since each has to have at least one gun for the road and
        // two for the shoot moment by itself.
        int roadGuns = 0;
        int shootMomentGuns = 0;
        for (int gunId : def.guns) {
            SCOPED_TRACE("GunInfo " + std::to_string(gunId));
            ASSERT_TRUE(guns.count(gunId));
            const GunInfo& gun = *guns.at(gunId);
            EXPECT_GT(gun.magazineCapacity, 0);
            EXPECT_GT(gun.shootTime, 0);
            ASSERT_TRUE(defaultGuns.count(gun.defaultInfoId));
            const DefaultGunInfo& dg = *defaultGuns.at(gun.defaultInfoId);
            EXPECT_TRUE(animations.count(dg.animation)) << dg.animation;
            std::set<int> states = StateIds(dg.animation);
            // The id of the shot state comes from the tuning record, so the animation of every gun
            // has to use that same number for it.
            EXPECT_TRUE(states.count(tuning->animationGunShoot)) << "the shot state";
            ASSERT_FALSE(dg.actions.empty());
            // Starting at 0 also rules out negative times. Equal times are allowed, so several
            // actions may happen at once.
            int lastTime = 0;
            for (const auto& action : dg.actions) {
                ASSERT_NE(action, nullptr);
                EXPECT_GE(action->time, lastTime) << "timeline in time order";
                lastTime = action->time;
                // The class of the action has to suit the gun's shootType: a bullet launch on a
                // shoot-moment gun fails, and so does a ray on a road gun.
                if (auto launch = std::dynamic_pointer_cast<LaunchBulletAction>(action)) {
                    EXPECT_EQ(dg.shootType, EGunShootType::Normal) << "road guns launch bullets";
                    ASSERT_FALSE(launch->bulletIds.empty());
                    for (int b : launch->bulletIds) EXPECT_TRUE(bullets.count(b)) << "bullet " << b;
                } else if (auto ray = std::dynamic_pointer_cast<RayBulletAction>(action)) {
                    EXPECT_EQ(dg.shootType, EGunShootType::ShootMoment) << "shoot-moment guns fire rays";
                    // The ray names its reload animation by state id, looked up in the animation
                    // document of the same gun.
                    EXPECT_TRUE(states.count(ray->chargeAnimation)) << "the reload state";
                    EXPECT_GT(ray->flySpeed, 0);
                }
            }
            if (dg.shootType == EGunShootType::Normal) ++roadGuns;
            // Only these guns need a charge time and a collimation prefab. Nothing is asked of
            // either on a road gun.
            if (dg.shootType == EGunShootType::ShootMoment) {
                ++shootMomentGuns;
                EXPECT_GT(gun.chargeTime, 0);
                EXPECT_FALSE(dg.shootCollimationPrefab.empty());
            }
        }
        EXPECT_GE(roadGuns, 1);
        EXPECT_GE(shootMomentGuns, 2);
    }
    for (const auto& [id, bullet] : bullets) {
        SCOPED_TRACE("BulletInfo " + std::to_string(id));
        EXPECT_FALSE(bullet->prefab.empty());
        EXPECT_GT(bullet->moveSpeed, 0);
        EXPECT_TRUE(effects.count(bullet->effectId)) << "effect " << bullet->effectId;
        EXPECT_EQ(bullet->offsetPosition.size(), 3u);
    }
}

// Gathers every behaviour that monsters, waves and followers name, compares them with the
// preloaded ones, and then opens each document to check its actions.
TEST_F(ContentPack, MonstersWavesChasersAndBehaviours) {
    auto monsters = Records<MonsterInfo>("MonsterInfo");
    auto grows = Records<MonsterGrowInfo>("MonsterGrowInfo");
    auto waves = Records<ShootMomentMonsterInfo>("ShootMomentMonsterInfo");
    auto effects = Records<EffectInfo>("EffectInfo");
    std::set<std::string> behaviours = Preloaded(EMapPreloadJsonType::Behavior);
    std::set<std::string> animations = Preloaded(EMapPreloadJsonType::Animation);
    std::set<int> levels;
    // The spawn tables refer to the monsterLevel value and not to the id of the growth record, so
    // the values are collected here.
    for (const auto& [id, g] : grows) levels.insert(g->monsterLevel);
    EXPECT_TRUE(levels.count(1));

    std::set<EMonsterType> types;
    std::set<std::string> usedBehaviours;
    for (const auto& [id, m] : monsters) {
        SCOPED_TRACE("MonsterInfo " + std::to_string(id));
        // Must stand before the early `continue` below, or oil drums would be missing from the six
        // types counted after the loop.
        types.insert(m->type);
        EXPECT_FALSE(m->prefabs.empty());
        EXPECT_EQ(m->radiusCenter.size(), 3u);
        EXPECT_EQ(m->attributes.size() % 2, 0u) << "(attribute type, factor) pairs";
        if (m->type == EMonsterType::OilDrum) continue;  // no model script, animation or behaviour
        EXPECT_TRUE(Records<MeshSplitInfo>("MeshSplitInfo").count(m->meshSplitId));
        EXPECT_TRUE(animations.count(m->animation)) << m->animation;
        EXPECT_FALSE(m->behaviors.empty());
        for (const std::string& b : m->behaviors) {
            EXPECT_TRUE(behaviours.count(b)) << b;
            usedBehaviours.insert(b);
        }
    }
    EXPECT_EQ(types.size(), 6u) << "every monster type";

    for (const auto& [id, spawn] : Records<SpawnMonsterInfo>("SpawnMonsterInfo")) {
        SCOPED_TRACE("SpawnMonsterInfo " + std::to_string(id));
        ASSERT_FALSE(spawn->spawnMonsterIds.empty());
        // Three parallel lists, one entry for each wave. Adding a wave means adding its count,
        // level and interval as well.
        EXPECT_EQ(spawn->maxCount.size(), spawn->spawnMonsterIds.size());
        EXPECT_EQ(spawn->monsterLevel.size(), spawn->spawnMonsterIds.size());
        EXPECT_EQ(spawn->boutInterval.size(), spawn->spawnMonsterIds.size());
        // Despite the field's name these are ids of ShootMomentMonsterInfo records, the waves, and
        // not of single monsters.
        for (int w : spawn->spawnMonsterIds) EXPECT_TRUE(waves.count(w)) << "wave " << w;
        for (int level : spawn->monsterLevel) EXPECT_TRUE(levels.count(level)) << "level " << level;
        ASSERT_EQ(spawn->parkourMonsterTypeAndLevel.size() % 2, 0u);
        // The list holds (type, level) pairs, so the levels sit at the odd positions: {3, 1, 5, 2}
        // has the levels 1 and 2 checked.
        for (std::size_t i = 1; i < spawn->parkourMonsterTypeAndLevel.size(); i += 2)
            EXPECT_TRUE(levels.count(spawn->parkourMonsterTypeAndLevel[i]));
    }
    bool boss = false;
    for (const auto& [id, wave] : waves) {
        SCOPED_TRACE("ShootMomentMonsterInfo " + std::to_string(id));
        ASSERT_FALSE(wave->monsterIds.empty());
        for (int m : wave->monsterIds) ASSERT_TRUE(monsters.count(m)) << "monster " << m;
        // The wave repeats the type of its monsters, and this keeps the copy in step with the
        // first monster it lists.
        EXPECT_EQ(wave->monsterType, monsters.at(wave->monsterIds.front())->type);
        boss |= wave->monsterType == EMonsterType::Boss;
        ASSERT_FALSE(wave->behaviors.empty());
        for (const std::string& b : wave->behaviors) {
            EXPECT_TRUE(behaviours.count(b)) << b;
            usedBehaviours.insert(b);
        }
    }
    EXPECT_TRUE(boss) << "the shoot moment has a boss";
    for (const auto& [id, follow] : Records<ParkourMonsterFollowInfo>("ParkourMonsterFollowInfo")) {
        SCOPED_TRACE("ParkourMonsterFollowInfo " + std::to_string(id));
        EXPECT_GT(follow->max, 0);
        EXPECT_EQ(follow->boutCount.size(), 2u);
        EXPECT_EQ(follow->offsetPosition.size(), 2u);
        for (int m : follow->monsterIds) EXPECT_TRUE(monsters.count(m)) << "monster " << m;
        EXPECT_TRUE(behaviours.count(follow->behavior)) << follow->behavior;
        usedBehaviours.insert(follow->behavior);
    }
    // Equality works both ways: a behaviour in use has to be preloaded, and one that is preloaded
    // must be used by a monster, a wave or a follower. Removing the last user means removing the
    // preload entry too.
    EXPECT_EQ(usedBehaviours, behaviours) << "every preloaded behaviour is used";

    // The timelines: in time order, every entry a known class, the ids they name exist,
    // and every behaviour action class is used by some monster.
    std::set<std::string> classes;
    for (const std::string& name : behaviours) {
        SCOPED_TRACE(name);
        auto doc = Document<BehaviorData>(BehaviorPath(name));
        ASSERT_NE(doc, nullptr) << "missing behaviour";
        // The same rule as for guns: times start at 0 or later and never go down, though they may
        // be equal.
        int lastTime = 0;
        for (const auto& action : doc->actions) {
            ASSERT_NE(action, nullptr);
            EXPECT_GE(action->time, lastTime);
            lastTime = action->time;
            // Collects the JSON names of the classes in use, for the count after the loop.
            classes.insert(action->type);
            // Each of the four casts gives null for other classes, so an action meets only the
            // checks meant for its own class.
            if (auto summon = std::dynamic_pointer_cast<SummonAction>(action)) {
                // A summon names a whole wave, not one monster.
                EXPECT_TRUE(waves.count(summon->summonId)) << "summon " << summon->summonId;
            }
            if (auto defence = std::dynamic_pointer_cast<DefenseWalkAction>(action)) {
                EXPECT_TRUE(effects.count(defence->effectId)) << "defence effect " << defence->effectId;
            }
            if (auto spawn = std::dynamic_pointer_cast<SpawnPositionAction>(action)) {
                EXPECT_EQ(spawn->minOffset.size(), 3u);
                EXPECT_EQ(spawn->maxOffset.size(), 3u);
            }
            if (auto camera = std::dynamic_pointer_cast<MonsterFeatureCameraAction>(action)) {
                EXPECT_EQ(camera->position.size(), 3u);
                EXPECT_EQ(camera->angle.size(), 3u);
            }
        }
    }
    // Fifteen is the number of behaviour classes in kActionNames, so a class registered there also
    // needs a document that uses it, and this count has to follow.
    EXPECT_EQ(classes.size(), 15u) << ::testing::PrintToString(classes);
}

TEST_F(ContentPack, EffectsSkillsStuntsAndEquipment) {
    auto tuning = std::static_pointer_cast<GameConstInfo>(pack_->tables.at("GameConstInfo").front());
    auto effects = Records<EffectInfo>("EffectInfo");
    auto skills = Records<SkillInfo>("SkillInfo");
    auto stunts = Records<StuntInfo>("StuntInfo");
    std::set<EEffectType> types;
    for (const auto& [id, e] : effects) {
        SCOPED_TRACE("EffectInfo " + std::to_string(id));
        types.insert(e->type);
        // `param` has no fixed meaning: the effect's type decides which table its id belongs to. A
        // new type whose param is an id needs a case here, as the default checks nothing.
        switch (e->type) {
            case EEffectType::SpeedUp:
                EXPECT_TRUE(Records<SpeedInfo>("SpeedInfo").count(e->param));
                break;
            case EEffectType::MonsterRepel:
                EXPECT_TRUE(Records<HitInfo>("HitInfo").count(e->param));
                break;
            case EEffectType::NeuroVirus:
                EXPECT_TRUE(Records<ColorInfo>("ColorInfo").count(e->param));
                break;
            case EEffectType::MonsterRelativeForce:
                EXPECT_TRUE(Records<RelativeForceInfo>("RelativeForceInfo").count(e->param));
                break;
            case EEffectType::ContinueDamage:
                // Repeated damage needs both an interval and a total time, so neither may be left
                // at 0.
                EXPECT_GT(e->intervalDuration, 0);
                EXPECT_GT(e->duration, 0);
                break;
            default:
                break;
        }
    }
    EXPECT_EQ(types.size(), 11u) << "every effect kind";
    for (const auto& [id, f] : Records<RelativeForceInfo>("RelativeForceInfo")) {
        // A childId of 0 ends the chain, and any other value has to be a record of the same table.
        EXPECT_TRUE(f->childId == 0 || Records<RelativeForceInfo>("RelativeForceInfo").count(f->childId));
        EXPECT_LE(f->minX, f->maxX);
    }
    for (const auto& [id, skill] : skills) {
        SCOPED_TRACE("SkillInfo " + std::to_string(id));
        for (int e : skill->selfEffectIds) EXPECT_TRUE(effects.count(e)) << "effect " << e;
        for (int e : skill->enemyEffectIds) EXPECT_TRUE(effects.count(e)) << "effect " << e;
        // Goes one step further than the ids: the skill's first enemy effect is looked up, and its
        // param has to be a stunt.
        if (skill->type == ESkillType::GroundShockWave) {
            ASSERT_FALSE(skill->enemyEffectIds.empty());
            EXPECT_TRUE(stunts.count(effects.at(skill->enemyEffectIds.front())->param)) << "the jump's stunt";
        }
        if (skill->type == ESkillType::CharacterHp) {
            // One effect for each condition, so the two lists must be equally long.
            EXPECT_EQ(skill->selfEffectIds.size(), skill->conditions.size());
        }
    }
    // The tuning record names this skill by id. The check is fatal because the two lines after it
    // look the skill up.
    ASSERT_TRUE(skills.count(tuning->oilDrumSkillId)) << "the oil drum's explosion";
    EXPECT_FALSE(skills.at(tuning->oilDrumSkillId)->conditions.empty());
    EXPECT_FALSE(skills.at(tuning->oilDrumSkillId)->enemyEffectIds.empty());
    for (const auto& [id, stunt] : stunts) {
        // An effectId of 0 means that the stunt has no effect.
        EXPECT_TRUE(stunt->effectId == 0 || effects.count(stunt->effectId)) << "StuntInfo " << id;
        EXPECT_GT(stunt->timeScale, 0);
    }
    for (int e : tuning->enterEffectSpeedEffectId) EXPECT_TRUE(effects.count(e)) << "entry boost " << e;
    for (int e : tuning->parkourReviveEffectIds) EXPECT_TRUE(effects.count(e)) << "revival " << e;
    for (int e : tuning->shootMomentReviveEffectIds) EXPECT_TRUE(effects.count(e)) << "revival " << e;

    std::set<int> groups;
    for (const auto& [id, piece] : Records<DefaultEquipmentInfo>("DefaultEquipmentInfo")) {
        SCOPED_TRACE("DefaultEquipmentInfo " + std::to_string(id));
        groups.insert(piece->skillGroup);
        EXPECT_FALSE(piece->path.empty());
        EXPECT_FALSE(piece->node.empty());
        EXPECT_EQ(piece->position.size(), 3u);
        EXPECT_GT(piece->scale, 0);
        for (int e : piece->effectIds) EXPECT_TRUE(effects.count(e)) << "effect " << e;
        for (int s : piece->skillIds) EXPECT_TRUE(skills.count(s)) << "skill " << s;
        // The numbered groups ask for different fields: a turret needs a bullet and a firing
        // interval, the groups below need durability or hit points.
        if (piece->skillGroup == 6) {  // turret
            EXPECT_TRUE(Records<BulletInfo>("BulletInfo").count(piece->bulletId));
            EXPECT_GT(piece->bulletIntTime, 0);
        }
        if (piece->skillGroup == 1 || piece->skillGroup == 4) {  // shovel, blade
            EXPECT_GT(piece->durability, 0);
        }
        if (piece->skillGroup == 3) {  // armour
            EXPECT_GT(piece->maxHp, 0);
        }
    }
    // An exact match, so a group that disappears from the table fails here, and so does a new one
    // until it is added to this set.
    EXPECT_EQ(groups, (std::set<int>{1, 2, 3, 4, 5, 6})) << "shovel, front gun, armour, blade, rear jet, turret";
}

// Checks that references between guns, items, stages, chapters and maps lead to an existing
// record. It does not check that they agree with one another, such as a chapter's start stage
// naming that same chapter.
TEST_F(ContentPack, MetaTablesReferenceEachOther) {
    auto guns = Records<GunInfo>("GunInfo");
    auto items = Records<ItemInfo>("ItemInfo");
    auto stages = Records<StageInfo>("StageInfo");
    auto chapters = Records<ChapterInfo>("ChapterInfo");
    // A gunInfo of 0 marks an item that is not a gun.
    for (const auto& [id, item] : items) EXPECT_TRUE(item->gunInfo == 0 || guns.count(item->gunInfo)) << id;
    for (const auto& [id, up] : Records<ItemUpgradeInfo>("ItemUpgradeInfo")) {
        EXPECT_TRUE(items.count(up->itemId)) << id;
        EXPECT_TRUE(guns.count(up->gunId)) << id;
    }
    for (const auto& [id, up] : Records<CharacterInfoUpgrade>("CharacterInfoUpgrade"))
        EXPECT_TRUE(Records<CharacterInfo>("CharacterInfo").count(up->chaId)) << id;
    for (const auto& [id, chapter] : chapters) EXPECT_TRUE(stages.count(chapter->startStageId)) << id;
    for (const auto& [id, stage] : stages) {
        EXPECT_TRUE(chapters.count(stage->chapterId)) << id;
        EXPECT_TRUE(Records<MapInfo>("MapInfo").count(stage->mapId)) << id;
        for (int roll : stage->rollGroupId) EXPECT_TRUE(Records<RollInfo>("RollInfo").count(roll)) << id;
    }
}

TEST_F(ContentPack, DocumentsReadWithKnownMembers) {
    // Each path goes with the reflected type of its whole document, so one loop can check all
    // three kinds. Animations and road lists start as arrays, a behaviour as a single record.
    std::vector<std::pair<std::string, const ValueType*>> docs;
    for (const std::string& name : Preloaded(EMapPreloadJsonType::Animation))
        docs.emplace_back(AnimationPath(name), &engine::ValueTypeOf<std::vector<AnimationStateData>>());
    for (const std::string& name : Preloaded(EMapPreloadJsonType::Behavior))
        docs.emplace_back(BehaviorPath(name), &engine::ValueTypeOf<BehaviorData>());
    for (const auto& [id, road] : Records<RoadDataInfo>("RoadDataInfo"))
        docs.emplace_back(RoadObjectsPath(road->prefab), &engine::ValueTypeOf<std::vector<MapRoadObjectsInfo>>());
    ASSERT_FALSE(docs.empty());
    for (const auto& [path, type] : docs) {
        SCOPED_TRACE(path);
        std::string text;
        ASSERT_TRUE(ReadText(path, text)) << "missing document";
        Tree tree;
        ASSERT_TRUE(engine::json::Parse(text, tree));
        std::vector<std::string> errors;
        // The counterpart for documents of the member check on the tables. It starts with an empty
        // path, so an error shows only the position within the file, and the trace above names the
        // file.
        CheckMembers(tree, *type, "", errors);
        EXPECT_TRUE(errors.empty()) << ::testing::PrintToString(errors);
    }
    // Animation states: unique ids, a state to fall back to, entries in time order.
    for (const std::string& name : Preloaded(EMapPreloadJsonType::Animation)) {
        SCOPED_TRACE(name);
        auto states = Document<std::vector<AnimationStateData>>(AnimationPath(name));
        ASSERT_NE(states, nullptr);
        std::set<int> ids;
        bool idle = false;
        for (const AnimationStateData& s : *states) {
            EXPECT_TRUE(ids.insert(s.id).second) << "duplicate state " << s.id;
            // One state of the idle type anywhere in the document is enough, whatever its id.
            idle |= s.type == ECharacterStateType::Idle;
            ASSERT_FALSE(s.animations.empty());
            // Starts at 1 so that each entry is compared with the one before it. A state with a
            // single animation passes without a comparison, and equal times are allowed.
            for (std::size_t i = 1; i < s.animations.size(); ++i)
                EXPECT_LE(s.animations[i - 1].time, s.animations[i].time);
        }
        EXPECT_TRUE(idle);
    }
}

}  // namespace

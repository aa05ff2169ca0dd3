#pragma once
// The program's constants: asset paths of the configuration tables, template and image
// folders, tags, layers, unit factors, player-preference key names, and the live tuning
// record.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "config/GameConstInfo.h"
#include "engine/core/Vector3.h"

namespace ZanGame {

// The kinds of asset path joining; defined with the joiners in assets/GameLoaderUtility.h.
enum class EJointStringType : std::int32_t;

class GameConst {
public:
    GameConst() = delete;

    // ---- configuration tables ("Config/" + file name) ----
    static constexpr std::string_view GAME_CONST_INFO_PATH = "Config/GameConstInfo.json.txt";
    static constexpr std::string_view MONSTER_GROW_INFO_PATH = "Config/MonsterGrowInfo.json.txt";
    static constexpr std::string_view MAP_INFO_PATH = "Config/MapInfo.json.txt";
    static constexpr std::string_view CHARACTER_INFO_PATH = "Config/CharacterInfo.json.txt";
    static constexpr std::string_view CHARACTER_INFO_UPGRADE_PATH = "Config/CharacterInfoUpgrade.json.txt";
    static constexpr std::string_view BULLET_INFO_PATH = "Config/BulletInfo.json.txt";
    static constexpr std::string_view EFFECT_INFO_PATH = "Config/EffectInfo.json.txt";
    static constexpr std::string_view MAP_ROAD_INFO_PATH = "Config/MapRoadInfo.json.txt";
    static constexpr std::string_view ROAD_DATA_INFO_PATH = "Config/RoadsDataInfo.json.txt";
    static constexpr std::string_view PROPS_INFO_PATH = "Config/PropsInfo.json.txt";
    static constexpr std::string_view GUN_INFO_PATH = "Config/GunInfo.json.txt";
    static constexpr std::string_view GUIDE_INFO_PATH = "Config/GuideInfo.json.txt";
    static constexpr std::string_view ITEM_INFO_PATH = "Config/ItemInfo.json.txt";
    static constexpr std::string_view ITEM_UPGRADE_PATH = "Config/ItemUpgrade.json.txt";
    static constexpr std::string_view ROLE_INFO_PATH = "Config/RoleInfo.json.txt";
    static constexpr std::string_view SPAWN_MONSTER_INFO_PATH = "Config/SpawnMonsterInfo.json.txt";
    static constexpr std::string_view EQUIPMENT_INFO_PATH = "Config/DefaultEquipmentInfo.json.txt";
    static constexpr std::string_view PARKOUR_MONSTER_FOLLOW_INFO_PATH = "Config/ParkourMonsterFollowInfo.json.txt";
    static constexpr std::string_view PRELOAD_INFO_PATH = "Config/PreloadInfo.json.txt";
    static constexpr std::string_view STUNT_INFO_PATH = "Config/StuntInfo.json.txt";
    static constexpr std::string_view MESH_SPLIT_INFO_PATH = "Config/MeshSplitInfo.json.txt";
    static constexpr std::string_view GRAPHICS_DEVICE_INFO_PATH = "Config/GraphicsDeviceInfo.json.txt";
    static constexpr std::string_view DEFAULT_CHARACTER_INFO_PATH = "Config/DefaultCharacterInfo.json.txt";
    static constexpr std::string_view DEFAULT_GUN_INFO_PATH = "Config/DefaultGunInfo.json.txt";
    static constexpr std::string_view MONSTER_INFO_PATH = "Config/MonsterInfo.json.txt";
    static constexpr std::string_view DEFAULT_ROLE_INFO_PATH = "Config/DefaultRoleInfo.json.txt";
    static constexpr std::string_view SKILL_INFO_PATH = "Config/SkillInfo.json.txt";
    static constexpr std::string_view CHAPTER_INFO_PATH = "Config/ChapterInfo.json.txt";
    static constexpr std::string_view STAGE_INFO_PATH = "Config/StageInfo.json.txt";
    static constexpr std::string_view HIT_INFO_PATH = "Config/HitInfo.json.txt";
    static constexpr std::string_view COLOR_INFO_PATH = "Config/ColorInfo.json.txt";
    static constexpr std::string_view RELATIVE_FORCE_INFO_PATH = "Config/RelativeForceInfo.json.txt";
    static constexpr std::string_view ROLL_INFO_PATH = "Config/RollInfo.json.txt";
    static constexpr std::string_view SPEED_INFO_PATH = "Config/SpeedInfo.json.txt";
    static constexpr std::string_view SHOOT_MOMENT_MONSTER_INFO_PATH = "Config/ShootMomentMonsterInfo.json.txt";
    static constexpr std::string_view QUESTION_INFO_PATH = "Config/QuestionInfo.json.txt";
    // Names a table that is never loaded.
    static constexpr std::string_view OIL_DRUM_INFO_PATH = "Config/OilDrumInfo.json.txt";

    // ---- folders and suffixes ----
    static constexpr std::string_view ANIMATION_PATH = "Config/Animation/";
    static constexpr std::string_view BEHAVIOR_SKILL_PATH = "Config/Behavior/";
    static constexpr std::string_view CONFIG_PATH = "Config/";
    static constexpr std::string_view JSON_SUFFIX = ".json.txt";
    static constexpr std::string_view ENEMY_HP_PATH = "Prefabs/hp/EnemyHp.prefab";
    static constexpr std::string_view ENEMY_HP_NUMBER_PATH = "Prefabs/hp/EnemyHpNumber.prefab";
    static constexpr std::string_view SELF_HP_NUMBER_PATH = "Prefabs/hp/SelfHpNumber.prefab";
    static constexpr std::string_view COMBAT_UI_VIEW_PATH = "Prefabs/combat/CombatUIView.prefab";
    static constexpr std::string_view CHARACTER_PATH = "Prefabs/character/";
    static constexpr std::string_view MAP_ROAD_PATH = "Prefabs/map/";
    static constexpr std::string_view EFFECT_PATH = "Prefabs/effect/";
    static constexpr std::string_view MONSTER_PATH = "Prefabs/monster/";
    static constexpr std::string_view BULLET_PATH = "Prefabs/bullet/";
    static constexpr std::string_view PROPS_PATH = "Prefabs/props/";
    static constexpr std::string_view GUN_PATH = "Prefabs/gun/";
    static constexpr std::string_view COMBAT_PATH = "Prefabs/combat/";
    static constexpr std::string_view ENVIRONMENT_PATH = "Prefabs/mapEnvironment/";
    static constexpr std::string_view PREFAB_SUFFIX = ".prefab";
    static constexpr std::string_view IMAGE_COMBAT_PATH = "Images/combat/";
    static constexpr std::string_view IMAGE_ROLE_PATH = "Images/Role/";
    static constexpr std::string_view IMAGE_BATTLE_PATH = "Images/Battle/";
    static constexpr std::string_view IMAGE_MAIN_PATH = "Images/Main/";
    static constexpr std::string_view IMAGE_ITEM_PATH = "Images/Item/";
    static constexpr std::string_view IMAGE_SUFFIX = ".png";
    static constexpr std::string_view CHARACTER_CAMERA_PREFAB = "characterCamera";

    // ---- asset path joiners ----
    // Forward to the combat loader's joiners (defined in the assets library,
    // assets/GameLoaderUtility.cpp; link game_assets to use them).
    static std::string JointPrefab(std::string_view name, EJointStringType kind);
    static std::string JointJson(std::string_view name, EJointStringType kind);
    static std::string JointImage(std::string_view name, EJointStringType kind);

    // ---- tags ----
    static constexpr std::string_view TAG_CHARACTER = "Character";
    static constexpr std::string_view TAG_OBSTACLES = "Obstacles";
    static constexpr std::string_view TAG_HEAD_SHOT = "HeadShot";
    static constexpr std::string_view TAG_EQUIPMENT = "Equipment";
    static constexpr std::string_view TAG_MONSTER = "Monster";

    // ---- layers ----
    static constexpr std::string_view LAYER_PROPS = "Props";
    static constexpr std::string_view LAYER_MAP = "Map";
    static constexpr std::string_view LAYER_MONSTER = "Monster";
    static constexpr std::string_view LAYER_CHARACTER = "Character";
    static constexpr std::string_view LAYER_EFFECT = "Effect";
    static constexpr std::string_view LAYER_BULLET = "Bullet";
    static constexpr std::string_view LAYER_MONSTER_DEAD = "MonsterDead";
    static constexpr std::string_view LAYER_CHARACTER_FLY = "CharacterFly";
    static constexpr std::string_view LAYER_COLLISION = "Collision";

    // ---- numbers ----
    static constexpr float TO_SECOND = 0.001f;           // milliseconds to seconds
    static constexpr std::int32_t TO_MILLISECOND = 1000;  // seconds to milliseconds
    static constexpr std::int32_t DURATION = 1000000000;  // a duration without end (ms)
    static constexpr float MAX_NUMBER = 999999.0f;       // a value standing for no limit
    // The easing speed used for an immediate time-scale change.
    static constexpr float timeScaleTransitionTime = 20000.0f;

    // ---- player-preference key names ----
    // The Facebook access token is kept under this name in protected storage only.
    static constexpr std::string_view KEY_FACEBOOK_TOKEN = "facebook_token";
    static constexpr std::string_view KEY_FACEBOOK_USERID = "facebook_userid";
    // Binding state; the value "facebook_bindSuccess" means bound.
    static constexpr std::string_view KEY_FACEBOOK_BINDSUC = "facebook_bindsuc";
    static constexpr std::string_view KEY_USERID = "KEY_USERID";  // the guest user id
    // 1 once the first-run analytics node was reported.
    static constexpr std::string_view KEY_ANALYTICS_DEVICE = "key_analytics_device";

    // ---- static values ----
    // The point in a monster's own space at which its cut effect is placed.
    static constexpr engine::Vector3 monsterCutPosition{0.0f, 1.0f, 0.0f};
    // The tuning record (id 1); null until the start-up table stage sets it. Set once,
    // on the main thread, and read directly by gameplay code.
    static std::shared_ptr<GameConstInfo> gameConstInfo;
};

}  // namespace ZanGame

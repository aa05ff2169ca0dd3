/*
 * Fills the shared JSON settings from three constant tables that pair an action name with a
 * function registering one class under one base. The constructor creates the collections, runs
 * through the tables, lists the base types and hands the collections to the converter. Each entry
 * ends up in the same non-template Register, which keeps the settings and the two lookup maps in
 * step. After UnInit that function refuses further names.
 */
#include "config/CustomJsonUtility.h"

#include "config/ActionRecords.h"

namespace ZanGame {

namespace {

using Registrar = bool (*)(CustomJsonUtility&, std::string_view);

// Reduces a base and class pair to a plain function pointer, so entries for unrelated classes fit
// in one constexpr array.
template <class Base, class Derived>
bool Add(CustomJsonUtility& utility, std::string_view name) {
    return utility.Register<Base, Derived>(name);
}

struct NamedAction {
    std::string_view name;
    Registrar add;
};

// The gun actions.
constexpr NamedAction kGunActions[] = {
    {"LaunchBulletAction", &Add<GunAction, LaunchBulletAction>},
    {"RayBulletAction", &Add<GunAction, RayBulletAction>},
};

// The behaviour actions.
constexpr NamedAction kBehaviorActions[] = {
    {"EnterAction", &Add<BehaviorAction, EnterAction>},
    {"MonsterMoveAction", &Add<BehaviorAction, MonsterMoveAction>},
    {"DefenseWalkAction", &Add<BehaviorAction, DefenseWalkAction>},
    {"MonsterEnterAction", &Add<BehaviorAction, MonsterEnterAction>},
    {"ResetAction", &Add<BehaviorAction, ResetAction>},
    {"IdleTurnAction", &Add<BehaviorAction, IdleTurnAction>},
    {"SearchEnemyAction", &Add<BehaviorAction, SearchEnemyAction>},
    {"SpawnPositionAction", &Add<BehaviorAction, SpawnPositionAction>},
    {"AttackAction", &Add<BehaviorAction, AttackAction>},
    {"MonsterHorizontalMoveAction", &Add<BehaviorAction, MonsterHorizontalMoveAction>},
    {"JumpAction", &Add<BehaviorAction, JumpAction>},
    {"MonsterFeatureCameraAction", &Add<BehaviorAction, MonsterFeatureCameraAction>},
    {"TurnDownAction", &Add<BehaviorAction, TurnDownAction>},
    {"SummonAction", &Add<BehaviorAction, SummonAction>},
    {"AttackReadyAction", &Add<BehaviorAction, AttackReadyAction>},
};

// The props actions.
constexpr NamedAction kPropsActions[] = {
    {"springboard", &Add<PropsAction, PropsSpringboardAction>},
};

}  // namespace

CustomJsonUtility::CustomJsonUtility()
    : typeToName(std::make_shared<ActionTypeToName>()),
      nameToType(std::make_shared<ActionNameToType>()),
      baseTypes(std::make_shared<ActionBaseTypes>()),
      jsonSerializerSettings(std::make_shared<engine::json::Settings>()) {
    // The result is ignored, so a refused entry does not keep the ones after it from being
    // registered.
    for (const NamedAction& a : kGunActions) a.add(*this, a.name);
    for (const NamedAction& a : kBehaviorActions) a.add(*this, a.name);
    for (const NamedAction& a : kPropsActions) a.add(*this, a.name);
    *baseTypes = {&engine::TypeInfoOf<CharacterStateAction>(), &engine::TypeInfoOf<BehaviorAction>(),
                  &engine::TypeInfoOf<GunAction>(), &engine::TypeInfoOf<PropsAction>()};
    // Comes last, so the collections handed over already hold the names and the bases.
    characterDataConverter = std::make_shared<CharacterDataConverter>(typeToName, nameToType, baseTypes);
}

bool CustomJsonUtility::Register(const engine::TypeInfo& base, const engine::TypeInfo& cls, std::string_view name) {
    if (!nameToType || !typeToName || !jsonSerializerSettings) {
        engine::Log::Error("CustomJsonUtility: \"{0}\" registered after the settings were dropped", name);
        return false;
    }
    if (nameToType->find(name) != nameToType->end()) {
        engine::Log::Error("CustomJsonUtility: the action name \"{0}\" is registered twice", name);
        return false;
    }
    // A class keeps a single name: registering JumpAction again as "Jump" passes the name check
    // above but stops here.
    if (typeToName->count(std::type_index(*cls.cppType)) != 0) {
        engine::Log::Error("CustomJsonUtility: the action class {0} is registered twice", cls.qualifiedName);
        return false;
    }
    // The settings go first. If they refuse, neither map has been touched and all three still
    // agree.
    if (!jsonSerializerSettings->Register(base, cls, name)) return false;
    // Only the address of cls is kept, so the type info must outlive the map.
    nameToType->emplace(std::string(name), &cls);
    typeToName->emplace(std::type_index(*cls.cppType), std::string(name));
    return true;
}

void CustomJsonUtility::UnInit() {
    jsonSerializerSettings.reset();
    characterDataConverter.reset();
    // The collections are shared, so they are emptied before being released; another holder then
    // sees no stale names.
    if (typeToName) typeToName->clear();
    if (nameToType) nameToType->clear();
    if (baseTypes) baseTypes->clear();
    typeToName.reset();
    nameToType.reset();
    baseTypes.reset();
}

}  // namespace ZanGame

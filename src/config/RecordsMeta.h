/*
 * Holds rows of the config tables as plain data: each struct adds public fields to InfoData, has
 * no methods of its own, and is followed by a ZAN_RECORD_DERIVED line that names its base and
 * repeats its fields. The two lists have to stay in step when a field is added, renamed or
 * removed. Links such as chapterId are bare integers, and nothing here checks that they lead to a
 * record or that a number is in range. Numbers start at 0 and strings and lists start empty, so an
 * unset field looks the same as one set to that value.
 */
#pragma once
// Configuration records that serve the scripts' screens (items, chapters, stages, guides,
// questionnaires) and the device quality table.

#include <cstdint>
#include <string>
#include <vector>

#include "config/ConfigEnums.h"
#include "config/InfoData.h"
#include "engine/core/Reflection.h"

namespace ZanGame {

// "Config/GuideInfo.json.txt": tutorial steps.
struct GuideInfo : InfoData {
    std::int32_t startPoint = 0;
    std::int32_t endPoint = 0;
    std::int32_t closePoint = 0;
    std::string premise;
    std::string nextGuide;
    std::int32_t clickToNext = 0;
    std::int32_t callToNext = 0;
    std::string customEvent;
    std::int32_t conditionToNextKey = 0;
    std::string guideWindowName;
    std::string guideObjectName;
    std::string guideItemName;
    std::string tipContent;
    // The list starts empty and its length is not fixed by the type, so check the size before
    // reading an entry by index.
    std::vector<std::int32_t> tipContentPos;
    float maskAlpha = 0;
};
ZAN_RECORD_DERIVED(GuideInfo, InfoData, startPoint, endPoint, closePoint, premise, nextGuide, clickToNext, callToNext,
                   customEvent, conditionToNextKey, guideWindowName, guideObjectName, guideItemName, tipContent,
                   tipContentPos, maskAlpha)

// "Config/ItemInfo.json.txt": an inventory item.
struct ItemInfo : InfoData {
    std::string name;
    std::int32_t type = 0;
    // The braces give the enum its zero value; without them a default-built record would hold an
    // indeterminate quality.
    EItemQuality quality{};
    std::string icon;
    std::string description;
    std::int32_t slot = 0;
    std::string composeItem;
    std::int32_t maxLevel = 0;
    std::int32_t gunInfo = 0;
};
ZAN_RECORD_DERIVED(ItemInfo, InfoData, name, type, quality, icon, description, slot, composeItem, maxLevel, gunInfo)

// "Config/ItemUpgrade.json.txt": an item level.
struct ItemUpgradeInfo : InfoData {
    std::int32_t itemId = 0;
    // Level and Power start with a capital, unlike the other fields, and the registration below
    // uses the same spelling, so a rename has to change both places.
    std::int32_t Level = 0;
    std::int32_t cost = 0;
    std::vector<std::int32_t> itemCost;
    std::int32_t gunId = 0;
    std::int32_t Power = 0;
    std::vector<float> attribute;  // attribute values of the level
};
ZAN_RECORD_DERIVED(ItemUpgradeInfo, InfoData, itemId, Level, cost, itemCost, gunId, Power, attribute)

// "Config/ChapterInfo.json.txt".
struct ChapterInfo : InfoData {
    std::string name;
    std::string icon1;
    std::string icon2;
    std::int32_t resurgence = 0;
    std::string description;
    std::vector<std::int32_t> rewards;
    std::int32_t startStageId = 0;
    std::int32_t stageCount = 0;
    std::int32_t nextId = 0;
};
ZAN_RECORD_DERIVED(ChapterInfo, InfoData, name, icon1, icon2, resurgence, description, rewards, startStageId,
                   stageCount, nextId)

// "Config/StageInfo.json.txt".
struct StageInfo : InfoData {
    std::string name;
    std::vector<std::int32_t> valueScope;
    std::int32_t chapterId = 0;
    std::int32_t nextStageId = 0;
    float killMultiple = 0;
    float dollarMultiple = 0;
    std::vector<std::int32_t> rewards;
    // This list and the two after it are independent vectors; nothing in the struct ties their
    // lengths together, so code that pairs entries by index must compare sizes first.
    std::vector<std::int32_t> randomNum;
    std::vector<std::int32_t> randomRewards;
    std::vector<std::int32_t> rollGroupId;
    std::int32_t mapId = 0;
};
ZAN_RECORD_DERIVED(StageInfo, InfoData, name, valueScope, chapterId, nextStageId, killMultiple, dollarMultiple,
                   rewards, randomNum, randomRewards, rollGroupId, mapId)

// "Config/RollInfo.json.txt".
struct RollInfo : InfoData {
    std::vector<std::int32_t> value;
    std::int32_t weight = 0;
};
ZAN_RECORD_DERIVED(RollInfo, InfoData, value, weight)

// "Config/QuestionInfo.json.txt": a questionnaire question.
struct QuestionInfo : InfoData {
    std::int32_t type = 0;
    std::int32_t maxChoice = 0;
    std::string conChar;
    std::string title;
    std::vector<std::string> choices;
    std::string other;
};
ZAN_RECORD_DERIVED(QuestionInfo, InfoData, type, maxChoice, conChar, title, choices, other)

// "Config/GraphicsDeviceInfo.json.txt": quality level by device.
struct GraphicsDeviceInfo : InfoData {
    std::vector<std::string> deviceName;     // graphics device names
    std::vector<std::string> deviceCpuName;  // processor names
    // Starts at the enum's zero value, so zero alone cannot show that no level was given.
    EQualityLevel qualityLevel{};
};
ZAN_RECORD_DERIVED(GraphicsDeviceInfo, InfoData, deviceName, deviceCpuName, qualityLevel)

}  // namespace ZanGame

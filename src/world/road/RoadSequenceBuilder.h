#pragma once
// RoadSequenceBuilder: turns a level's road record into the run's list of segments, as the
// combat resource loader's road-sequence builder (GameLoaderUtility::SetRoadSequenceBuilder):
// either the level's fixed default list (its first entry the intro segment) or a random
// draw of loop segments by type, count, difficulty and theme, shuffled and with adjacent
// repeats moved apart, followed by the shoot-moment segment and its loop segment.
//
// Random numbers come from the engine's one seeded generator, so runs with the same seed
// lay the same road. The draw of one loop segment is bounded: after MAX_PICKS rejected
// picks it takes the first candidate in the difficulty range that passes the repeat
// rule, or none, and logs. The searches reuse the loader's two work lists
// (findTypeRoadDataInfos, findDifficultyRoadDataInfos) and return them; callers copy what
// they keep.

#include <cstdint>
#include <memory>
#include <vector>

#include "assets/GameLoaderUtility.h"
#include "config/RecordsMap.h"
#include "engine/core/Random.h"

namespace ZanGame {

class RoadSequenceBuilder {
public:
    using RoadList = std::vector<std::shared_ptr<RoadDataInfo>>;
    using Road = std::shared_ptr<RoadDataInfo>;

    // Rejected picks after which the draw of one loop segment gives up drawing.
    static constexpr int MAX_PICKS = 64;

    // Installs the builder as the combat loader's road-sequence builder.
    static void Install();

    explicit RoadSequenceBuilder(GameLoaderUtility& loader) : loader_(loader) {}

    // Builds `roads` and `introRoadInfo` of the record (the loader gives each run its
    // own copy of the record and dresses each occurrence with its environment).
    void InitMapRoadInfo(MapRoadInfo& mapRoadInfo, std::int32_t environment);
    const RoadList& GetRoadDataInfoByIds(const std::vector<std::int32_t>& ids);
    RoadList GetParkourLoopRoad(const MapRoadInfo& mapRoadInfo);
    RoadList RandomParkourLoopRoad(std::int32_t type, std::int32_t theme, std::int32_t length,
                                   std::int32_t minDifficulties, std::int32_t maxDifficulties);
    RoadList RandomRarkourLoopRoad(const RoadList& list);
    template <class T>
    std::vector<T> GetRandomSortList(const std::vector<T>& list);
    std::vector<int>& GetRandomNum(std::vector<int>& num);
    Road GetShootMomentRoad(const MapRoadInfo& info);
    Road GetShootMomentLoopRoad(const MapRoadInfo& info);
    Road GetIntroRoad(const MapRoadInfo& info);
    Road GetRoadDataToTypeAndValue(std::int32_t type, std::int32_t theme, std::int32_t value);
    const RoadList& GetRoadDataInfoToType(std::int32_t type, std::int32_t theme);
    const RoadList& GetRoadDataInfoToDifficulty(const RoadList& list, std::int32_t difficulty);
    Road RandomRoadDataInfo(const RoadList& list, std::int32_t minDifficulties, std::int32_t maxDifficulties);
    Road RandomRoadDataInfo(const RoadList& list);
    Road RandomRoadDataInfo(std::int32_t type, std::int32_t theme);
    // The repeat rule: the pick exists, differs from the last entry and is in the list
    // fewer than twice.
    static bool CheckRoadDataInfo(const RoadList& currentRoadDataInfos, const Road& roadDataInfo);

private:
    GameLoaderUtility& loader_;
};

template <class T>
std::vector<T> RoadSequenceBuilder::GetRandomSortList(const std::vector<T>& list) {
    std::vector<T> out;
    out.reserve(list.size());
    for (const T& item : list) {
        // Never behind the current last element: the range is [0, count).
        const int at = engine::Random::Range(0, static_cast<int>(out.size()));
        out.insert(out.begin() + at, item);
    }
    return out;
}

}  // namespace ZanGame

/*
 * Fills a road record with the ordered segments of one run. InitMapRoadInfo either resolves a
 * fixed id list or draws loop segments per type, shuffles them and appends the shoot-moment
 * segments. The draws narrow the road records in two steps, by type and theme and then by
 * difficulty, and CheckRoadDataInfo accepts or rejects each pick. The filter methods hand back
 * references to lists owned by the loader, which the next search of the same kind overwrites. The
 * order of the random draws matters too: moving one changes the road that a given seed produces.
 */
#include "world/road/RoadSequenceBuilder.h"

#include <algorithm>

#include "config/DataManager.h"
#include "engine/core/Log.h"

namespace ZanGame {

// The loader is looked up when the callback runs, not at installation, so this may be called
// before a loader exists. Without one the record is left as it was.
void RoadSequenceBuilder::Install() {
    GameLoaderUtility::SetRoadSequenceBuilder([](MapRoadInfo& info, std::int32_t environment) {
        if (GameLoaderUtility* loader = GameLoaderUtility::Instance()) {
            RoadSequenceBuilder(*loader).InitMapRoadInfo(info, environment);
        }
    });
}

void RoadSequenceBuilder::InitMapRoadInfo(MapRoadInfo& mapRoadInfo, std::int32_t environment) {
    (void)environment;  // the loader dresses every occurrence with its environment
    if (!mapRoadInfo.defaultRoads.empty()) {
        // Taken as a copy, because the returned reference is the loader's work list.
        const RoadList list = GetRoadDataInfoByIds(mapRoadInfo.defaultRoads);
        mapRoadInfo.introRoadInfo = list.empty() ? nullptr : list.front();
        // Ids 7, 3, 9 give intro 7 and roads 3, 9. With one id or none both iterators are the end,
        // which leaves roads empty.
        mapRoadInfo.roads.assign(list.size() > 1 ? list.begin() + 1 : list.end(), list.end());
        return;
    }
    RoadList roads = RandomRarkourLoopRoad(GetParkourLoopRoad(mapRoadInfo));
    // The shoot-moment segment and its loop go behind the shuffled part, so the shuffle cannot
    // move them. MapRoadUtility repeats the loop segment once it has laid either of them. A null
    // result adds no entry.
    if (Road shootMoment = GetShootMomentRoad(mapRoadInfo)) roads.push_back(std::move(shootMoment));
    if (Road loop = GetShootMomentLoopRoad(mapRoadInfo)) roads.push_back(std::move(loop));
    mapRoadInfo.roads = std::move(roads);
    mapRoadInfo.introRoadInfo = GetIntroRoad(mapRoadInfo);
}

// Looping over the ids first keeps their order and repeats a record for a repeated id; an id
// without a record is skipped silently.
const RoadSequenceBuilder::RoadList& RoadSequenceBuilder::GetRoadDataInfoByIds(const std::vector<std::int32_t>& ids) {
    RoadList& out = loader_.findTypeRoadDataInfos;
    out.clear();
    const auto& records = DataManager::Instance()->GetDataList<RoadDataInfo>();
    for (std::int32_t id : ids) {
        for (const Road& record : records) {
            if (record && record->id == id) out.push_back(record);
        }
    }
    return out;
}

RoadSequenceBuilder::RoadList RoadSequenceBuilder::GetParkourLoopRoad(const MapRoadInfo& info) {
    RoadList out;
    const int n = static_cast<int>(info.loopRoadTypes.size());
    // Indices are shuffled instead of the types themselves, because the lists run in parallel:
    // index k owns type k and the entries 2k and 2k+1 of the counts and difficulties. For k = 1
    // these are entries 2 and 3.
    std::vector<int> order(static_cast<std::size_t>(n));
    for (int i = 0; i < n; ++i) order[static_cast<std::size_t>(i)] = i;
    GetRandomNum(order);
    // A list that is too short reads as 0 instead of being indexed past its end.
    auto at = [](const std::vector<std::int32_t>& v, int i) {
        return i >= 0 && i < static_cast<int>(v.size()) ? v[static_cast<std::size_t>(i)] : 0;
    };
    for (int k : order) {
        // The upper bound is exclusive: the pair 3 and 6 gives 3, 4 or 5 segments. A result below
        // 1 leaves the type out.
        const int count = engine::Random::Range(at(info.loopRoadCounts, 2 * k), at(info.loopRoadCounts, 2 * k + 1));
        if (count < 1) continue;
        RoadList drawn = RandomParkourLoopRoad(at(info.loopRoadTypes, k), info.theme, count,
                                               at(info.loopRoadDifficulties, 2 * k),
                                               at(info.loopRoadDifficulties, 2 * k + 1));
        out.insert(out.end(), drawn.begin(), drawn.end());
    }
    return out;
}

RoadSequenceBuilder::RoadList RoadSequenceBuilder::RandomParkourLoopRoad(std::int32_t type, std::int32_t theme,
                                                                          std::int32_t length,
                                                                          std::int32_t minDifficulties,
                                                                          std::int32_t maxDifficulties) {
    const RoadList candidates = GetRoadDataInfoToType(type, theme);
    RoadList picked;
    for (std::int32_t n = 0; n < length; ++n) {
        Road pick;
        bool passed = false;
        for (int attempt = 0; attempt < MAX_PICKS && !passed; ++attempt) {
            // The difficulty is drawn first, then a road within it, so roads of a thinly filled
            // difficulty come up more often. With one road at difficulty 1 and four at 2, the
            // first has a chance of 1/2 and the others 1/8 each. A difficulty without roads gives
            // null, which uses up an attempt.
            pick = RandomRoadDataInfo(candidates, minDifficulties, maxDifficulties);
            passed = CheckRoadDataInfo(picked, pick);
        }
        if (!passed) {
            // The variable may still hold the last rejected pick, which must not slip through when
            // the scan finds nothing.
            pick.reset();
            for (const Road& candidate : candidates) {
                if (candidate->difficulty >= minDifficulties && candidate->difficulty <= maxDifficulties &&
                    CheckRoadDataInfo(picked, candidate)) {
                    pick = candidate;
                    break;
                }
            }
            engine::Log::Warning(
                "No random road of type {0} (theme {1}, difficulty {2} to {3}) passed the repeat rule after {4} picks; {5}",
                type, theme, minDifficulties, maxDifficulties, MAX_PICKS,
                pick ? "the first road that passes it is taken" : "none is taken");
            // The result can be shorter than the requested length. The repeat rule allows two
            // copies per road, so two candidates yield four entries at most and a single candidate
            // yields one.
            if (!pick) continue;
        }
        picked.push_back(std::move(pick));
    }
    return picked;
}

RoadSequenceBuilder::RoadList RoadSequenceBuilder::RandomRarkourLoopRoad(const RoadList& list) {
    RoadList shuffled = GetRandomSortList(list);
    // Fewer than two entries have no neighbours, and the early return keeps size() - 1 from
    // wrapping round on an empty list.
    if (shuffled.size() < 2) return shuffled;
    // Of each adjacent equal pair one copy keeps its place and the other moves to the
    // end (to the front for the last pair).
    RoadList result;
    RoadList moved;
    result.reserve(shuffled.size());
    const std::size_t last = shuffled.size() - 1;
    // The number of entries stays the same. A A B C becomes A B C A: the second A waits in moved
    // and is appended. A B B becomes B A B: the equal pair is at the end, so one B goes to the
    // front.
    for (std::size_t i = 0; i < last; ++i) {
        if (shuffled[i]->id != shuffled[i + 1]->id) {
            result.push_back(shuffled[i]);
        } else if (i + 1 == last) {
            result.insert(result.begin(), shuffled[i + 1]);
        } else {
            moved.push_back(shuffled[i + 1]);
        }
    }
    result.push_back(shuffled[last]);
    result.insert(result.end(), moved.begin(), moved.end());
    return result;
}

// Shuffles in place and returns the same vector, using one random number per element.
std::vector<int>& RoadSequenceBuilder::GetRandomNum(std::vector<int>& num) {
    const int n = static_cast<int>(num.size());
    for (int i = 0; i < n; ++i) {
        const int j = engine::Random::Range(0, n);
        std::swap(num[static_cast<std::size_t>(i)], num[static_cast<std::size_t>(j)]);
    }
    return num;
}

RoadSequenceBuilder::Road RoadSequenceBuilder::GetShootMomentRoad(const MapRoadInfo& info) {
    return GetRoadDataToTypeAndValue(static_cast<std::int32_t>(EMapRoadType::ShootMoment), info.theme,
                                     info.shootMomentRoad);
}

RoadSequenceBuilder::Road RoadSequenceBuilder::GetShootMomentLoopRoad(const MapRoadInfo& info) {
    return GetRoadDataToTypeAndValue(static_cast<std::int32_t>(EMapRoadType::ShootMomentLoop), info.theme,
                                     info.shootMomentLoopRoad);
}

RoadSequenceBuilder::Road RoadSequenceBuilder::GetIntroRoad(const MapRoadInfo& info) {
    return GetRoadDataToTypeAndValue(static_cast<std::int32_t>(EMapRoadType::Intro), info.theme, info.introRoad);
}

// A value of 0 means no segment, -1 draws one at random among the records of that type and theme,
// and another value is taken as a record id, for which type and theme are not checked.
RoadSequenceBuilder::Road RoadSequenceBuilder::GetRoadDataToTypeAndValue(std::int32_t type, std::int32_t theme,
                                                                         std::int32_t value) {
    if (value == 0) return nullptr;
    if (value == -1) return RandomRoadDataInfo(type, theme);
    return DataManager::Instance()->GetData<RoadDataInfo>(value);
}

const RoadSequenceBuilder::RoadList& RoadSequenceBuilder::GetRoadDataInfoToType(std::int32_t type,
                                                                                std::int32_t theme) {
    RoadList& out = loader_.findTypeRoadDataInfos;
    out.clear();
    for (const Road& record : DataManager::Instance()->GetDataList<RoadDataInfo>()) {
        if (record && static_cast<std::int32_t>(record->type) == type && record->theme == theme) out.push_back(record);
    }
    return out;
}

const RoadSequenceBuilder::RoadList& RoadSequenceBuilder::GetRoadDataInfoToDifficulty(const RoadList& list,
                                                                                      std::int32_t difficulty) {
    RoadList& out = loader_.findDifficultyRoadDataInfos;
    // When the caller passes the work list itself, clearing it would wipe the input before it is
    // read, so it is returned unchanged.
    if (&list == &out) return out;
    out.clear();
    for (const Road& record : list) {
        if (record && record->difficulty == difficulty) out.push_back(record);
    }
    return out;
}

RoadSequenceBuilder::Road RoadSequenceBuilder::RandomRoadDataInfo(const RoadList& list, std::int32_t minDifficulties,
                                                                  std::int32_t maxDifficulties) {
    // The + 1 makes the highest difficulty reachable, as the upper bound is exclusive: 2 to 4
    // calls Range(2, 5).
    const int difficulty = engine::Random::Range(minDifficulties, maxDifficulties + 1);
    return RandomRoadDataInfo(GetRoadDataInfoToDifficulty(list, difficulty));
}

RoadSequenceBuilder::Road RoadSequenceBuilder::RandomRoadDataInfo(const RoadList& list) {
    // An empty list gives null without using up a random number.
    if (list.empty()) return nullptr;
    return list[static_cast<std::size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
}

RoadSequenceBuilder::Road RoadSequenceBuilder::RandomRoadDataInfo(std::int32_t type, std::int32_t theme) {
    return RandomRoadDataInfo(GetRoadDataInfoToType(type, theme));
}

bool RoadSequenceBuilder::CheckRoadDataInfo(const RoadList& currentRoadDataInfos, const Road& roadDataInfo) {
    if (!roadDataInfo) return false;
    if (!currentRoadDataInfos.empty() && currentRoadDataInfos.back()->id == roadDataInfo->id) return false;
    // After A B A, another A fails as a direct repeat, while B passes because it is in the list
    // once. After A B A B neither can be added again.
    const auto same = std::count_if(currentRoadDataInfos.begin(), currentRoadDataInfos.end(),
                                    [&](const Road& r) { return r->id == roadDataInfo->id; });
    return same < 2;
}

}  // namespace ZanGame

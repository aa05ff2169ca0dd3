#pragma once
// MapRoadComponent: one laid road segment: its position in the run's laying order and
// its record (the run's own copy of the segment record, with the environment drawn for
// this occurrence).

#include <cstdint>
#include <memory>

#include "config/RecordsMap.h"
#include "entity/EntityComponent.h"

namespace ZanGame {

class MapRoadComponent : public EntityComponent {
public:
    std::int32_t roadIndex = 0;
    std::shared_ptr<RoadDataInfo> roadsData;
};

}  // namespace ZanGame

#pragma once
// The values of analytics events on the event bus, as the senders put them: a property
// map is a std::map<std::string, std::any> (what the scripts' tables become on the
// bus) whose values are texts, booleans, integers, floating-point numbers or date-times
// (engine::WallTime). These helpers turn them into the analytics services' types.

#include <any>
#include <map>
#include <optional>
#include <string>

#include "base/EventInfo.h"
#include "engine/device/Analytics.h"

namespace ZanGame {

// The map type of analytics properties in event payloads.
using AnalyticsParams = std::map<std::string, std::any>;

namespace analytics_payload {

// Value `index` of the payload as a text; none when missing or not a text.
std::optional<std::string> Text(const EventInfo* info, int index);
// Value `index` as properties; none when missing or not a map. Map values that have no
// property form (nested tables) are written as their text form.
std::optional<engine::Properties> Properties(const EventInfo* info, int index);
// Value `index` as a map of texts (each value's text form); none when missing or not
// a map.
std::optional<std::map<std::string, std::string>> TextMap(const EventInfo* info, int index);
// The text form of a value: texts as they are, numbers in decimal, booleans as "True"
// or "False", date-times as local ISO text, nested maps and lists as JSON-like text.
std::string TextOf(const std::any& value);
// A property of a value (texts, numbers, booleans, date-times; anything else its text).
engine::PropertyValue PropertyOf(const std::any& value);

}  // namespace analytics_payload

}  // namespace ZanGame

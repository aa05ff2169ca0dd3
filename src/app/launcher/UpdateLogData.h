#pragma once
// The report of an update's outcome sent through the platform plug-in's event bridge:
// {"app_version":"1.2.0","to_version":"1.3.0","source":"2","result":1}.

#include <string>

#include "engine/core/Reflection.h"

struct UpdateLogData {
    std::string app_version;  // the local content version of the check
    std::string to_version;   // the remote version, or "no version"
    std::string source;
    int result = 0;  // 1 for a successful update, else 0
};
ZAN_RECORD(UpdateLogData, app_version, to_version, source, result)

#pragma once
// The outcome of one hot-update check (spellings as the version tools and the
// launcher's report use them).

#include "engine/core/Reflection.h"

enum class EUpgradeResult : int {
    Sucess = 0,             // nothing to update; the local content stands
    DownloadFileError = 1,  // a version index or a file could not be fetched or did not check out
    WriteFileError = 2,     // a file or the stored version index could not be written or moved
    ParseFileError = 3,     // the packaged version index does not parse, or an index names an unsafe file
    LargeVersion = 4,       // a newer installation package is needed
    UpdateSucess = 5,       // the update was downloaded, checked, moved into place and recorded
};
ZAN_ENUM(EUpgradeResult, Sucess, DownloadFileError, WriteFileError, ParseFileError, LargeVersion, UpdateSucess)

#pragma once
// One download job: the changed files of a newer content version.

#include <cstdint>
#include <string>
#include <vector>

#include "assets/hotupdate/DownloadFileData.h"

struct DownloadFilesInfo {
    std::string cdnAddress;  // the server's platform folder address
    std::vector<DownloadFileIndex> files;
    std::uint64_t totalSize = 0;  // the sum of the files' sizes
    std::string savePath;         // the folder the files end in (the download folder)
    std::string version;          // the remote version
};

#pragma once
// The version index "download.json.txt": the content files of one content version.
// Three copies exist: the packaged one, the stored one in the download folder (written
// after every successful update) and the remote one on the content server.
//
//     { "files": [ { "fileName": "config.bundle", "sha1": "3f2a...", "size": 1234,
//                    "preload": false }, ... ],
//       "version": "1.0.1",
//       "downloadpath": "https://downloads.example.org/packages/" }
//
// File names are relative to the bundle folders (the packaged "AssetBundles", the
// download folder, the patch folder and the server's platform folder).

#include <cstdint>
#include <string>
#include <vector>

#include "engine/core/Reflection.h"

struct DownloadFileIndex {
    std::string fileName;
    std::string sha1;  // 40 hex digits of the file's SHA-1
    std::uint64_t size = 0;
    bool preload = false;  // opened as a bundle by the launcher before the game starts

    bool operator==(const DownloadFileIndex&) const = default;
};
ZAN_RECORD(DownloadFileIndex, fileName, sha1, size, preload)

struct DownloadFileData {
    std::vector<DownloadFileIndex> files;
    std::string version;       // major.minor.patch
    std::string downloadpath;  // where the installation packages lie

    bool operator==(const DownloadFileData&) const = default;
};
ZAN_RECORD(DownloadFileData, files, version, downloadpath)

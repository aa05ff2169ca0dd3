#pragma once
// The check of the hot update's stored files before they are used.
//
// An update leaves its files and the stored version index in the download folder
// (DownloadPath), and the resource manager and the launcher prefer those files to the
// packaged ones. A stored file that was damaged since (a crash, a full disk, a user)
// would then break every later launch, and since the update check compares only the
// index texts nothing would repair it. So at every check, before the local index is
// read:
//   - each stored file the stored index lists is compared with its entry (size and
//     sha1); one that differs or cannot be read is deleted and its entry dropped;
//   - a file in the download folder that the index does not list is deleted (nothing
//     says what it should hold);
//   - an index that is unreadable drops every stored file with it (there is nothing to
//     check them against), so the packaged copy and its index are used;
//   - when entries were dropped, the stored index is written again without them.
// Entries whose file is not stored are kept: those files come from the packaged folder.
// A dropped file is therefore played from its packaged copy, and the next check fetches
// it again (its name is missing from the local index, see WebRequestFile).
//
// Every drop is logged. Main thread only.

#include <optional>
#include <string>
#include <string_view>

#include "assets/hotupdate/DownloadFileData.h"

class StoredContentCheck {
public:
    // The stored index with the entries of dropped files removed, or none when nothing
    // usable is stored (no index, or an unreadable one: its files are dropped too).
    static std::optional<DownloadFileData> VerifyStoredContent();

    // Drops one stored file that proved unusable (for example a bundle that does not
    // open): deletes it and removes its entry from the stored index. False when there
    // was nothing to drop or a step failed (logged).
    static bool DropStoredFile(std::string_view fileName, std::string_view reason);
};

#pragma once
// The places of the hot update and their names.
//
//   packaged data folder   read-only; "download.json.txt" and the bundle folder
//                          "AssetBundles" (StreamingAssetPath, StreamingBundlePath)
//   writable data folder   DataPath: the runner's data folder setting (paths.data)
//     "AssetBundles"       DownloadPath: the bundles an update brought and the stored
//                          "download.json.txt"; the resource manager looks here first
//     "Patch"              PatchPath: where an update's files wait until all are checked
//   content server         CDN_ADDRESS (the setting net.contentServer) + "/Linux":
//                          the remote "download.json.txt" and the bundles
//
// File paths are joined with the path join (engine::Paths::Join); server addresses with
// the address join (engine::Url::Join). Names that come from a version index must pass
// IsPlainFileName before they are joined to a folder or an address.
//
// Settings (read when asked, so tests may change them):
//   net.contentServer    base address of the content server; https, or http to a
//                        loopback host only; empty: no hot-update check
//   net.contentTimeout   time-out of each content request in seconds [30]

#include <chrono>
#include <string>
#include <string_view>

class AssetBundleUtilities {
public:
    static constexpr std::string_view VERSION_FILE_NAME = "download.json.txt";
    static constexpr std::string_view DOWNLOAD_DIR_NAME = "AssetBundles";
    static constexpr std::string_view PATCH_DIR_NAME = "Patch";
    static constexpr std::string_view ASSETBUNDLE_EXT = ".bundle";

    static constexpr std::string_view kContentServerSetting = "net.contentServer";
    static constexpr std::string_view kRequestTimeoutSetting = "net.contentTimeout";
    static constexpr double kDefaultRequestTimeoutSeconds = 30.0;

    // The content server's base address as set ("" when none is set).
    static std::string CDN_ADDRESS();
    // Time-out of one content request.
    static std::chrono::milliseconds RequestTimeout();

    // The writable data folder ("" when no device services are installed).
    static std::string DataPath();
    // DataPath joined with "Patch" / "AssetBundles"; "" without a DataPath.
    static std::string PatchPath();
    static std::string DownloadPath();
    // The packaged read-only data folder, and its bundle folder "AssetBundles".
    static std::string StreamingAssetPath();
    static std::string StreamingBundlePath();
    // The packaged and the stored version index.
    static std::string StreamingVersionInfoPath();
    static std::string PersistentVersionInfoPath();
    // The server's platform folder and its version index ("" without a server).
    static std::string ServicePath();
    static std::string ServiceVersionInfoPath();
    // A server address joined with the platform name.
    static std::string AssetsPath(std::string_view path);

    enum class Platform {
        OSXEditor,
        OSXPlayer,
        IPhonePlayer,
        Android,
        LinuxEditor,
        LinuxPlayer,
        WindowsEditor,
        WindowsPlayer,
        WebGLPlayer,
    };
    // "OSX", "iOS", "Android", "Linux"; any other platform "Windows".
    static std::string_view GetPlatformName(Platform platform);
    static Platform CurrentPlatform();
    static std::string_view GetCurrentPlatformName();

    // The stored copy of a content file when the download folder holds it, else the
    // packaged copy (whether or not that exists); "" for a name that is not plain.
    static std::string GetAssetPath(std::string_view name);

    // A plain relative file name: not empty, no empty, "." or ".." segment, not
    // absolute, no drive prefix ("C:"), no backslash, no NUL.
    static bool IsPlainFileName(std::string_view name);
    // Whether requests may go to this base address: https to any host, or plain http
    // to a loopback host (127.0.0.0/8, ::1, localhost) for local testing. `reason`
    // says why not.
    static bool IsAcceptedServerAddress(std::string_view address, std::string* reason = nullptr);
    // The address of a content file below a server folder: each segment of the name
    // escaped and joined with "/".
    static std::string FileAddress(std::string_view folderAddress, std::string_view fileName);
};

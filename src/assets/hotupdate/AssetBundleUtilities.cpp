/*
 * Works out the folders, file paths and server addresses of a hot update from the current device
 * services, and vets names and addresses before use. An empty string stands for a place that does
 * not exist and is passed on: without a data folder, PatchPath, DownloadPath and
 * PersistentVersionInfoPath are empty too, and without a server setting so are ServicePath and
 * ServiceVersionInfoPath. Nothing is kept between calls, so a changed setting takes effect at the
 * next call. FileAddress and the path getters do not check their input; only GetAssetPath runs
 * IsPlainFileName itself.
 */
#include "assets/hotupdate/AssetBundleUtilities.h"

#include <cmath>
#include <optional>

#include "engine/assets/Asset.h"
#include "engine/device/AppPaths.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"
#include "engine/net/IpAddress.h"
#include "engine/net/Url.h"

namespace {

engine::DeviceServices* Services() { return engine::DeviceServices::Current(); }

// Answers "" instead of joining onto an empty folder, so a caller can tell a missing data folder
// from a real path.
std::string InData(std::string_view name) {
    const std::string data = AssetBundleUtilities::DataPath();
    return data.empty() ? std::string() : engine::Paths::Join(data, name);
}

// The host of "scheme://[user@]host[:port][/...]", brackets of an IPv6 literal kept off.
std::optional<std::string> HostOf(std::string_view address) {
    const size_t schemeEnd = address.find("://");
    if (schemeEnd == std::string_view::npos) return std::nullopt;
    std::string_view authority = address.substr(schemeEnd + 3);
    const size_t end = authority.find_first_of("/?#");
    if (end != std::string_view::npos) authority = authority.substr(0, end);
    const size_t at = authority.rfind('@');
    if (at != std::string_view::npos) authority = authority.substr(at + 1);
    // An IPv6 literal contains colons itself, so it is taken from between its brackets before the
    // port is cut: "[::1]:8080" gives "::1". Without a closing bracket there is no host.
    if (!authority.empty() && authority.front() == '[') {
        const size_t close = authority.find(']');
        if (close == std::string_view::npos) return std::nullopt;
        return std::string(authority.substr(1, close - 1));
    }
    const size_t colon = authority.find(':');
    return std::string(authority.substr(0, colon));
}

}  // namespace

std::string AssetBundleUtilities::CDN_ADDRESS() {
    engine::DeviceServices* services = Services();
    return services ? services->Settings().Get(kContentServerSetting) : std::string();
}

std::chrono::milliseconds AssetBundleUtilities::RequestTimeout() {
    engine::DeviceServices* services = Services();
    double seconds = services ? services->Settings().GetDouble(kRequestTimeoutSetting, kDefaultRequestTimeoutSeconds)
                              : kDefaultRequestTimeoutSeconds;
    // The negated comparison also catches NaN, which fails every comparison. Zero, negative and
    // infinite settings fall back to the default as well, so the cast below gets a finite positive
    // number.
    if (!(seconds > 0.0) || !std::isfinite(seconds)) seconds = kDefaultRequestTimeoutSeconds;
    // Rounded up so that a tiny positive setting does not become a time-out of zero: 0.0004
    // seconds is 0.4 ms and gives 1 ms.
    return std::chrono::milliseconds(static_cast<long long>(std::ceil(seconds * 1000.0)));
}

std::string AssetBundleUtilities::DataPath() {
    engine::DeviceServices* services = Services();
    return services ? services->Paths().WritableDataFolder() : std::string();
}

std::string AssetBundleUtilities::PatchPath() { return InData(PATCH_DIR_NAME); }

std::string AssetBundleUtilities::DownloadPath() { return InData(DOWNLOAD_DIR_NAME); }

std::string AssetBundleUtilities::StreamingAssetPath() {
    engine::DeviceServices* services = Services();
    return services ? services->Paths().PackagedDataFolder() : std::string();
}

std::string AssetBundleUtilities::StreamingBundlePath() {
    const std::string packaged = StreamingAssetPath();
    return packaged.empty() ? std::string() : engine::Paths::Join(packaged, DOWNLOAD_DIR_NAME);
}

std::string AssetBundleUtilities::StreamingVersionInfoPath() {
    const std::string packaged = StreamingAssetPath();
    return packaged.empty() ? std::string() : engine::Paths::Join(packaged, VERSION_FILE_NAME);
}

std::string AssetBundleUtilities::PersistentVersionInfoPath() {
    const std::string download = DownloadPath();
    return download.empty() ? std::string() : engine::Paths::Join(download, VERSION_FILE_NAME);
}

std::string AssetBundleUtilities::ServicePath() {
    const std::string server = CDN_ADDRESS();
    return server.empty() ? std::string() : AssetsPath(server);
}

std::string AssetBundleUtilities::ServiceVersionInfoPath() {
    const std::string service = ServicePath();
    return service.empty() ? std::string() : engine::Url::Join(service, VERSION_FILE_NAME);
}

std::string AssetBundleUtilities::AssetsPath(std::string_view path) {
    return engine::Url::Join(path, GetCurrentPlatformName());
}

std::string_view AssetBundleUtilities::GetPlatformName(Platform platform) {
    switch (platform) {
        case Platform::OSXEditor:
        case Platform::OSXPlayer:
            return "OSX";
        case Platform::IPhonePlayer:
            return "iOS";
        case Platform::Android:
            return "Android";
        case Platform::LinuxEditor:
        case Platform::LinuxPlayer:
            return "Linux";
        default:
            return "Windows";
    }
}

// Only the desktop platforms have a separate editor value. A name not listed here counts as
// Windows, and WebGLPlayer is never returned.
AssetBundleUtilities::Platform AssetBundleUtilities::CurrentPlatform() {
    const std::string_view name = engine::AppPaths::PlatformName();
    const bool editor = engine::AppPaths::IsEditor();
    if (name == "OSX") return editor ? Platform::OSXEditor : Platform::OSXPlayer;
    if (name == "iOS") return Platform::IPhonePlayer;
    if (name == "Android") return Platform::Android;
    if (name == "Linux") return editor ? Platform::LinuxEditor : Platform::LinuxPlayer;
    return editor ? Platform::WindowsEditor : Platform::WindowsPlayer;
}

std::string_view AssetBundleUtilities::GetCurrentPlatformName() { return GetPlatformName(CurrentPlatform()); }

std::string AssetBundleUtilities::GetAssetPath(std::string_view name) {
    // Checked before either join, so a name with a ".." segment reaches neither the download
    // folder nor the packaged one.
    if (!IsPlainFileName(name)) return {};
    const std::string download = DownloadPath();
    if (!download.empty()) {
        std::string stored = engine::Paths::Join(download, name);
        // The stored copy wins, which is how a bundle brought by an update replaces the packaged
        // one of the same name.
        if (engine::Files::FileExists(stored)) return stored;
    }
    const std::string packaged = StreamingBundlePath();
    return packaged.empty() ? std::string() : engine::Paths::Join(packaged, name);
}

bool AssetBundleUtilities::IsPlainFileName(std::string_view name) {
    if (!engine::Paths::IsSafeRelativeName(name)) return false;
    // A drive prefix ("C:", "c:name") would make the name absolute elsewhere.
    const bool drive = name.size() >= 2 && name[1] == ':' &&
                       ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
    return !drive;
}

bool AssetBundleUtilities::IsAcceptedServerAddress(std::string_view address, std::string* reason) {
    // Writes the reason only on refusal; when the address is accepted, the caller's string keeps
    // its old content.
    auto fail = [reason](std::string why) {
        if (reason) *reason = std::move(why);
        return false;
    };
    const std::string scheme = engine::Url::Scheme(address);
    if (scheme != "https" && scheme != "http") return fail("not an http or https address");
    const std::optional<std::string> host = HostOf(address);
    if (!host || host->empty()) return fail("the address names no host");
    // From here on only plain http is left, and it has to prove a loopback host, either by the
    // name in any letter case or as an address.
    if (scheme == "https") return true;
    if (engine::AssetLower(*host) == "localhost") return true;
    const std::optional<engine::IpAddress> ip = engine::IpAddress::Parse(*host);
    if (ip && ip->IsLoopback()) return true;
    return fail("plain http is accepted for a loopback host only; use https");
}

std::string AssetBundleUtilities::FileAddress(std::string_view folderAddress, std::string_view fileName) {
    std::string path;
    size_t start = 0;
    // The "<=" gives an empty name one pass and lets a name ending in "/" yield a last empty
    // segment, so "a/" keeps its slash. A leading slash is dropped, because no separator is added
    // while the path is still empty.
    while (start <= fileName.size()) {
        const size_t slash = fileName.find('/', start);
        const std::string_view segment =
            fileName.substr(start, slash == std::string_view::npos ? std::string_view::npos : slash - start);
        if (!path.empty()) path += '/';
        // Escaped piece by piece, since escaping the whole name could also change the slashes that
        // separate its folders. "ui/a b.bundle" is handled as "ui" and "a b.bundle".
        path += engine::Url::Escape(segment);
        if (slash == std::string_view::npos) break;
        start = slash + 1;
    }
    return engine::Url::Join(folderAddress, path);
}

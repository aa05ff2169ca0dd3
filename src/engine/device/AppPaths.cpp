/*
 * Works out the four application folders when the object is built, taking each from its setting or
 * else from a default. The writable default follows the user's environment, and the app data and
 * resources defaults derive from the packaged folder. The constructors create no folders;
 * EnsureWritableFolder does that and should run before files are written.
 */
#include "engine/device/AppPaths.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "engine/core/Log.h"
#include "engine/core/Text.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"

namespace engine {

namespace {

// Treats an unset variable like an empty one, and avoids building a string from a null pointer.
std::string EnvOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string OrDefault(std::string value, std::string fallback) {
    return value.empty() ? std::move(fallback) : Paths::TrimTrailingSlash(value);
}

// One plain path segment: the name cannot lead the data folder elsewhere.
bool IsPlainName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
           name.find('\0') == std::string_view::npos;
}

// A missing name falls back silently, an unusable one such as "../x" with a warning.
std::string DataName(const DeviceSettings& settings) {
    std::string name = settings.Get("paths.dataName");
    if (name.empty()) return AppPaths::kDefaultDataName;
    if (!IsPlainName(name)) {
        Log::Warning("Setting paths.dataName is not a plain folder name; using \"{0}\"", AppPaths::kDefaultDataName);
        return AppPaths::kDefaultDataName;
    }
    return name;
}

}  // namespace

AppPaths::AppPaths(const DeviceSettings& settings) {
    // Must be set first, because the defaults for appData_ and resources_ read it.
    packaged_ = OrDefault(settings.Get("paths.content"), "content");
    // The default is computed even when paths.data is set, so a bad paths.dataName still warns.
    writable_ = OrDefault(settings.Get("paths.data"), DefaultWritableFolder(DataName(settings)));
    appData_ = OrDefault(settings.Get("paths.appdata"), packaged_);
    resources_ = OrDefault(settings.Get("paths.resources"), Paths::Join(packaged_, "Resources"));
}

AppPaths::AppPaths(std::string packaged, std::string writable, std::string appData, std::string resources)
    : packaged_(Paths::TrimTrailingSlash(packaged)),
      writable_(Paths::TrimTrailingSlash(writable)),
      appData_(Paths::TrimTrailingSlash(appData)),
      resources_(Paths::TrimTrailingSlash(resources)) {}

std::string AppPaths::InWritable(std::string_view name) const { return Paths::Join(writable_, name); }

bool AppPaths::EnsureWritableFolder(std::string* error) const {
    if (Files::FolderExists(writable_)) return true;
    // Mode 0700 applies only on this path; an existing folder keeps its permissions.
    return Files::MakeFolders(writable_, error, 0700);
}

std::string AppPaths::DefaultWritableFolder(std::string_view name) {
    std::string xdg = EnvOr("XDG_DATA_HOME");
    if (Paths::IsAbsolute(xdg)) return Paths::Join(xdg, name);
    std::string home = EnvOr("HOME");
    if (home.empty()) {
        // The user database covers processes started without HOME. The path is copied at once
        // because getpwuid's result may be overwritten by a later call.
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (!home.empty()) return Paths::Join(Paths::Join(home, ".local/share"), name);
    // The user id keeps accounts apart in the shared /tmp: "app" for user 1000 gives
    // /tmp/app-1000.
    return Format("/tmp/{0}-{1}", name, static_cast<unsigned long>(::getuid()));
}

}  // namespace engine

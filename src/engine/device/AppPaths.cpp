#include "engine/device/AppPaths.h"

#include <cstdlib>

#include <pwd.h>
#include <unistd.h>

#include "engine/core/Text.h"
#include "engine/device/DeviceSettings.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"

namespace engine {

namespace {

std::string EnvOr(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

std::string OrDefault(std::string value, std::string fallback) {
    return value.empty() ? std::move(fallback) : Paths::TrimTrailingSlash(value);
}

}  // namespace

AppPaths::AppPaths(const DeviceSettings& settings) {
    packaged_ = OrDefault(settings.Get("paths.content"), "content");
    writable_ = OrDefault(settings.Get("paths.data"), DefaultWritableFolder());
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
    return Files::MakeFolders(writable_, error, 0700);
}

std::string AppPaths::DefaultWritableFolder() {
    std::string xdg = EnvOr("XDG_DATA_HOME");
    if (Paths::IsAbsolute(xdg)) return Paths::Join(xdg, "zangame");
    std::string home = EnvOr("HOME");
    if (home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) home = pw->pw_dir;
    }
    if (!home.empty()) return Paths::Join(home, ".local/share/zangame");
    return Format("/tmp/zangame-{0}", static_cast<unsigned long>(::getuid()));
}

}  // namespace engine

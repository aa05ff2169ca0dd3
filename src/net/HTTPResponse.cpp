/*
 * Gives access to the bytes of a response, as text or as a file in the application data folder.
 * Both methods need a response that was made with bytes; one that carries a text yields nothing.
 */
#include "net/HTTPResponse.h"

#include <span>

#include "engine/core/Log.h"
#include "engine/device/DeviceServices.h"
#include "engine/device/Files.h"
#include "engine/device/Paths.h"

namespace ZanGame {

// The bytes are copied without any check of their encoding. An empty body gives an empty string,
// not none.
std::optional<std::string> HTTPResponse::GetResponseText() const {
    if (!bytes_) return std::nullopt;
    return std::string(bytes_->begin(), bytes_->end());
}

bool HTTPResponse::SaveResponseToFile(const std::string& fileName) const {
    if (!bytes_) return false;
    // The name comes from the caller and must not lead out of the folder.
    if (!engine::Paths::IsSafeRelativeName(fileName) || fileName.find('/') != std::string::npos ||
        fileName.find("..") != std::string::npos) {
        engine::Log::Error("HTTPResponse.SaveResponseToFile: refused the file name \"{0}\"", fileName);
        return false;
    }
    engine::DeviceServices* services = engine::DeviceServices::Current();
    if (services == nullptr) {
        engine::Log::Error("HTTPResponse.SaveResponseToFile: no device services are installed");
        return false;
    }
    const std::string folder = engine::Paths::Join(services->Paths().AppDataFolder(), "StreamingAssets");
    std::string error;
    // The folder is made first, and the write is skipped if that fails, so the logged error
    // belongs to the step that failed.
    if (!engine::Files::MakeFolders(folder, &error) ||
        !engine::Files::WriteBytes(engine::Paths::Join(folder, fileName), std::span(*bytes_), &error)) {
        engine::Log::Error("HTTPResponse.SaveResponseToFile: {0}", error);
        return false;
    }
    return true;
}

}  // namespace ZanGame

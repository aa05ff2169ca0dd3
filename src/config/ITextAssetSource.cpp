/*
 * Supplies text assets by path, from memory or from a folder, through one process-wide source.
 * Callers install a source first and then load through the static functions, which forward to it;
 * without a source a load gives no text. Both kinds ignore letter case, but differently: the
 * memory source lowers its keys, while the folder source walks the path part by part and compares
 * directory entries.
 */
#include "config/ITextAssetSource.h"

#include <filesystem>
#include <system_error>

#include "engine/core/Log.h"
#include "engine/core/Reflection.h"
#include "engine/device/Files.h"

namespace ZanGame {

namespace {

// Changes ASCII A to Z and leaves other bytes alone, so UTF-8 sequences survive and the result
// does not depend on the locale.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

std::shared_ptr<ITextAssetSource>& CurrentSource() {
    // Allocated on first use and never deleted, so the reference stays valid even for code that
    // runs during static destruction.
    static auto* source = new std::shared_ptr<ITextAssetSource>();
    return *source;
}

}  // namespace

// ---- in memory ----------------------------------------------------------------------

MemoryTextAssetSource::MemoryTextAssetSource(const std::map<std::string, std::string>& texts) {
    for (const auto& [path, text] : texts) Set(path, text);
}

void MemoryTextAssetSource::Set(std::string_view path, std::string text) { texts_[Lower(path)] = std::move(text); }

bool MemoryTextAssetSource::Remove(std::string_view path) { return texts_.erase(Lower(path)) > 0; }

int MemoryTextAssetSource::LoadCount(std::string_view path) const {
    auto it = loads_.find(Lower(path));
    return it == loads_.end() ? 0 : it->second;
}

std::optional<std::string> MemoryTextAssetSource::LoadText(std::string_view path) {
    std::string key = Lower(path);
    // Counts before the lookup, so a request for an absent asset is counted too.
    ++loads_[key];
    auto it = texts_.find(key);
    if (it == texts_.end()) return std::nullopt;
    return it->second;
}

// ---- folder -------------------------------------------------------------------------

FolderTextAssetSource::FolderTextAssetSource(std::string root) : root_(std::move(root)) {}

std::optional<std::string> FolderTextAssetSource::Resolve(std::string_view path) const {
    namespace fs = std::filesystem;
    if (path.empty() || path.front() == '/' || path.find('\\') != std::string_view::npos ||
        path.find('\0') != std::string_view::npos) {
        engine::Log::Error("Text asset path refused: \"{0}\"", path);
        return std::nullopt;
    }
    fs::path current(root_);
    size_t start = 0;
    // The <= makes a trailing slash visible: for "Config/" the second pass starts at 7, equal to
    // the size, finds an empty part and refuses the path. Without the slash, start ends one past
    // the size and the loop stops.
    while (start <= path.size()) {
        size_t end = path.find('/', start);
        if (end == std::string_view::npos) end = path.size();
        std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..") {
            engine::Log::Error("Text asset path refused: \"{0}\"", path);
            return std::nullopt;
        }
        // The exact spelling is tried first, so it wins over entries that differ just in case, and
        // the folder is scanned only when needed.
        fs::path exact = current / std::string(part);
        std::error_code ec;
        if (fs::exists(exact, ec)) {
            current = exact;
        } else {
            // Letter case ignored: the first entry of the folder whose name matches.
            bool found = false;
            // If the folder cannot be opened or read further, ec ends the loop and the asset
            // counts as not found.
            for (fs::directory_iterator it(current, ec), endIt; !ec && it != endIt; it.increment(ec)) {
                if (engine::EqualsIgnoreCase(it->path().filename().string(), part)) {
                    current = it->path();
                    found = true;
                    break;
                }
            }
            if (!found) return std::nullopt;
        }
        start = end + 1;
    }
    return current.string();
}

std::optional<std::string> FolderTextAssetSource::LoadText(std::string_view path) {
    std::optional<std::string> file = Resolve(path);
    // Resolve may end at a directory, which exists but has no text, hence the second check.
    if (!file || !engine::Files::FileExists(*file)) return std::nullopt;
    std::string error;
    std::optional<std::string> text = engine::Files::ReadText(*file, &error);
    if (!text) engine::Log::Error("Text asset \"{0}\" could not be read: {1}", path, error);
    return text;
}

// ---- the installed source -----------------------------------------------------------

void TextAssets::SetSource(std::shared_ptr<ITextAssetSource> source) { CurrentSource() = std::move(source); }

const std::shared_ptr<ITextAssetSource>& TextAssets::Source() { return CurrentSource(); }

std::optional<std::string> TextAssets::Load(std::string_view path) {
    const std::shared_ptr<ITextAssetSource>& source = CurrentSource();
    if (!source) return std::nullopt;
    return source->LoadText(path);
}

}  // namespace ZanGame

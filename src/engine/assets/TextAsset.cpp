/*
 * Keeps a file's bytes untouched and skips the byte-order mark only when the text is asked for.
 */
#include "engine/assets/TextAsset.h"

namespace engine {

TextAsset::TextAsset(std::string path, std::string bytes) : Asset(std::move(path)), bytes_(std::move(bytes)) {}

// The view points into bytes_, so it must not outlive the asset.
std::string_view TextAsset::Text() const {
    std::string_view t = bytes_;
    if (t.size() >= 3 && static_cast<unsigned char>(t[0]) == 0xEF && static_cast<unsigned char>(t[1]) == 0xBB &&
        static_cast<unsigned char>(t[2]) == 0xBF) {
        t.remove_prefix(3);
    }
    return t;
}

bool TextAsset::LoadFile(const AssetSource& source, LoadedAssets& out, std::string& /*error*/) {
    out.main = std::make_unique<TextAsset>(source.path, std::string(source.bytes));
    return true;
}

}  // namespace engine

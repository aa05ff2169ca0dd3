#pragma once
// Text assets (".txt", ".json", ".bytes"): the file's bytes as they are, and its text as
// UTF-8 with a leading byte-order mark dropped. Bundles store them raw.

#include <string>
#include <string_view>

#include "engine/assets/Asset.h"

namespace engine {

class TextAsset final : public Asset {
public:
    TextAsset(std::string path, std::string bytes);

    std::string_view TypeName() const override { return "TextAsset"; }
    // Raw bytes.
    const std::string& Bytes() const { return bytes_; }
    // The text: the bytes without a leading UTF-8 byte-order mark (not otherwise checked).
    std::string_view Text() const;

    static bool LoadFile(const AssetSource& source, LoadedAssets& out, std::string& error);

private:
    std::string bytes_;
};

}  // namespace engine

/*
 * Hashes bytes with OpenSSL's EVP interface and spells the digest as lower-case hex; the file
 * variant reads the whole file into memory and passes its bytes to the same function.
 */
#include "engine/assets/Sha1.h"

#include <openssl/evp.h>

#include <memory>

#include "engine/device/Files.h"

namespace engine {

std::string Sha1Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> ctx(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
    if (!ctx || EVP_DigestInit_ex(ctx.get(), EVP_sha1(), nullptr) != 1 ||
        EVP_DigestUpdate(ctx.get(), bytes.data(), bytes.size()) != 1 ||
        EVP_DigestFinal_ex(ctx.get(), digest, &length) != 1) {
        // An empty string means failure: a real digest gives 40 digits, even for empty input.
        return {};
    }
    static constexpr char kHex[] = "0123456789abcdef";
    std::string out;
    out.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // The high four bits go first, so 0xA9 becomes "a9".
        out.push_back(kHex[digest[i] >> 4]);
        out.push_back(kHex[digest[i] & 0xF]);
    }
    return out;
}

std::optional<std::string> Sha1HexOfFile(const std::string& path, std::string* error) {
    auto bytes = Files::ReadBytes(path, error);
    if (!bytes) return std::nullopt;
    return Sha1Hex(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()));
}

}  // namespace engine

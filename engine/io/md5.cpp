/*
 * Turns bytes or a whole file into hexadecimal MD5 text; the file form reads everything into
 * memory and passes ReadFile's error on unchanged.
 */
#include "engine/io/md5.h"

#include <openssl/evp.h>

#include "engine/io/files.h"

namespace engine::io {

std::string Md5Hex(std::string_view bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);

    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (unsigned int i = 0; i < length; ++i) {
        // High half first, so the byte 0x3a becomes "3a" and the 16-byte digest 32 digits.
        text.push_back(kHex[digest[i] >> 4]);
        text.push_back(kHex[digest[i] & 0x0f]);
    }
    return text;
}

std::optional<std::string> Md5HexOfFile(const std::filesystem::path& path, std::string* error) {
    const std::optional<std::string> bytes = ReadFile(path, error);
    if (!bytes) return std::nullopt;
    return Md5Hex(*bytes);
}

}  // namespace engine::io

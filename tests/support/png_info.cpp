/*
 * Walks a PNG chunk by chunk, checking bounds and CRCs, and only then hands the same bytes to the
 * full decoder. The walk fills in the size that the decode compares with its own. A result stays
 * valid only if IEND closes the file and the decode agrees; otherwise `problem` holds the reason.
 */
#include "tests/support/png_info.h"

#include <algorithm>
#include <fstream>
#include <iterator>
#include <vector>

#include "tests/support/picture.h"

namespace testing_support {
namespace {

// Expects `info` already marked valid with the IHDR size filled in, and can only withdraw that
// mark.
void Decode(const std::vector<uint8_t>& bytes, PngInfo& info) {
    std::string failure;
    const Picture picture = DecodePicture(bytes, &failure);
    if (picture.width == 0) {
        info.valid = false;
        info.problem = "does not decode: " + failure;
        return;
    }
    if (uint32_t(picture.width) != info.width || uint32_t(picture.height) != info.height) {
        info.valid = false;
        info.problem = "decoded size differs from IHDR";
    }
    std::copy(picture.rgba.begin(), picture.rgba.begin() + 4, info.firstPixel.begin());
}

uint32_t Crc32(const uint8_t* data, size_t size) {
    uint32_t crc = 0xFFFFFFFFu;
    for (size_t i = 0; i < size; ++i) {
        crc ^= data[i];
        // The mask is all ones when the low bit is set and zero otherwise, so the polynomial is
        // applied without a branch.
        for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
    }
    return ~crc;
}

uint32_t BigEndian(const uint8_t* p) {
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

}  // namespace

PngInfo ReadPngInfo(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PngInfo info;
    static const uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    // A file that cannot be opened reads as zero bytes and ends here too.
    if (bytes.size() < 8 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
        info.problem = "no PNG signature";
        return info;
    }
    size_t at = 8;
    bool sawData = false;
    while (at + 12 <= bytes.size()) {
        const uint32_t length = BigEndian(&bytes[at]);
        if (at + 12 + length > bytes.size()) break;
        const std::string type(bytes.begin() + long(at) + 4, bytes.begin() + long(at) + 8);
        // The CRC covers type and data but not the length field, hence length + 4.
        if (Crc32(&bytes[at + 4], length + 4) != BigEndian(&bytes[at + 8 + length])) {
            info.problem = "bad CRC in " + type;
            return info;
        }
        if (type == "IHDR") {
            info.width = BigEndian(&bytes[at + 8]);
            info.height = BigEndian(&bytes[at + 12]);
        }
        sawData |= type == "IDAT";
        if (type == "IEND") {
            // An IEND carrying data fails here as well, since at + 12 then falls short of the
            // file's end.
            info.valid = sawData && info.width > 0 && at + 12 == bytes.size();
            if (!info.valid)
                info.problem = "missing IHDR/IDAT or trailing bytes";
            else
                Decode(bytes, info);
            return info;
        }
        // Length, type and CRC take 12 bytes besides the data: a 13-byte IHDR at 8 leads to 33.
        at += 12 + length;
    }
    info.problem = "no IEND";
    return info;
}

}  // namespace testing_support

/*
 * Writes test files below the temporary folder, creating parent folders on the way and throwing
 * when the stream reports failure.
 */
#include "tests/support/temp_folder.h"

#include <fstream>
#include <stdexcept>
#include <string>

namespace testing_support {

std::filesystem::path TempFolder::Write(std::string_view name, std::string_view bytes) const {
    const std::filesystem::path file = *this / name;
    std::filesystem::create_directories(file.parent_path());
    // An existing file is replaced, not appended to.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + file.string());
    return file;
}

}  // namespace testing_support

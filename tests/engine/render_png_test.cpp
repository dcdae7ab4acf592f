#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/png.h"
#include "tests/support/png_info.h"

namespace engine {
namespace {

using testing_support::PngInfo;
using testing_support::ReadPngInfo;


TEST(PngWriter, WritesAValidImageOfTheGivenSize) {
    const std::string path = (std::filesystem::temp_directory_path() / "gridiron_png_writer.png").string();
    std::vector<uint8_t> rgba(5 * 3 * 4, 200);
    std::string error;
    ASSERT_TRUE(WritePng(path, 5, 3, rgba, error)) << error;
    const PngInfo info = ReadPngInfo(path);
    EXPECT_TRUE(info.valid) << info.problem;
    EXPECT_EQ(info.width, 5u);
    EXPECT_EQ(info.height, 3u);
    std::remove(path.c_str());
}

TEST(PngWriter, RefusesBadInputWithAReason) {
    const std::string path = (std::filesystem::temp_directory_path() / "gridiron_png_bad.png").string();
    std::string error;
    EXPECT_FALSE(WritePng(path, 4, 4, std::vector<uint8_t>(10), error));
    EXPECT_FALSE(error.empty());
    EXPECT_FALSE(WritePng(path, 0, 4, {}, error));
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 1, 1, std::vector<uint8_t>(4), error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
}

}  // namespace
}  // namespace engine

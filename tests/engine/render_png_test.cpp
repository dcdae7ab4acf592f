/*
 * Writes small images with WritePng and reads them back with ReadPngInfo to check size, first
 * pixel and validity. The failure cases cover bad dimensions or buffers, an unreachable folder and
 * a write stopped halfway, and check what is left on disk. FileSizeLimit provokes the last of
 * these by changing limits of the whole process, so it lives in as small a scope as possible.
 */
#include <gtest/gtest.h>

#include <sys/resource.h>

#include <array>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/render/png.h"
#include "tests/support/png_info.h"
#include "tests/support/temp_folder.h"

namespace engine {
namespace {

using testing_support::PngInfo;
using testing_support::ReadPngInfo;

TEST(PngWriter, WritesAValidImageOfTheGivenSize) {
    const testing_support::TempFolder folder;
    const std::string path = (folder / "writer.png").string();
    std::vector<uint8_t> rgba(5 * 3 * 4, 200);
    rgba[0] = 10;  // rows top first: the first pixel is the top-left one
    std::string error;
    ASSERT_TRUE(WritePng(path, 5, 3, rgba, error)) << error;
    const PngInfo info = ReadPngInfo(path);
    EXPECT_TRUE(info.valid) << info.problem;
    EXPECT_EQ(info.width, 5u);
    EXPECT_EQ(info.height, 3u);
    EXPECT_EQ(info.firstPixel, (std::array<uint8_t, 4>{10, 200, 200, 200}));
}

TEST(PngWriter, RefusesBadInputWithAReason) {
    const testing_support::TempFolder folder;
    const std::string path = (folder / "bad.png").string();
    std::string error;
    // A 4 by 4 image needs 4 * 4 * 4 = 64 bytes, and this buffer has 10.
    EXPECT_FALSE(WritePng(path, 4, 4, std::vector<uint8_t>(10), error));
    EXPECT_FALSE(error.empty());
    // The empty buffer does match a width of 0, so the refusal must come from the dimension
    // itself.
    EXPECT_FALSE(WritePng(path, 0, 4, {}, error));
    EXPECT_FALSE(WritePng("/nonexistent-dir/x.png", 1, 1, std::vector<uint8_t>(4), error));
    EXPECT_NE(error.find("/nonexistent-dir/x.png"), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(path));
}

// Holds the process's file size limit down (as a full disk would stop a write) while it lives.
class FileSizeLimit {
public:
    explicit FileSizeLimit(rlim_t bytes) {
        getrlimit(RLIMIT_FSIZE, &saved_);
        // Ignored before the limit drops, because the signal's default action ends the process.
        oldHandler_ = std::signal(SIGXFSZ, SIG_IGN);  // a short write fails with EFBIG instead
        rlimit limited = saved_;
        // Only the soft limit changes. The hard one stays as it was, so the destructor may raise
        // the soft limit again.
        limited.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limited);
    }
    ~FileSizeLimit() {
        setrlimit(RLIMIT_FSIZE, &saved_);
        std::signal(SIGXFSZ, oldHandler_);
    }

private:
    rlimit saved_{};
    void (*oldHandler_)(int) = nullptr;
};

TEST(PngWriter, AWriteCutShortIsAFailureAndLeavesTheOldFile) {
    const testing_support::TempFolder folder;
    const std::string path = (folder / "cut.png").string();
    std::string error;
    ASSERT_TRUE(WritePng(path, 1, 1, std::vector<uint8_t>(4, 9), error)) << error;
    const auto before = std::filesystem::file_size(path);
    // Noise does not compress: this image needs far more than the limit allows.
    std::vector<uint8_t> noise(64 * 64 * 4);
    uint32_t x = 12345;
    // A fixed seed gives the same noise on every run. The top byte is taken because the low bits
    // of such a generator repeat after short periods.
    for (uint8_t& b : noise) b = uint8_t((x = x * 1664525u + 1013904223u) >> 24);
    bool written;
    {
        // The scope ends before the checks, so that reading the file and reporting failures run
        // under the normal limit.
        FileSizeLimit limit(1024);
        written = WritePng(path, 64, 64, noise, error);
    }
    EXPECT_FALSE(written);
    EXPECT_NE(error.find(path), std::string::npos) << error;
    EXPECT_EQ(std::filesystem::file_size(path), before);
    const PngInfo info = ReadPngInfo(path);
    EXPECT_TRUE(info.valid) << info.problem;
    EXPECT_EQ(info.width, 1u);
}

}  // namespace
}  // namespace engine

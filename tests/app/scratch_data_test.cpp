// A sim's scratch folder borrows the shared spoken lines; what happens to its copy must never reach
// the shared cache except through the copy back.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "app/sim/scratch_data.h"
#include "engine/io/files.h"

namespace fs = std::filesystem;

namespace {

std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

class ScratchSpeechTest : public testing::Test {
protected:
    void SetUp() override {
        fs::remove_all(root_);
        fs::create_directories(shared_);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_ = fs::temp_directory_path() / ("gridiron-scratch-speech-" + std::to_string(::getpid()));
    fs::path shared_ = root_ / "shared";
    fs::path scratch_ = root_ / "scratch";
};

TEST_F(ScratchSpeechTest, ALineTheScratchFolderReplacesLeavesTheSharedOneAsItWas) {
    const std::string line(4096, 'a');
    Write(shared_ / "coach.pcm", line);
    Write(shared_ / "notes.txt", "not speech");
    app::CopySpeech(shared_, scratch_);
    ASSERT_EQ(Bytes(scratch_ / "coach.pcm"), line);
    EXPECT_FALSE(fs::exists(scratch_ / "notes.txt"));
    // Shared, not copied: one file under two names.
    struct stat a {}, b {};
    ASSERT_EQ(::stat((shared_ / "coach.pcm").c_str(), &a), 0);
    ASSERT_EQ(::stat((scratch_ / "coach.pcm").c_str(), &b), 0);
    EXPECT_EQ(a.st_ino, b.st_ino);

    // The game replaces a line by renaming a new file over it: the shared cache keeps its own.
    const std::string other(4096, 'b');
    ASSERT_TRUE(engine::io::ReplaceFileAtomically(scratch_ / "coach.pcm", other));
    EXPECT_EQ(Bytes(shared_ / "coach.pcm"), line);
    // Leaving the folder brings the new line back; removing the folder loses nothing shared.
    app::CopySpeech(scratch_, shared_);
    fs::remove_all(scratch_);
    EXPECT_EQ(Bytes(shared_ / "coach.pcm"), other);
}

TEST_F(ScratchSpeechTest, ALineHeldOtherwiseIsCopiedOverWhereItCannotBeLinked) {
    const std::string line(4096, 'a');
    Write(shared_ / "coach.pcm", line);
    fs::create_directories(scratch_);
    Write(scratch_ / "coach.pcm", std::string(4096, 'z'));  // stale: same size, other opening
    app::CopySpeech(shared_, scratch_);
    EXPECT_EQ(Bytes(scratch_ / "coach.pcm"), line);
}

}  // namespace

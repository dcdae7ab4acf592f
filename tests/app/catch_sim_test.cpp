// Whole matches with the catch settings on: the hand-overs to the player and the swaps into the
// receivers of long passes freeze and slow the game, and every match still runs to its end.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/engine_fixture.h"
#include "tests/support/subprocess.h"

namespace {

std::string Read(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void Write(const std::filesystem::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Turns one of the career's catch settings on.
void SwitchOn(const std::filesystem::path& save, const std::string& setting) {
    std::string text = Read(save);
    const std::string off = "<" + setting + ">false</" + setting + ">";
    const auto at = text.find(off);
    ASSERT_NE(at, std::string::npos) << setting << " in\n" << text;
    text.replace(at, off.size(), "<" + setting + ">true</" + setting + ">");
    Write(save, text);
}

TEST(CatchSimTest, MatchesWithACatchSettingOnRunToTheirEnd) {
    for (const char* setting : {"playAsReceiver", "playCatch"}) {
        testing_support::TempDir data;
        const std::string dir = data.path().string();
        // A first match writes the career file.
        ASSERT_EQ(
            testing_support::RunProgram(GRIDIRON_EXE, {"sim", "match", "--seed", "3", "--data-dir", dir, "--quiet"})
                .exitCode,
            0);
        ASSERT_NO_FATAL_FAILURE(SwitchOn(data.path() / "ZEB.xml", setting));

        const auto result =
            testing_support::RunProgram(GRIDIRON_EXE, {"sim", "match", "--seed", "3", "--data-dir", dir});
        EXPECT_EQ(result.exitCode, 0) << setting << ": " << result.err;
        EXPECT_EQ(result.err.find("rror"), std::string::npos) << setting << ": " << result.err;
        EXPECT_NE(result.out.find("Final: "), std::string::npos) << setting << ":\n" << result.out;
        EXPECT_EQ(result.out.find("(unfinished)"), std::string::npos) << setting << ":\n" << result.out;
        EXPECT_NE(Read(data.path() / "ZEB.xml").find(std::string("<") + setting + ">true"), std::string::npos)
            << "the setting stays on";
    }
}

}  // namespace

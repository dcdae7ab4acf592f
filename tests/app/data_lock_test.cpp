#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "engine/io/files.h"
#include "tests/support/subprocess.h"
#include "tests/support/temp_folder.h"

namespace {

// Two runs on one data folder would each save a career and lose the other's updates: while one
// holds the folder, every command that uses it says so and stops, touching nothing; a sim in a
// scratch folder of its own never needs it.
TEST(DataFolderLockTest, ARunThatFindsTheFolderInUseSaysSoAndTouchesNothing) {
    testing_support::TempFolder folder;
    const std::string career = "<SaveGame><tds>4</tds><passTds>x</passTds></SaveGame>";
    const std::filesystem::path save = folder.Write("ZEB.xml", career);
    const int held = open(folder.path().c_str(), O_RDONLY | O_DIRECTORY);
    ASSERT_GE(held, 0);
    ASSERT_EQ(flock(held, LOCK_EX), 0);
    const std::string dir = folder.path().string();
    const std::vector<std::vector<std::string>> commands = {
        {"stats", "--data-dir", dir},
        {"plays", "--data-dir", dir},
        {"profile", "--data-dir", dir},
        {"sim", "match", "--quiet", "--data-dir", dir},
        {"--headless", "--frames", "1", "--data-dir", dir},
    };
    for (const auto& arguments : commands) {
        SCOPED_TRACE(arguments[0]);
        const auto result = testing_support::RunProgram(GRIDIRON_EXE, arguments);
        EXPECT_EQ(result.exitCode, 1) << result.err;
        EXPECT_NE(result.err.find("another Gridiron run is using the data folder " + dir), std::string::npos)
            << result.err;
    }
    EXPECT_EQ(engine::io::ReadFile(save), career);
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.path())) ++entries;
    EXPECT_EQ(entries, 1u);

    // Its own scratch folder: no lock to wait for.
    const auto sim = testing_support::RunProgram(GRIDIRON_EXE, {"sim", "match", "--quiet", "--seed", "2"});
    EXPECT_EQ(sim.exitCode, 0) << sim.err;

    close(held);
    const auto free = testing_support::RunProgram(GRIDIRON_EXE, {"stats", "--data-dir", dir});
    EXPECT_EQ(free.exitCode, 0) << free.err;
}

}  // namespace

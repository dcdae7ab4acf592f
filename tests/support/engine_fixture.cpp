/*
 * Gives each test an isolated engine session: a temporary data folder, a captured log and a fixed
 * random seed. SetUp builds folder, session and engine in that order, and TearDown releases them
 * in reverse.
 */
#include "tests/support/engine_fixture.h"

#include <cstdlib>
#include <random>

#include "engine/core/random.h"
#include "engine/io/folders.h"

namespace testing_support {

TempDir::TempDir() {
    std::random_device rd;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        path_ = base / ("gridiron-test-" + std::to_string(rd()) + std::to_string(rd()));
        // False means the folder already exists, so another name is tried; other errors throw.
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    // The error code keeps the destructor from throwing. Owner rights are restored first so a
    // folder a test locked can still be removed.
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void BeginTestSession(const std::filesystem::path& dataDir, std::vector<LogLine>& log) {
    ::setenv("GRIDIRON_DATA_DIR", dataDir.c_str(), 1);
    engine::io::SetDataFolderOverride(dataDir);
    // The capture holds a reference, so the vector must outlive the session.
    engine::Log::SetCapture([&log](engine::LogLevel level, std::string_view text) {
        log.push_back({level, std::string(text)});
    });
    engine::Random::InitState(12345);
}

void EndTestSession() {
    engine::Log::SetCapture(nullptr);
    ::unsetenv("GRIDIRON_DATA_DIR");
    engine::io::SetDataFolderOverride({});
}

std::vector<std::string> LinesOf(const std::vector<LogLine>& log, engine::LogLevel level) {
    std::vector<std::string> lines;
    for (const LogLine& l : log) {
        if (l.level == level) lines.push_back(l.text);
    }
    return lines;
}

void EngineTest::SetUp() {
    dataDir_ = std::make_unique<TempDir>();
    BeginTestSession(dataDir_->path(), log);
    engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessClock>());
}

void EngineTest::TearDown() {
    // The engine goes first, while its log capture and data folder are still in place.
    engine_.reset();
    EndTestSession();
    dataDir_.reset();
}

void EngineTest::RestartEngine(std::unique_ptr<engine::Clock> clock) {
    // The old engine is destroyed before the new one is built, so the two never coexist.
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(std::move(clock));
}

std::vector<std::string> EngineTest::LogLines(engine::LogLevel level) const { return LinesOf(log, level); }

}  // namespace testing_support

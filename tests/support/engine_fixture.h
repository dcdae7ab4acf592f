#pragma once
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace testing_support {

// A fresh temporary folder, removed when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Every log line written while a test runs.
struct LogLine {
    engine::LogLevel level;
    std::string text;
};

// What every fixture does around its engine: points the data folder (GRIDIRON_DATA_DIR) at a fresh
// folder, captures the log into `log` and seeds the random source; EndTestSession undoes it.
void BeginTestSession(const std::filesystem::path& dataDir, std::vector<LogLine>& log);
void EndTestSession();
// The captured lines of one level, in order.
std::vector<std::string> LinesOf(const std::vector<LogLine>& log, engine::LogLevel level);

// Each test gets a fresh data folder (GRIDIRON_DATA_DIR), a fixed seed, a headless engine and the
// log captured.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    void Step(int frames = 1) { engine_->RunFrames(frames); }
    engine::Engine& engine() { return *engine_; }
    const std::filesystem::path& dataDir() const { return dataDir_->path(); }

    std::vector<std::string> LogLines(engine::LogLevel level) const;
    std::vector<std::string> Errors() const { return LogLines(engine::LogLevel::Error); }
    std::vector<LogLine> log;

    // Replaces the engine (for tests that need another clock). The old one is torn down first.
    void RestartEngine(std::unique_ptr<engine::Clock> clock);

private:
    std::unique_ptr<TempDir> dataDir_;
    std::unique_ptr<engine::Engine> engine_;
};

}  // namespace testing_support

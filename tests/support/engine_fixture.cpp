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
        if (std::filesystem::create_directory(path_)) break;
    }
}

TempDir::~TempDir() {
    std::error_code ec;
    std::filesystem::permissions(path_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, ec);
    std::filesystem::remove_all(path_, ec);
}

void EngineTest::SetUp() {
    dataDir_ = std::make_unique<TempDir>();
    ::setenv("GRIDIRON_DATA_DIR", dataDir_->path().c_str(), 1);
    engine::io::SetDataFolderOverride(dataDir_->path());
    engine::Log::SetCapture([this](engine::LogLevel level, std::string_view text) {
        log.push_back({level, std::string(text)});
    });
    engine::Random::InitState(12345);
    engine_ = std::make_unique<engine::Engine>(std::make_unique<engine::HeadlessClock>());
}

void EngineTest::TearDown() {
    engine_.reset();
    engine::Log::SetCapture(nullptr);
    ::unsetenv("GRIDIRON_DATA_DIR");
    engine::io::SetDataFolderOverride({});
    dataDir_.reset();
}

void EngineTest::RestartEngine(std::unique_ptr<engine::Clock> clock) {
    engine_.reset();
    engine_ = std::make_unique<engine::Engine>(std::move(clock));
}

std::vector<std::string> EngineTest::LogLines(engine::LogLevel level) const {
    std::vector<std::string> lines;
    for (const LogLine& l : log) {
        if (l.level == level) lines.push_back(l.text);
    }
    return lines;
}

}  // namespace testing_support

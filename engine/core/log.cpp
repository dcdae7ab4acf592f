/*
 * Drops messages below the set level, flattens the rest to one line, and passes them to an
 * optional capture callback, to spdlog's stderr logger, or to both. The settings and the logger
 * sit in one static state built on first use.
 */
#include "engine/core/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <string>

namespace engine {
namespace {

struct LogState {
    LogLevel level = LogLevel::Info;
    Log::Capture capture;
    bool quiet = false;
    std::shared_ptr<spdlog::logger> logger;

    LogState() {
        // The _st sink takes no lock, so calls must not overlap between threads.
        logger = spdlog::stderr_color_st("gridiron");
        logger->set_pattern("[%l] %v");
        // Leaves filtering to Log::Write; spdlog's own default of info would drop debug lines that
        // passed it.
        logger->set_level(spdlog::level::trace);
    }
};

LogState& State() {
    static LogState state;
    return state;
}

std::string OneLine(std::string_view message) {
    std::string line(message);
    for (char& c : line) {
        if (c == '\n' || c == '\r') c = ' ';
    }
    return line;
}

spdlog::level::level_enum ToSpd(LogLevel level) {
    switch (level) {
        case LogLevel::Debug: return spdlog::level::debug;
        case LogLevel::Info: return spdlog::level::info;
        case LogLevel::Warning: return spdlog::level::warn;
        case LogLevel::Error: return spdlog::level::err;
    }
    return spdlog::level::info;
}

}  // namespace

void Log::Write(LogLevel level, std::string_view message) {
    LogState& state = State();
    if (level < state.level) return;
    const std::string line = OneLine(message);
    if (state.capture) {
        state.capture(level, line);
        // The quiet flag counts only while a capture is set; without one, messages still reach
        // stderr.
        if (state.quiet) return;
    }
    state.logger->log(ToSpd(level), line);
}

void Log::Debug(std::string_view message) { Write(LogLevel::Debug, message); }
void Log::Info(std::string_view message) { Write(LogLevel::Info, message); }
void Log::Warning(std::string_view message) { Write(LogLevel::Warning, message); }
void Log::Error(std::string_view message) { Write(LogLevel::Error, message); }
void Log::SetLevel(LogLevel level) { State().level = level; }

void Log::SetCapture(Capture capture, bool quiet) {
    State().capture = std::move(capture);
    State().quiet = quiet;
}

}  // namespace engine

#pragma once
#include <functional>
#include <string_view>

namespace engine {

enum class LogLevel : int { Debug = 0, Info = 1, Warning = 2, Error = 3 };

// One logger for the whole process. Every message is written as a single line: embedded line
// breaks are replaced, so error lines can be grepped and counted.
class Log {
public:
    using Capture = std::function<void(LogLevel, std::string_view)>;

    static void Debug(std::string_view message);
    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    static void Error(std::string_view message);
    static void Write(LogLevel level, std::string_view message);

    // Lines below this level are dropped (default Info).
    static void SetLevel(LogLevel level);
    // Tests watch what is logged; an empty capture removes it. Captured lines still reach stderr
    // unless `quiet` is set.
    static void SetCapture(Capture capture, bool quiet = true);
};

}  // namespace engine

#pragma once
// The X display for tests that open a window.
#include <string>

namespace testing_support {

// $DISPLAY when set; else a private Xvfb started once for this test process (when installed),
// stopped when the process ends. Empty when neither, with `why` saying so.
std::string TestDisplay(std::string& why);

// Points DISPLAY at `display` for its life (for SDL in this process and for programs it starts).
class DisplayScope {
public:
    explicit DisplayScope(const std::string& display);
    ~DisplayScope();
    DisplayScope(const DisplayScope&) = delete;
    DisplayScope& operator=(const DisplayScope&) = delete;

private:
    std::string previous_;
    bool hadPrevious_ = false;
};

}  // namespace testing_support

#pragma once
#include <string>
#include <string_view>
#include <vector>

namespace engine {

// A device that can hold named buttons down (scripted input, a keyboard map, a controller).
class InputSource {
public:
    virtual ~InputSource() = default;
    virtual bool IsHeld(std::string_view button) const = 0;
};

// A source that tests and bots set by hand.
class ScriptedInput final : public InputSource {
public:
    void Set(std::string_view button, bool held);
    void ReleaseAll() { held_.clear(); }
    bool IsHeld(std::string_view button) const override;

private:
    std::vector<std::string> held_;
};

// The engine's named buttons: held, went down this frame, went up this frame. The loop samples
// every source once per frame, after the devices have polled.
class Input {
public:
    static bool GetButton(std::string_view button);
    static bool GetButtonDown(std::string_view button);
    static bool GetButtonUp(std::string_view button);

    static void AddSource(InputSource& source);
    static void RemoveSource(InputSource& source);

    // Called by the loop once per frame.
    static void Update();
    // Forgets every source and button state (a new engine starts clean).
    static void Reset();
};

}  // namespace engine

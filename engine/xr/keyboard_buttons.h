#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/input.h"

namespace engine::xr {

// Feeds the engine's named buttons from keys. A desktop backend reports key changes by name
// (SDL's key names, e.g. "Left Ctrl"); tests do the same.
class KeyboardButtons final : public InputSource {
public:
    // Binds the default keys.
    KeyboardButtons();
    ~KeyboardButtons() override;
    KeyboardButtons(const KeyboardButtons&) = delete;
    KeyboardButtons& operator=(const KeyboardButtons&) = delete;

    // Feeds the engine's input from now on. Call once the engine exists.
    void Install() { Input::AddSource(*this); }

    void Bind(std::string key, std::string button);
    void ClearBindings() { bindings_.clear(); }
    void SetKey(std::string_view key, bool held);

    bool IsHeld(std::string_view button) const override;

private:
    struct Binding {
        std::string key;
        std::string button;
    };
    std::vector<Binding> bindings_;
    std::vector<std::string> held_;
};

}  // namespace engine::xr

/*
 * Answers named-button queries from the keys now held. Bindings are looked up at query time, so a
 * changed binding also applies to keys already down.
 */
#include "engine/xr/keyboard_buttons.h"

#include <algorithm>

namespace engine::xr {

KeyboardButtons::KeyboardButtons() {
    Bind("Left Ctrl", "Fire1");
    Bind("Left Alt", "Fire2");
    Bind("Escape", "Pause");
    Bind("C", "SpectatorCamera");
    Bind("Q", "LeftStickPress");
    Bind("E", "RightStickPress");
}

KeyboardButtons::~KeyboardButtons() { Input::RemoveSource(*this); }

// Adds without replacing: one key may drive several buttons, and any one of a button's keys is
// enough to hold it.
void KeyboardButtons::Bind(std::string key, std::string button) {
    bindings_.push_back({std::move(key), std::move(button)});
}

void KeyboardButtons::SetKey(std::string_view key, bool held) {
    const auto it = std::find(held_.begin(), held_.end(), key);
    if (held && it == held_.end()) held_.emplace_back(key);
    if (!held && it != held_.end()) held_.erase(it);
}

bool KeyboardButtons::IsHeld(std::string_view button) const {
    for (const Binding& b : bindings_)
        if (b.button == button && std::find(held_.begin(), held_.end(), b.key) != held_.end()) return true;
    return false;
}

}  // namespace engine::xr

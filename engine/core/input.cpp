/*
 * Merges the input sources into named button states. Update samples the sources and derives the
 * held, down and up flags; the queries only read what the last Update left, so answers stay fixed
 * between updates. Everything sits in one static state shared by the whole program.
 */
#include "engine/core/input.h"

#include <algorithm>

namespace engine {
namespace {

struct ButtonState {
    std::string name;
    bool held = false;
    bool down = false;
    bool up = false;
};

struct InputState {
    std::vector<InputSource*> sources;
    std::vector<ButtonState> buttons{{"Fire1"},           {"Fire2"},          {"Pause"},
                                     {"SpectatorCamera"}, {"LeftStickPress"}, {"RightStickPress"}};
};

InputState& State() {
    static InputState state;
    return state;
}

// Unknown names are learnt on first query, so a device may feed any button the game asks for.
ButtonState& Button(std::string_view name) {
    auto& buttons = State().buttons;
    for (ButtonState& b : buttons) {
        if (b.name == name) return b;
    }
    // A new button reads as not held until the next Update. Growing the vector can move its
    // entries, so a reference from an earlier call must not be kept.
    buttons.push_back({std::string(name)});
    return buttons.back();
}

}  // namespace

void ScriptedInput::Set(std::string_view button, bool held) {
    auto it = std::find(held_.begin(), held_.end(), button);
    if (held && it == held_.end()) held_.emplace_back(button);
    if (!held && it != held_.end()) held_.erase(it);
}

bool ScriptedInput::IsHeld(std::string_view button) const {
    return std::find(held_.begin(), held_.end(), button) != held_.end();
}

bool Input::GetButton(std::string_view button) { return Button(button).held; }
bool Input::GetButtonDown(std::string_view button) { return Button(button).down; }
bool Input::GetButtonUp(std::string_view button) { return Button(button).up; }

void Input::AddSource(InputSource& source) {
    auto& sources = State().sources;
    // Sources are stored as bare pointers, so one must be removed before it is destroyed.
    if (std::find(sources.begin(), sources.end(), &source) == sources.end()) sources.push_back(&source);
}

void Input::RemoveSource(InputSource& source) { std::erase(State().sources, &source); }

void Input::Update() {
    InputState& state = State();
    for (ButtonState& b : state.buttons) {
        bool held = false;
        for (const InputSource* s : state.sources) held = held || s->IsHeld(b.name);
        // The edges compare with the previous sample, so held must be stored last. A button that
        // one source releases while another holds it raises no edge.
        b.down = held && !b.held;
        b.up = !held && b.held;
        b.held = held;
    }
}

void Input::Reset() {
    InputState& state = State();
    state.sources.clear();
    for (ButtonState& b : state.buttons) b.held = b.down = b.up = false;
}

}  // namespace engine

/*
 * Runs state machines whose layers each hold one current state and a normalized time. With a
 * controller, its parameters and layers are fixed up front, names are resolved to indices once,
 * and Advance moves time on and takes transitions whose conditions hold. Without one, parameters
 * appear when first set, layers appear when Play asks for them, and states change only through
 * Play. Setters and Advance share the settledUntil mark: a layer with nothing to decide skips its
 * transitions until an exit time comes or a value changes, so code that writes a value must also
 * call Unsettle.
 */
#include "engine/anim/animator.h"

#include <algorithm>

#include "engine/core/log.h"
#include "engine/core/time.h"

namespace engine {
namespace {

const char* TypeName(AnimatorParameterType type) {
    switch (type) {
        case AnimatorParameterType::Float: return "float";
        case AnimatorParameterType::Int: return "int";
        case AnimatorParameterType::Bool: return "bool";
        case AnimatorParameterType::Trigger: return "trigger";
    }
    return "?";
}

}  // namespace

// Drops all earlier values and layers, even when given null, which leaves the animator in its free
// mode without a graph. The layers keep pointers into the controller and the index keeps positions
// in it, so its layers, states and transitions must not be rearranged while it is attached.
void Animator::SetController(AnimatorControllerPtr controller) {
    controller_ = std::move(controller);
    ++stateChanges_;
    values_.clear();
    lastFound_[0] = lastFound_[1] = 0;
    layers_.clear();
    index_.clear();
    if (!controller_) return;
    for (const AnimatorParameter& p : controller_->parameters) {
        // A trigger starts unset whatever default the controller gives it.
        const float initial = p.type == AnimatorParameterType::Trigger ? 0.0f : p.defaultValue;
        values_.push_back({p.name, p.type, initial});
    }
    // Must come after the values are filled, since conditions are resolved to positions in
    // values_.
    BuildIndex();
    for (const AnimatorLayer& graph : controller_->layers) {
        LayerState& layer = layers_.emplace_back();
        layer.graph = &graph;
        const std::string& start =
            graph.defaultState.empty() && !graph.states.empty() ? graph.states.front().name : graph.defaultState;
        // If the start state is not found, the layer stays without a state and Advance passes over
        // it until Play enters one.
        if (!start.empty() && !Enter(layer, start, 0.0f)) Warn("state", start);
    }
}

// Replaces name lookups during Advance with indices. For the "Team Flag" graph, with Idle as 0 and
// win as 1, toState is {1, 0}, anyState holds transition 0, fromState[1] holds transition 1, and
// the condition on "win" points to value 0. A transition whose source names no state is listed
// nowhere and cannot fire.
void Animator::BuildIndex() {
    for (const AnimatorLayer& graph : controller_->layers) {
        LayerIndex& index = index_.emplace_back();
        index.fromState.resize(graph.states.size());
        for (int t = 0; t < int(graph.transitions.size()); ++t) {
            const AnimatorTransition& transition = graph.transitions[size_t(t)];
            int& to = index.toState.emplace_back(-1);
            for (int st = 0; st < int(graph.states.size()); ++st)
                if (graph.states[size_t(st)].name == transition.to) to = st;
            std::vector<int>& values = index.conditionValues.emplace_back();
            for (const AnimatorCondition& c : transition.conditions) {
                // Stays -1 for a parameter the controller lacks; Holds then answers false, which
                // blocks the transition.
                int found = -1;
                for (int v = 0; v < int(values_.size()); ++v)
                    if (values_[size_t(v)].name == c.parameter) found = v;
                values.push_back(found);
            }
            if (transition.from.empty()) {
                index.anyState.push_back(t);
                continue;
            }
            for (int s = 0; s < int(graph.states.size()); ++s)
                if (graph.states[size_t(s)].name == transition.from) index.fromState[size_t(s)].push_back(t);
        }
    }
}

void Animator::Warn(std::string_view what, std::string_view name, std::string_view kind) const {
    // Once per name: a parameter asked for as a bool here and a trigger there is one mistake.
    std::string key = std::string(what) + "\n" + std::string(name);
    if (std::find(warned_.begin(), warned_.end(), key) != warned_.end()) return;
    warned_.push_back(std::move(key));
    const std::string graph = controller_ ? controller_->name : "";
    const std::string kindText = kind.empty() ? "" : std::string(kind) + " ";
    Log::Warning("Animator '" + graph + "' has no " + kindText + std::string(what) + " '" + std::string(name) +
                 "'; ignored");
}

// Returns the value only if both name and type match. With a controller an unknown name is warned
// about and gives null, so the positions the index stores stay valid; without one, a setter adds
// the value and a reader quietly gets null.
Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type, bool create) {
    // Looked up many times a frame: the length and the first letter tell most names apart before a
    // full comparison.
    const auto named = [name](const Value& v) {
        return v.name.size() == name.size() && (name.empty() || v.name[0] == name[0]) && v.name == name;
    };
    const size_t count = values_.size();
    // Two remembered positions, newest first, let code that alternates between two parameters skip
    // the scan. They are only hints, so the bounds and the name are checked again each time.
    size_t at = lastFound_[0];
    if (at >= count || !named(values_[at])) {
        at = lastFound_[1];
        if (at >= count || !named(values_[at])) {
            at = 0;
            while (at < count && !named(values_[at])) ++at;
        }
        if (at < count) {
            lastFound_[1] = lastFound_[0];
            lastFound_[0] = at;
        }
    }
    if (at < count) {
        Value& v = values_[at];
        if (v.type == type) return &v;
        Warn("parameter", name, TypeName(type));
        return nullptr;
    }
    if (controller_) {
        Warn("parameter", name, TypeName(type));
        return nullptr;
    }
    if (!create) return nullptr;
    return &values_.emplace_back(Value{std::string(name), type, 0.0f});
}

// Shares the lookup above without adding a value, though even this const call may reorder the
// remembered positions or log a warning.
const Animator::Value* Animator::Find(std::string_view name, AnimatorParameterType type) const {
    return const_cast<Animator*>(this)->Find(name, type, false);
}

// Writing the value already held returns early, so repeating a setter every frame leaves settled
// layers settled.
void Animator::Set(std::string_view name, AnimatorParameterType type, float value) {
    Value* v = Find(name, type, true);
    if (v == nullptr || v->value == value) return;
    v->value = value;
    Unsettle();
}

// Minus infinity lies below any layer time, so the next Advance tests the transitions again.
void Animator::Unsettle() {
    for (LayerState& layer : layers_) layer.settledUntil = -std::numeric_limits<float>::infinity();
}

float Animator::Get(std::string_view name, AnimatorParameterType type) const {
    const Value* v = Find(name, type);
    return v ? v->value : 0.0f;
}

// All parameter types share one float: true and a set trigger are 1, false and a cleared trigger
// 0.
void Animator::SetBool(std::string_view name, bool value) {
    Set(name, AnimatorParameterType::Bool, value ? 1.0f : 0.0f);
}
void Animator::SetFloat(std::string_view name, float value) { Set(name, AnimatorParameterType::Float, value); }
// Stored as a float, which is exact for whole numbers up to 16,777,216 either side of zero.
void Animator::SetInteger(std::string_view name, int value) { Set(name, AnimatorParameterType::Int, float(value)); }
void Animator::SetTrigger(std::string_view name) { Set(name, AnimatorParameterType::Trigger, 1.0f); }
void Animator::ResetTrigger(std::string_view name) { Set(name, AnimatorParameterType::Trigger, 0.0f); }
bool Animator::GetBool(std::string_view name) const { return Get(name, AnimatorParameterType::Bool) != 0.0f; }
float Animator::GetFloat(std::string_view name) const { return Get(name, AnimatorParameterType::Float); }
int Animator::GetInteger(std::string_view name) const { return int(Get(name, AnimatorParameterType::Int)); }
bool Animator::GetTrigger(std::string_view name) const { return Get(name, AnimatorParameterType::Trigger) != 0.0f; }

bool Animator::HasParameter(std::string_view name) const {
    for (const Value& v : values_)
        if (v.name == name) return true;
    return false;
}

// With a graph, an unknown state returns false before anything in the layer changes. Without one,
// any name is accepted with length and speed 1. Entering the current state again restarts it and
// still counts as a state change.
bool Animator::Enter(LayerState& layer, std::string_view state, float normalizedTime) {
    if (layer.graph) {
        int found = -1;
        for (int i = 0; i < int(layer.graph->states.size()); ++i)
            if (layer.graph->states[size_t(i)].name == state) found = i;
        if (found < 0) return false;
        layer.length = layer.graph->states[size_t(found)].length;
        layer.stateSpeed = layer.graph->states[size_t(found)].speed;
        layer.stateIndex = found;
    } else {
        layer.length = 1.0f;
        layer.stateSpeed = 1.0f;
    }
    layer.state = std::string(state);
    ++stateChanges_;
    layer.time = normalizedTime;
    layer.settledUntil = -std::numeric_limits<float>::infinity();
    return true;
}

// Jumps to a state without looking at transitions. Without a controller a negative layer means
// layer 0, and missing layers are created. With one, a negative layer means the first layer that
// has the state.
void Animator::Play(std::string_view state, int layer, float normalizedTime) {
    if (!controller_) {
        const size_t index = size_t(layer < 0 ? 0 : layer);
        if (layers_.size() <= index) layers_.resize(index + 1);
        Enter(layers_[index], state, normalizedTime);
        return;
    }
    if (layer >= int(layers_.size())) {
        Warn("layer", std::to_string(layer));
        return;
    }
    if (layer >= 0) {
        if (!Enter(layers_[size_t(layer)], state, normalizedTime)) Warn("state", state);
        return;
    }
    for (LayerState& l : layers_)
        if (Enter(l, state, normalizedTime)) return;
    Warn("state", state);
}

// The reference is to the layer's own string and changes with its state, so copy it to keep the
// old name. A layer that does not exist gives an empty name.
const std::string& Animator::currentStateName(int layer) const {
    static const std::string none;
    return layer >= 0 && layer < layerCount() ? layers_[size_t(layer)].state : none;
}

bool Animator::IsInState(std::string_view state, int layer) const {
    return layer >= 0 && layer < layerCount() && layers_[size_t(layer)].state == state;
}

float Animator::normalizedTime(int layer) const {
    return layer >= 0 && layer < layerCount() ? layers_[size_t(layer)].time : 0.0f;
}

// A missing parameter fails every mode, IfNot and NotEqual included. Equals compares floats
// exactly.
bool Animator::Holds(const AnimatorCondition& c, int valueIndex) const {
    if (valueIndex < 0) return false;
    const float value = values_[size_t(valueIndex)].value;
    switch (c.mode) {
        case AnimatorConditionMode::If: return value != 0.0f;
        case AnimatorConditionMode::IfNot: return value == 0.0f;
        case AnimatorConditionMode::Greater: return value > c.threshold;
        case AnimatorConditionMode::Less: return value < c.threshold;
        case AnimatorConditionMode::Equals: return value == c.threshold;
        case AnimatorConditionMode::NotEqual: return value != c.threshold;
    }
    return false;
}

// Clears the triggers the transition used, while other parameter types keep their values. All
// layers are unsettled, as another layer may test the same trigger. The clearing comes at once, so
// layers later in the same Advance already see it unset.
void Animator::Take(const AnimatorTransition& t, LayerState& layer) {
    for (const AnimatorCondition& c : t.conditions)
        for (Value& v : values_)
            if (v.name == c.parameter && v.type == AnimatorParameterType::Trigger && v.value != 0.0f) {
                v.value = 0.0f;
                Unsettle();
            }
    if (!Enter(layer, t.to, 0.0f)) Warn("state", t.to);
}

void Animator::Advance(float seconds) {
    for (size_t l = 0; l < layers_.size(); ++l) {
        LayerState& layer = layers_[l];
        if (layer.state.empty()) continue;
        // Time counts plays of the state, not seconds: half a second of a 2.5 second state at
        // speed 1 adds 0.2. It is not wrapped, so 2.5 is halfway through the third play. A length
        // of zero leaves time where it is.
        if (layer.length > 0.0f) layer.time += seconds * speed * layer.stateSpeed / layer.length;
        // With a graph, a layer only holds a state Enter found in it, so its index is known.
        if (!layer.graph) continue;
        // Nothing the transitions read has changed and no exit time has come: none is ready.
        if (layer.time < layer.settledUntil) continue;
        const LayerIndex& index = index_[l];
        // Collects the earliest exit time still ahead. If no transition is ready, that is when to
        // look again: with one exit at 1 and time at 0.4, the layer is skipped until 1. With none
        // ahead it stays infinite, and only a changed value or a newly entered state wakes the
        // layer.
        float nextExit = std::numeric_limits<float>::infinity();
        // Any-state transitions first, then those leaving the current state, each in graph order.
        auto ready = [&](int t) {
            const AnimatorTransition& transition = layer.graph->transitions[size_t(t)];
            // Already in the state it enters.
            if (transition.from.empty() && index.toState[size_t(t)] == layer.stateIndex) return false;
            if (transition.exitTime >= 0.0f && layer.time < transition.exitTime) {
                nextExit = std::min(nextExit, transition.exitTime);
                return false;
            }
            const std::vector<int>& values = index.conditionValues[size_t(t)];
            // All conditions must hold. With none, reaching the exit time is enough, or nothing at
            // all if there is no exit time.
            for (size_t c = 0; c < transition.conditions.size(); ++c)
                if (!Holds(transition.conditions[c], values[c])) return false;
            return true;
        };
        int chosen = -1;
        for (const int t : index.anyState) {
            if (ready(t)) {
                chosen = t;
                break;
            }
        }
        if (chosen < 0) {
            for (const int t : index.fromState[size_t(layer.stateIndex)]) {
                if (ready(t)) {
                    chosen = t;
                    break;
                }
            }
        }
        if (chosen >= 0) {
            // A layer takes at most one transition per Advance, and the new state starts at 0, so
            // time run past the exit is not carried over.
            Take(layer.graph->transitions[size_t(chosen)], layer);
        } else {
            // Time only moves a state towards its exit times (or, played backwards, away from them).
            layer.settledUntil = nextExit;
        }
    }
}

// A step of zero still tests the transitions of unsettled layers, so a parameter change can switch
// state while the chosen clock stands still.
void Animator::LateUpdate() {
    Advance(updateMode == AnimatorUpdateMode::UnscaledTime ? Time::unscaledDeltaTime : Time::deltaTime);
}

}  // namespace engine

#pragma once
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

#include "engine/anim/animator_controller.h"
#include "engine/core/component.h"

namespace engine {

enum class AnimatorUpdateMode : int32_t { Normal = 0, UnscaledTime = 1 };

// Runs an animator graph on its object: parameters by name, one current state per layer with its
// normalised time (0 at the start, 1 after one cycle, counting on past 1), and the graph's
// transitions. A trigger stays set until a transition consumes it or it is reset.
//
// With a controller, only its parameters and states exist: other names are ignored, each with
// one warning per animator. Without one, parameters and states come into being on first use, so
// content can leave a graph out and tests can still read what was set.
class Animator : public Component {
public:
    void SetController(AnimatorControllerPtr controller);
    const AnimatorControllerPtr& controller() const { return controller_; }

    float speed = 1.0f;
    AnimatorUpdateMode updateMode = AnimatorUpdateMode::Normal;

    void SetBool(std::string_view name, bool value);
    void SetFloat(std::string_view name, float value);
    void SetInteger(std::string_view name, int value);
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool GetBool(std::string_view name) const;
    float GetFloat(std::string_view name) const;
    int GetInteger(std::string_view name) const;
    // Whether the trigger is set and not yet consumed.
    bool GetTrigger(std::string_view name) const;
    bool HasParameter(std::string_view name) const;

    // Jumps to `state` at `normalizedTime`. Layer -1 means the first layer that has the state.
    void Play(std::string_view state, int layer = -1, float normalizedTime = 0.0f);
    // The current state of a layer; empty for a layer that has none. The reference holds until the
    // layer's state changes.
    const std::string& currentStateName(int layer = 0) const;
    // Counts every state entered, in any layer, and every controller set: a reader that keeps the
    // last count looks at the states again only when it moves.
    std::uint64_t stateChanges() const { return stateChanges_; }
    bool IsInState(std::string_view state, int layer = 0) const;
    float normalizedTime(int layer = 0) const;
    int layerCount() const { return int(layers_.size()); }

    // Moves every layer on by `seconds`, then takes at most one transition per layer.
    void Advance(float seconds);
    void LateUpdate() override;

private:
    struct Value {
        std::string name;
        AnimatorParameterType type;
        float value;
    };
    struct LayerState {
        const AnimatorLayer* graph = nullptr;  // none without a controller
        std::string state;
        int stateIndex = -1;  // in graph->states; -1 without a graph
        float length = 1.0f;
        float stateSpeed = 1.0f;
        float time = 0.0f;  // normalised
        // Below this normalised time no transition can become ready while the parameters and the
        // state stay as they are: every frame until then skips the graph. -inf: look again.
        float settledUntil = -std::numeric_limits<float>::infinity();
    };

    Value* Find(std::string_view name, AnimatorParameterType type, bool create);
    const Value* Find(std::string_view name, AnimatorParameterType type) const;
    void Set(std::string_view name, AnimatorParameterType type, float value);
    float Get(std::string_view name, AnimatorParameterType type) const;
    void Warn(std::string_view what, std::string_view name, std::string_view kind = {}) const;
    void Take(const AnimatorTransition& t, LayerState& layer);
    bool Enter(LayerState& layer, std::string_view state, float normalizedTime);

    // The graph's transitions looked up once: which leave each state, which leave any state, and
    // where each condition's parameter sits in values_ (-1 when the graph lacks it).
    struct LayerIndex {
        std::vector<int> anyState;
        std::vector<std::vector<int>> fromState;
        std::vector<std::vector<int>> conditionValues;
        std::vector<int> toState;  // per transition: the state it enters, as Enter finds it (-1: none)
    };
    void BuildIndex();
    bool Holds(const AnimatorCondition& condition, int valueIndex) const;
    // A parameter or a state changed: every layer looks at its transitions again.
    void Unsettle();

    AnimatorControllerPtr controller_;
    std::vector<LayerIndex> index_;
    std::vector<Value> values_;
    // Where Find last found a name, and the one before: readers ask for the same few names frame
    // after frame. Values are only ever added at the end (or all cleared), so each stays the first
    // of its name.
    size_t lastFound_[2] = {0, 0};
    std::uint64_t stateChanges_ = 0;
    std::vector<LayerState> layers_;
    mutable std::vector<std::string> warned_;  // each unknown name is reported once per animator
};

}  // namespace engine

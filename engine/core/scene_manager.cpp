#include "engine/core/scene_manager.h"

#include <utility>

#include "engine/core/engine.h"
#include "engine/core/log.h"

namespace engine {

void SceneManager::Register(std::string name, SceneBuilder builder) { builders_[std::move(name)] = std::move(builder); }

bool SceneManager::Has(std::string_view name) const { return builders_.find(name) != builders_.end(); }

std::vector<std::string> SceneManager::Names() const {
    std::vector<std::string> names;
    for (const auto& [name, builder] : builders_) names.push_back(name);
    return names;
}

bool SceneManager::LoadScene(std::string_view name) {
    if (!Has(name)) {
        Log::Error("Unknown scene '" + std::string(name) + "'; staying in '" + active_ + "'");
        return false;
    }
    pending_ = std::string(name);
    // Between frames the switch happens at once, but never under a scene that is still being built
    // or a hook that is still running: those finish first, then the scene they asked for follows.
    engine_.FlushOutsideFrame();
    return true;
}

std::shared_ptr<AsyncOperation> SceneManager::LoadSceneAsync(std::string_view name) {
    auto op = std::make_shared<AsyncOperation>();
    op->sceneName = std::string(name);
    if (!Has(name)) {
        Log::Error("Unknown scene '" + std::string(name) + "'; staying in '" + active_ + "'");
        op->failed = true;
        op->isDone = true;
        return op;
    }
    loading_.push_back(op);
    return op;
}

int SceneManager::AddSceneLoaded(LoadedHandler handler) {
    loaded_.emplace_back(nextHandlerId_, std::move(handler));
    return nextHandlerId_++;
}

void SceneManager::RemoveSceneLoaded(int id) {
    std::erase_if(loaded_, [id](const auto& entry) { return entry.first == id; });
}

void SceneManager::ProcessPending() {
    // A background load is prepared by the end of the frame that asked for it; it then waits for
    // activation to be allowed. One scene activates per frame: a direct load asked for this frame
    // goes first, and a background load that is ready too stays at 0.9 until the next frame.
    std::string activate = std::exchange(pending_, {});
    for (auto& op : loading_) {
        if (op->progress < 0.9f) {
            op->progress = 0.9f;
        } else if (op->allowSceneActivation && activate.empty()) {
            activate = op->sceneName;
            op->progress = 1.0f;
            op->isDone = true;
        }
    }
    std::erase_if(loading_, [](const auto& op) { return op->isDone; });
    if (!activate.empty()) Activate(activate);
}

void SceneManager::ActivatePending() {
    while (!pending_.empty()) Activate(std::exchange(pending_, {}));
}

void SceneManager::Activate(const std::string& name) {
    struct Hold {
        int& depth;
        explicit Hold(int& d) : depth(d) { ++depth; }
        ~Hold() { --depth; }
    } hold(engine_.flushing_);
    engine_.DestroyAllExceptPersistent();
    engine_.FlushDestroyQueue();
    active_ = name;
    try {
        builders_.at(name)();
    } catch (...) {
        Log::Error("Exception while building scene '" + name + "': " + CurrentExceptionText());
    }
    // Handlers may add or remove handlers.
    const auto handlers = loaded_;
    for (const auto& [id, handler] : handlers) {
        try {
            handler(name);
        } catch (...) {
            Log::Error("Exception in a scene-loaded handler for '" + name + "': " + CurrentExceptionText());
        }
    }
    engine_.FlushDestroyQueue();
}

}  // namespace engine

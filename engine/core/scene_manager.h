#pragma once
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

class Engine;

// A background scene load. Progress stops at 0.9 until activation is allowed; then the scene
// replaces the current one and progress is 1.
struct AsyncOperation {
    std::string sceneName;
    float progress = 0.0f;
    bool allowSceneActivation = true;
    bool isDone = false;
    bool failed = false;  // unknown scene: nothing loads
};

using SceneBuilder = std::function<void()>;

class SceneManager {
public:
    void Register(std::string name, SceneBuilder builder);
    bool Has(std::string_view name) const;
    std::vector<std::string> Names() const;

    // Takes effect at the end of the frame; outside a frame at once, or, when asked for by a scene
    // builder, a loaded notification or a hook the engine is running, as soon as that returns.
    // An unknown name logs one error line, leaves the current scene running and returns false.
    bool LoadScene(std::string_view name);
    std::shared_ptr<AsyncOperation> LoadSceneAsync(std::string_view name);

    const std::string& activeSceneName() const { return active_; }
    std::string startScene;

    // Called with the scene's name after a scene has been built.
    using LoadedHandler = std::function<void(const std::string&)>;
    int AddSceneLoaded(LoadedHandler handler);
    void RemoveSceneLoaded(int id);

private:
    friend class Engine;
    explicit SceneManager(Engine& engine) : engine_(engine) {}
    void ProcessPending();
    void ActivatePending();
    void Activate(const std::string& name);

    Engine& engine_;
    std::map<std::string, SceneBuilder, std::less<>> builders_;
    std::string active_;
    std::string pending_;
    std::vector<std::shared_ptr<AsyncOperation>> loading_;
    std::vector<std::pair<int, LoadedHandler>> loaded_;
    int nextHandlerId_ = 1;
};

}  // namespace engine

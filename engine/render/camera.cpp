/*
 * Keeps one list of live cameras, which each camera joins on construction and leaves on
 * destruction, so lookups need no walk over the scene. Rendered-frame listeners are stored with a
 * reference to their owner and run after the frame count has gone up.
 */
#include "engine/render/camera.h"

#include <algorithm>

#include "engine/core/engine.h"

namespace engine {
namespace {

std::vector<Camera*>& Registry() {
    static std::vector<Camera*> cameras;
    return cameras;
}

}  // namespace

Camera::Camera() { Registry().push_back(this); }

Camera::~Camera() { std::erase(Registry(), this); }

const std::vector<Camera*>& Camera::All() { return Registry(); }

Camera* Camera::main() {
    for (Camera* c : Registry())
        if (c->isActiveAndEnabled() && c->gameObject().tag == "MainCamera") return c;
    return nullptr;
}

void Camera::AddRenderedListener(Component& owner, std::function<void(Camera&)> listener) {
    listeners_.push_back({Ref<Component>(owner), std::move(listener)});
}

void Camera::RemoveRenderedListeners(const Component& owner) {
    std::erase_if(listeners_, [&](const Listener& l) { return l.owner.get() == &owner; });
}

void Camera::NotifyRendered() {
    ++renderedFrames_;
    std::erase_if(listeners_, [](const Listener& l) { return !l.owner; });
    // A listener may add or remove listeners; call the ones present now.
    const std::vector<Listener> current = listeners_;
    for (const Listener& l : current) {
        // The owner is looked up again because an earlier listener in this round may have
        // destroyed it.
        if (Component* owner = l.owner.get()) RunGuarded(*owner, "OnCameraRendered", [&] { l.call(*this); });
    }
}

}  // namespace engine

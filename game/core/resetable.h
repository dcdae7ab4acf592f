#pragma once
// A prop that goes back to the pose and physics state it started with on every field reset: a
// thrown ball, a knocked-over cone, an object the player was holding.
#include <string>

#include "engine/core/component.h"
#include "engine/math/math.h"
#include "engine/physics/physics.h"

struct ResetableHooksRecord {
    // Lets go of the object when a hand holds it (hides the hand holds, drops the actor). The hands
    // set this; until they do nothing can be holding a prop.
    void (*releaseIfHeld)(engine::GameObject& object) = nullptr;
};

ResetableHooksRecord& ResetableHooks();

class Resetable : public engine::Component {
public:
    // Captured when the component starts.
    engine::Ref<engine::Transform> parent;
    engine::Vector3 localPosition{0, 0, 0};
    engine::Quaternion localRotation = engine::math::kIdentity;
    engine::RigidbodyConstraints rbConstraints = engine::RigidbodyConstraints::None;
    int layer = 0;
    std::string startTag = "Untagged";
    bool isKinematic = false;
    bool detectCollision = true;
    // Scene setting: it goes back to where it started against the ball's spot, not the field: a
    // player returns to his place in the line-up wherever the last play left the ball.
    bool followsSpot = false;
    float spotX = 0, spotZ = 0;  // the spot when it started

    void Start() override;
    void OnDestroy() override;
    // Released, unjointed, re-parented and put back where it started, at rest.
    void OnReset();
};

#pragma once
// Removes balls and projectiles that reach it (behind the stands, under the field).
#include "engine/core/component.h"

class FootballDestroyer : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
};

#pragma once
// Scene markers that follow the ball's spot and the downs. Each moves once when it starts and
// again on every field reset. Scene starters empty the reset list before leaving a scene; the
// markers also take themselves off it when destroyed, so a late reset never reaches a dead one.
#include <vector>

#include "engine/core/component.h"
#include "engine/render/material.h"

// Common part: subscribe Move to the reset list when started, leave it when destroyed.
class FieldMarker : public engine::Component {
public:
    void Start() override;
    void OnDestroy() override;
    virtual void Move() = 0;
};

// The ball's spot on the field.
class FieldPositionMarker : public FieldMarker {
public:
    void Move() override;
};

// The first-down chain; hidden when the line to gain is at or past the goal line.
class YardSticksMarker : public FieldMarker {
public:
    void Move() override;
};

// The line of scrimmage: keeps its x and y, follows the spot's yard line.
class ScrimmageLine : public FieldMarker {
public:
    void Move() override;
};

// The down box: follows the spot and lights the stick of the current down.
class CurrentDownMarker : public FieldMarker {
public:
    // One object per down, first down first.
    std::vector<engine::Ref<engine::GameObject>> sticks;

    void Move() override;
};

// The first-down line turns to its fourth-down look when a play is set up on fourth down.
class Set1stDownLineColor : public engine::Component {
public:
    engine::MaterialPtr regularMaterial;
    engine::MaterialPtr fourthDownMaterial;

    // Subscribes only: the line keeps its scene look until the first reset.
    void Start() override;
    void OnDestroy() override;
    void UpdateColor();
};

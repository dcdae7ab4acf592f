/*
 * Places the scene markers from the shared spot and downs. Start subscribes a callback under an
 * owner and a name, and OnDestroy has to remove it under the same pair. FieldMarker does this for
 * the Move overrides, while the line colour component subscribes on its own.
 */
#include "game/core/field_markers.h"

#include "engine/render/renderer.h"
#include "game/core/field_position.h"

void FieldMarker::Start() {
    Move();
    FieldPosition().OnReset.Add(this, "Move", [this] { Move(); });
}

void FieldMarker::OnDestroy() { FieldPosition().OnReset.Remove(this, "Move"); }

void FieldPositionMarker::Move() { transform().SetPosition({FieldPosition().x(), 0, FieldPosition().z}); }

void YardSticksMarker::Move() {
    const YardSticksRecord& sticks = YardSticks();
    if (sticks.goalToGo()) {
        gameObject().SetActive(false);
        return;
    }
    // Undoes the hiding left by an earlier goal to go.
    gameObject().SetActive(true);
    transform().SetPosition({0, 0, sticks.lineToGain});
}

void ScrimmageLine::Move() {
    const engine::Vector3 p = transform().position();
    transform().SetPosition({p.x, p.y, FieldPosition().z});
}

void CurrentDownMarker::Move() {
    transform().SetPosition({transform().position().x, 0, FieldPosition().z});
    const int down = YardSticks().down;
    for (std::size_t i = 0; i < sticks.size(); ++i) {
        // Down 1 lights index 0; a down beyond the list lights none, and empty references are
        // skipped.
        if (engine::GameObject* stick = sticks[i].get()) stick->SetActive(down == static_cast<int>(i) + 1);
    }
}

void Set1stDownLineColor::Start() {
    FieldPosition().OnReset.Add(this, "UpdateColor", [this] { UpdateColor(); });
}

void Set1stDownLineColor::OnDestroy() { FieldPosition().OnReset.Remove(this, "UpdateColor"); }

void Set1stDownLineColor::UpdateColor() {
    if (auto* renderer = GetComponent<engine::MeshRenderer>()) {
        renderer->SetSharedMaterial(YardSticks().down == 4 ? fourthDownMaterial : regularMaterial);
    }
}

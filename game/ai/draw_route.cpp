/*
 * Draws the route of an offensive player on the ground while the play is in its Start state.
 * Update watches the selected play and its flip, and on a change replaces the holder object and
 * starts PerformDraw, which adds one line and one joint per route point with a pause between them.
 * The two share route_, so the old routine must be stopped before a new one runs.
 */
#include "game/ai/draw_route.h"

#include <cmath>

#include "engine/core/engine.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/plays/playbook.h"

namespace {

constexpr float RAD_TO_DEG = 57.29578f;
const engine::Quaternion FLAT = engine::math::Euler({90, 0, 0});

}  // namespace

void DrawRoute::Update() {
    // The holder is a child of the player and would turn with him, so its world rotation is reset
    // every frame.
    if (route_) route_->transform().SetRotation(FLAT);
    const GameManagerRecord& game = GameManager();
    if (game.state != PlayState::Start) {
        if (route_) route_->SetActive(false);
        // Forgetting the drawn play forces a fresh drawing when the Start state returns, even for
        // the same play.
        drawnPlayIndex_ = -1;
        return;
    }
    if (drawnPlayIndex_ == Playbook().index && flipped_ == game.saveGame.playFlipped) return;
    if (playerIndex_ < 0) {
        const PlayerAI* player = GetComponent<PlayerAI>();
        if (!player || !player->isOffense) return;
        playerIndex_ = player->index;
    }
    if (route_) engine::Destroy(route_.get());
    engine::GameObject& holder = *engine::GameObject::Create("Route", &transform());
    holder.transform().SetPositionAndRotation(transform().position() + engine::Vector3{0, 0.03f, 0}, FLAT);
    engine::GameObject::Create("Route Origin", &holder.transform());
    route_ = engine::Ref<engine::GameObject>(&holder);
    StopAllRoutines();
    StartRoutine(PerformDraw(playerIndex_));
    drawnPlayIndex_ = Playbook().index;
    flipped_ = game.saveGame.playFlipped;
}

engine::Routine DrawRoute::PerformDraw(int playerIndex) {
    // A copy, because the routine sleeps between points and the selected play may change
    // meanwhile.
    const std::vector<FieldPoint> route = Playbook().GetAssignment(playerIndex).route;
    engine::Vector2 prev{0, 0};
    for (const FieldPoint& p : route) {
        if (!route_) co_return;
        engine::Transform* origin = route_->transform().GetChild(0);
        const engine::Vector2 cur{p.x(), p.y};
        const engine::Vector2 d = cur - prev;
        const engine::Vector2 middle = (prev + cur) / 2.0f;
        // The piece's length runs along local y, hence the quarter turn: a step straight along x
        // has angle 0 and gets a yaw of -90.
        const engine::Quaternion along =
            engine::math::Euler({0, -(RAD_TO_DEG * std::atan2(d.y, d.x) + 90), 0}) * FLAT;
        const engine::Vector3 at = origin->position();
        if (engine::GameObject* line = engine::Instantiate(routeLine, at + engine::Vector3{middle.x, 0, middle.y}, along, origin)) {
            engine::Vector3 scale = line->transform().localScale();
            scale.y = glm::length(d);
            line->transform().SetLocalScale(scale);
        }
        engine::Instantiate(routeJoint, at + engine::Vector3{cur.x, 0, cur.y}, FLAT, origin);
        prev = cur;
        co_await engine::WaitForSeconds{BETWEEN_DRAWS};
    }
}

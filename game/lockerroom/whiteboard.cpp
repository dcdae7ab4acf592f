/*
 * Turns the handling of pen, eraser and token handles into edits of the selected play, and turns
 * that play back into tokens and route pieces. A stroke runs from the pen's snap through its stays
 * to the unsnap: Drawing adds segments to the nearest free token and collects the matching
 * waypoints, which reach the playbook only when the stroke ends. Moving a token writes its new
 * start on release. Tokens watch the play index and the mirroring and rebuild themselves when
 * either changes. Defender tokens store nothing; their places follow from where the offensive
 * tokens stand.
 */
#include "game/lockerroom/whiteboard.h"

#include <algorithm>
#include <cmath>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/render/sprite.h"
#include "game/ai/defense.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/plays/playbook.h"

namespace {

constexpr float RAD_TO_DEG = 57.29578f;
// The tutorial's stages that moving a token and drawing a route teach.
constexpr int MOVE_TOKEN_TUTORIAL_STAGE = 3;
constexpr int DRAW_ROUTE_TUTORIAL_STAGE = 5;

bool Mirrored() { return GameManager().saveGame.playFlipped; }

}  // namespace

// The board.

void Drawing::OnEnable() {
    if (!markerPickupable) return;
    Pickupable& pen = *markerPickupable;
    // This runs from both OnEnable and Start; the three handlers come and go together, so finding
    // the first means all are in place.
    if (pen.OnSnap.Contains(this, "StartDrawing")) return;
    pen.OnSnap.Add(this, "StartDrawing", [this] { StartDrawing(); });
    pen.OnUnSnap.Add(this, "StopDrawing", [this] { StopDrawing(); });
    pen.OnStaySnapped.Add(this, "ContinueDrawing", [this] { ContinueDrawing(); });
}

void Drawing::OnDisable() {
    if (!markerPickupable) return;
    markerPickupable->OnSnap.Remove(this, "StartDrawing");
    markerPickupable->OnUnSnap.Remove(this, "StopDrawing");
    markerPickupable->OnStaySnapped.Remove(this, "ContinueDrawing");
}

engine::Vector3 Drawing::MarkerTip() const { return marker ? marker->transform().position() : engine::Vector3{0, 0, 0}; }

PlayerSlider* Drawing::ClosestPlayerSlider(const engine::Vector3& position) const {
    PlayerSlider* closest = nullptr;
    float best = 0;
    for (const auto& token : playerSliders) {
        if (!token || token->activated) continue;
        const float distance = engine::math::Distance(token->transform().position(), position);
        if (!closest || distance < best) {
            closest = token.get();
            best = distance;
        }
    }
    return closest;
}

engine::Vector2 Drawing::GetIntersectionPointCoordinates(engine::Vector2 a1, engine::Vector2 a2, engine::Vector2 b1,
                                                         engine::Vector2 b2, bool& found) {
    const float t = (b2.x - b1.x) * (a2.y - a1.y) - (b2.y - b1.y) * (a2.x - a1.x);
    if (t == 0) {
        found = false;
        return {0, 0};
    }
    // mu is the crossing's place along b, 0 at b1 and 1 at b2, and is not limited to that range.
    // With a from (0,0) to (2,4) and b from (-5,2) to (5,2), t is 40 and mu is 24/40 = 0.6, which
    // gives (1,2).
    const float mu = ((a1.x - b1.x) * (a2.y - a1.y) - (a1.y - b1.y) * (a2.x - a1.x)) / t;
    found = true;
    return b1 + (b2 - b1) * mu;
}

FieldPoint Drawing::DrawLine(const engine::Vector3& from, engine::Vector3 to) {
    // Without all four borders the end is not clipped at all.
    if (leftBorder && rightBorder && topBorder && bottomBorder) {
        const float left = leftBorder->position().x, right = rightBorder->position().x;
        const float top = topBorder->position().y, bottom = bottomBorder->position().y;
        const engine::Vector2 a1{from.x, from.y};
        const auto clipTo = [&](engine::Vector2 b1, engine::Vector2 b2) {
            bool found = false;
            const engine::Vector2 p = GetIntersectionPointCoordinates(a1, {to.x, to.y}, b1, b2, found);
            if (found) {
                to.x = p.x;
                to.y = p.y;
            }
        };
        // Clipping slides the end back along the stroke, so its direction is kept. Height goes
        // first and the sides then test the shortened end, which handles a corner: from (0,0) to
        // (4,4) with top 2 and right 1, the end becomes (2,2), then (1,1).
        if (to.y > top) {
            clipTo({left, top}, {right, top});
        } else if (to.y < bottom) {
            clipTo({left, bottom}, {right, bottom});
        }
        if (to.x > right) {
            clipTo({right, top}, {right, bottom});
        } else if (to.x < left) {
            clipTo({left, top}, {left, bottom});
        }
    }
    // Needs a current token with a route container; StartDrawing drops any token that lacks one.
    PlayerSlider& token = *closestPlayer_;
    const engine::Transform& container = *token.routeContainer;
    const engine::Vector3 a = container.InverseTransformPoint(from);
    const engine::Vector3 b = container.InverseTransformPoint(to);
    token.DrawLine({a.x, a.y}, {b.x, b.y});
    return FieldPoint(b.x * PlayerSlider::whiteBoardScale, b.y * PlayerSlider::whiteBoardScale);
}

void Drawing::StartDrawing() {
    if (engine::Time::time < nextDraw_) return;
    if (markerSound) markerSound->Play();
    route_.clear();
    closestPlayer_ = engine::Ref<PlayerSlider>(ClosestPlayerSlider(MarkerTip()));
    if (!closestPlayer_ || !closestPlayer_->routeContainer) {
        closestPlayer_.reset();
        return;
    }
    // Also stops a redraw still in progress, which would otherwise go on adding old segments among
    // the new ones.
    closestPlayer_->DestroyRoute();
    route_.push_back(DrawLine(closestPlayer_->transform().position(), MarkerTip()));
}

void Drawing::ContinueDrawing() {
    if (!closestPlayer_) return;
    auto& pieces = closestPlayer_->pieces();
    // The limit is tested before a segment's two pieces are added, so with 25 a token at 24 pieces
    // can still grow to 26, and then the route stops growing.
    if (static_cast<int>(pieces.size()) >= maxRouteSegments || pieces.empty()) return;
    // The newest piece is a joint, so its position is where the last segment ended. The pen's
    // point takes the joint's depth, which keeps the measured length within the board's plane.
    engine::Vector3 from = pieces.back()->transform().position();
    const engine::Vector3 tip = MarkerTip();
    const engine::Vector3 to{tip.x, tip.y, from.z};
    // The minimum is in yards and the distance in board units: 3 yards are 0.06. The first segment
    // is never replaced, because prevDistance_ is not set by StartDrawing and may still hold the
    // previous stroke's length.
    if (route_.size() > 1 && prevDistance_ < minRouteSegmentLength / PlayerSlider::whiteBoardScale) {
        // The last segment is still too short: it follows the pen instead of a new one beginning.
        closestPlayer_->RemoveLastSegment();
        route_.pop_back();
        from = pieces.back()->transform().position();
    }
    route_.push_back(DrawLine(from, to));
    prevDistance_ = engine::math::Distance(from, to);
}

void Drawing::StopDrawing() {
    if (!closestPlayer_) return;
    Tutorial().AdvanceFrom(DRAW_ROUTE_TUTORIAL_STAGE);
    if (markerSound) markerSound->Stop();
    // The route replaces the old one as a whole; until this point the playbook knew nothing of the
    // stroke.
    Assignment& assignment = Playbook().GetAssignment(closestPlayer_->index());
    assignment.route = route_;
    assignment.type = AssignmentType::Route;
    route_.clear();
    // The stroke is over: a touch refused by the pause below must not extend it.
    closestPlayer_.reset();
    nextDraw_ = engine::Time::time + drawInterval;
    Playbook().Save();
}

void Drawing::OnTriggerEnter(engine::Collider& other) {
    if (!eraser || !other.gameObject().transform().IsChildOf(eraser->transform())) return;
    // The pause keeps one wipe, which may touch the board several times, from resetting the play
    // repeatedly.
    if (engine::Time::time < nextErase_) return;
    if (eraserSound) eraserSound->Play();
    Playbook().ResetPlayToDefault();
    // The tokens' own Update looks only at play index and mirroring, so it would not notice a
    // reset of the same play.
    for (const auto& token : playerSliders) {
        if (token) token->ReDrawRoute();
    }
    nextErase_ = engine::Time::time + eraseInterval;
}

// Tokens.

void PlayerSlider::Start() {
    // Remembered before drawing, so the first Update does not start the same redraw again.
    currentPlay_ = Playbook().index;
    flipped_ = Mirrored();
    ReDrawRoute();
}

void PlayerSlider::Update() {
    if (Playbook().index == currentPlay_ && Mirrored() == flipped_) return;
    currentPlay_ = Playbook().index;
    flipped_ = Mirrored();
    // A held token has no route on the board and ReDrawRoute ignores it, so only its place is
    // refreshed.
    if (activated) {
        PlaceAtStart();
    } else {
        ReDrawRoute();
    }
}

void PlayerSlider::PlaceAtStart() {
    const FieldPoint start = Playbook().GetAssignment(playerIndex).start;
    transform().SetLocalPosition(engine::Vector3{start.x(), start.y, 0} / whiteBoardScale);
}

void PlayerSlider::ReDrawRoute() {
    if (activated) return;
    // Ends any earlier redraw first, so two routines never fill pieces_ at the same time.
    DestroyRoute();
    redraw_ = StartRoutine(PerformRedraw());
}

engine::Routine PlayerSlider::PerformRedraw() {
    PlaceAtStart();
    // Copied, because the routine pauses between segments and the assignment may be edited
    // meanwhile.
    const std::vector<FieldPoint> route = Playbook().GetAssignment(playerIndex).route;
    // Waypoints are relative to the token, so the route begins at the container's origin. A
    // waypoint 10 yards downfield ends at y = 0.2.
    engine::Vector2 from{0, 0};
    for (const FieldPoint& waypoint : route) {
        const engine::Vector2 to = engine::Vector2{waypoint.x(), waypoint.y} / whiteBoardScale;
        DrawLine(from, to);
        from = to;
        co_await engine::NextFrame();
    }
}

void PlayerSlider::DestroyRoute() {
    // The routine has to stop before the pieces go, or it would add more to the emptied list on
    // the next frame.
    StopRoutine(redraw_);
    for (auto& piece : pieces_) {
        if (piece) engine::Destroy(piece.get());
    }
    pieces_.clear();
}

void PlayerSlider::DrawLine(const engine::Vector2& from, const engine::Vector2& to) {
    if (!routeContainer) return;
    engine::Transform* container = routeContainer.get();
    const engine::Quaternion rotation = transform().rotation();
    // The line piece sits at the middle of the segment and is stretched both ways from there.
    const engine::Vector3 middle{(from.x + to.x) / 2, (from.y + to.y) / 2, 0};
    engine::GameObject* line = engine::Instantiate(mark, container->TransformPoint(middle), rotation, container);
    engine::GameObject* joint =
        engine::Instantiate(markJoint, container->TransformPoint({to.x, to.y, 0}), rotation, container);
    if (!line || !joint) return;
    AddSegment(middle, {to.x, to.y, 0}, line, joint);
}

void PlayerSlider::AddSegment(const engine::Vector3& lineLocal, const engine::Vector3& jointLocal,
                              engine::GameObject* line, engine::GameObject* joint) {
    line->transform().SetLocalPosition(lineLocal);
    joint->transform().SetLocalPosition(jointLocal);
    // From the middle to the joint is half the segment, hence the doubling below. For a segment
    // from (0,0) to (0.06,0.08), d is (0.03,0.04): the piece turns about -36.9 degrees from
    // upright and its y scale becomes 0.1.
    const engine::Vector3 d = jointLocal - lineLocal;
    line->transform().Rotate({0, 0, -RAD_TO_DEG * std::atan2(d.x, d.y)});
    engine::Vector3 scale = line->transform().localScale();
    scale.y = 2 * glm::length(engine::Vector2{d.x, d.y});
    line->transform().SetLocalScale(scale);
    // The joint must come last: ContinueDrawing starts the next segment at the newest piece, and
    // RemoveLastSegment takes pieces away in pairs.
    pieces_.emplace_back(line);
    pieces_.emplace_back(joint);
}

void PlayerSlider::RemoveLastSegment() {
    for (int i = 0; i < 2 && !pieces_.empty(); ++i) {
        if (pieces_.back()) engine::Destroy(pieces_.back().get());
        pieces_.pop_back();
    }
}

void PlayerSlider::Activate() {
    // While set, the pen passes this token over and redraws skip it.
    activated = true;
    DestroyRoute();
}

void PlayerSlider::Deactivate() {
    Tutorial().AdvanceFrom(MOVE_TOKEN_TUTORIAL_STAGE);
    activated = false;
    const engine::Vector3 local = transform().localPosition();
    Assignment& assignment = Playbook().GetAssignment(playerIndex);
    // The reverse of PlaceAtStart: a local y of -0.06 is stored as -3 yards.
    assignment.start = FieldPoint(local.x * whiteBoardScale, local.y * whiteBoardScale);
    // Moving a token gives up its route: the player blocks until a new one is drawn.
    assignment.type = AssignmentType::Block;
    assignment.route.clear();
    Playbook().Save();
}

// Handles.

void PlayerSliderTarget::Update() {
    if (!slider) return;
    // A free handle stays on its token, so the next grab begins where the token is.
    if (!activated()) {
        transform().SetPosition(slider->transform().position());
        return;
    }
    const engine::Transform* parent = transform().parent();
    engine::Vector3 local = parent ? parent->InverseTransformPoint(actor->position()) : actor->position();
    const PlayerSlider& token = *slider;
    const float scale = PlayerSlider::whiteBoardScale;
    const bool mirrored = Mirrored();
    // The limits are given for the unmirrored play. Mirroring negates and swaps them, which keeps
    // lo below hi as std::clamp requires: -15..-2 yards becomes 2..15, or 0.04..0.3 on the board.
    const float lo = mirrored ? -token.xMax / scale : token.xMin / scale;
    const float hi = mirrored ? -token.xMin / scale : token.xMax / scale;
    local.x = std::clamp(local.x, lo, hi);
    local.y = std::clamp(local.y, token.yMin / scale, token.yMax / scale);
    local.z = 0;
    transform().SetLocalPosition(local);
    // The token follows its handle.
    slider->transform().SetPosition(transform().position());
}

void PlayerSliderTarget::OnActivate() {
    if (slider) slider->Activate();
}

void PlayerSliderTarget::OnDeactivate() {
    if (!slider) return;
    slider->Deactivate();
    transform().SetPosition(slider->transform().position());
}

// Defender tokens.

namespace {

float YardsAcross(const engine::Ref<PlayerSlider>& token) {
    // A missing token counts as standing at the middle.
    return token ? token->transform().localPosition().x * PlayerSlider::whiteBoardScale : 0;
}

// The width is measured to either side of the middle, and the edge itself counts as inside.
bool Inside(float x) { return std::fabs(x) <= Defense::tackleboxWidth(); }

}  // namespace

void DefenseSlider::Update() {
    const engine::Vector2 target = Target() / PlayerSlider::whiteBoardScale;
    // The share of the remaining distance covered this frame: at speed 15 and 0.02 seconds it is
    // 0.3. The cap at 1 makes a long frame land on the target instead of passing it.
    const float fraction = std::clamp(speed * engine::Time::deltaTime, 0.0f, 1.0f);
    const engine::Vector3 local = transform().localPosition();
    transform().SetLocalPosition(glm::mix(local, engine::Vector3{target.x, target.y, 0}, fraction));
}

engine::Vector2 DefenseSliderCB::Target() {
    float x = YardsAcross(receiver);
    // Against an inside receiver the token shifts to one side, and mirroring swaps the side: with
    // sign 1, a receiver at 2 yards gives 2.75, or 1.25 when mirrored.
    if (Inside(x)) x += 0.75f * static_cast<float>(Mirrored() ? -sign : sign);
    return {x, 3};
}

engine::Vector2 DefenseSliderDB::Target() {
    if (receivers.size() < 3) return {0, 6};
    // Sorted left to right on every call, since tokens may have been dragged past each other;
    // being stable, it keeps tokens that are level in their order.
    std::stable_sort(receivers.begin(), receivers.end(),
                     [](const auto& a, const auto& b) { return YardsAcross(a) < YardsAcross(b); });
    std::array<bool, 3> inside{};
    int n = 0;
    for (size_t i = 0; i < 3; ++i) {
        inside[i] = Inside(YardsAcross(receivers[i]));
        n += inside[i] ? 1 : 0;
    }
    // Sign -1, 0 or 1 watches the left, middle or right receiver, at a depth of 4.5, 6 or 7.5
    // yards while that receiver is outside.
    const int watched = std::clamp(sign + 1, 0, 2);
    engine::Vector2 target{YardsAcross(receivers[static_cast<size_t>(watched)]), 6 + 1.5f * static_cast<float>(sign)};
    if (!inside[static_cast<size_t>(watched)]) return target;
    if (n == 2) {
        // With two inside, the middle defender goes to the side of the one outside: if the middle
        // and right receivers are inside, the left one is not, so the spot is -5.25.
        const bool left = sign == -1 || (sign != 1 && inside[2]);
        return {left ? -5.25f : 5.25f, 10};
    }
    if (n == 1) return {target.x, 10};
    // All three are inside here, as the watched one is and the counts of one and two have
    // returned.
    return {5.25f * static_cast<float>(sign), 10};
}

engine::Vector2 DefenseSliderLB::Target() {
    // An empty list has nobody inside and gives the deep spot.
    const bool anyInside =
        std::any_of(receivers.begin(), receivers.end(), [](const auto& r) { return Inside(YardsAcross(r)); });
    const float s = static_cast<float>(sign);
    return anyInside ? engine::Vector2{2.25f * s, 4} : engine::Vector2{5.25f * s, 10};
}

// The controller diagram.

void DPadHighlight::Update() {
    const int p = Playbook().index;
    const auto paint = [](const engine::Ref<engine::GameObject>& sprite, bool lit) {
        if (!sprite) return;
        if (auto* renderer = sprite->GetComponent<engine::SpriteRenderer>()) renderer->color = lit ? LIT : DARK;
    };
    // The order is the play order within a stick: play 6 has remainder 2, so it lights right, on
    // the left stick because it is above 3.
    const std::array<engine::Ref<engine::GameObject>*, 4> directions{&left, &up, &right, &down};
    for (int i = 0; i < 4; ++i) paint(*directions[static_cast<size_t>(i)], p % 4 == i);
    paint(lJoy, p > 3);
    paint(rJoy, p <= 3);
}

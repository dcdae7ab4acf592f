#pragma once
// The whiteboard in the locker room: a token per offensive player, a marker pen that draws a
// token's route, an eraser that restores the play, and defender tokens that line up against the
// drawn formation. Every change goes into the selected play and is saved at once.
//
// Board units: a token's local position on the board times whiteBoardScale is the player's start in
// yards; a route point relative to its token times whiteBoardScale is the waypoint.
#include <array>
#include <string>
#include <vector>

#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/math/math.h"
#include "game/interaction/interactable.h"
#include "game/interaction/pickupable.h"
#include "game/plays/plays.h"

class PlayerSlider;

// The board: its drawable rectangle, the pen's strokes and the eraser.
class Drawing : public engine::Component {
public:
    engine::Ref<engine::GameObject> marker;
    engine::Ref<Pickupable> markerPickupable;
    engine::Ref<engine::GameObject> eraser;
    std::vector<engine::Ref<PlayerSlider>> playerSliders;
    // Prefab names of a drawn line piece and of a joint dot.
    std::string mark;
    std::string markJoint;
    engine::Ref<engine::AudioSource> eraserSound;
    engine::Ref<engine::AudioSource> markerSound;
    // Pieces (lines and joints) under one token; two per segment.
    int maxRouteSegments = 25;
    // Yards.
    float minRouteSegmentLength = 3;
    engine::Ref<engine::Transform> leftBorder, rightBorder, topBorder, bottomBorder;

    static constexpr float eraseInterval = 1.5f;
    static constexpr float drawInterval = 0.5f;

    // Subscribes to the pen's snap events; at the start too, as the scene sets the pen after the
    // board is enabled.
    void OnEnable() override;
    void Start() override { OnEnable(); }
    void OnDisable() override;
    void OnTriggerEnter(engine::Collider& other) override;

    void StartDrawing();
    void ContinueDrawing();
    void StopDrawing();

    // The free token nearest a world position; ties keep the earlier token; none when all are held.
    PlayerSlider* ClosestPlayerSlider(const engine::Vector3& position) const;
    // One segment under the current token, its end clipped to the borders; the end as a waypoint.
    FieldPoint DrawLine(const engine::Vector3& from, engine::Vector3 to);
    // The crossing of the line through a1, a2 with the line through b1, b2; found is false (and the
    // result zero) for parallel lines.
    static engine::Vector2 GetIntersectionPointCoordinates(engine::Vector2 a1, engine::Vector2 a2, engine::Vector2 b1,
                                                           engine::Vector2 b2, bool& found);

    // What is being drawn: for tests and displays.
    const std::vector<FieldPoint>& route() const { return route_; }
    PlayerSlider* closestPlayer() const { return closestPlayer_.get(); }

private:
    engine::Vector3 MarkerTip() const;

    engine::Ref<PlayerSlider> closestPlayer_;
    std::vector<FieldPoint> route_;
    float nextErase_ = 0;
    float nextDraw_ = 0;
    float prevDistance_ = 0;
};

// An offensive player's token.
class PlayerSlider : public engine::Component {
public:
    static constexpr float whiteBoardScale = 50;

    int playerIndex = 0;
    float xMin = -15, xMax = 15, yMin = -5, yMax = -1;
    engine::Ref<engine::Transform> routeContainer;
    std::string mark;
    std::string markJoint;
    bool activated = false;

    int index() const { return playerIndex; }

    void Start() override;
    void Update() override;

    void ReDrawRoute();
    void Activate();
    void Deactivate();
    void DestroyRoute();
    // A segment between two local board points under the route container.
    void DrawLine(const engine::Vector2& from, const engine::Vector2& to);

    // The pieces under the route container, oldest first: line, joint, line, joint...
    std::vector<engine::Ref<engine::GameObject>>& pieces() { return pieces_; }
    // Adds a line piece and a joint at two points of the route container, as the board draws them.
    void AddSegment(const engine::Vector3& lineLocal, const engine::Vector3& jointLocal, engine::GameObject* line,
                    engine::GameObject* joint);
    // Takes the newest segment away.
    void RemoveLastSegment();

private:
    engine::Routine PerformRedraw();
    void PlaceAtStart();

    int currentPlay_ = -1;
    bool flipped_ = false;
    engine::RoutineHandle redraw_{};
    std::vector<engine::Ref<engine::GameObject>> pieces_;
};

// A token's grab handle.
class PlayerSliderTarget : public Interactable {
public:
    engine::Ref<PlayerSlider> slider;

    void Update() override;
    void OnActivate() override;
    void OnDeactivate() override;
};

// Defender tokens glide to where the defence would line up against the offensive tokens.
class DefenseSlider : public engine::Component {
public:
    int sign = 1;
    float speed = 15;

    void Update() override;

protected:
    // The spot in yards (x lateral, y downfield).
    virtual engine::Vector2 Target() = 0;
};

class DefenseSliderCB : public DefenseSlider {
public:
    engine::Ref<PlayerSlider> receiver;

protected:
    engine::Vector2 Target() override;
};

class DefenseSliderDB : public DefenseSlider {
public:
    std::vector<engine::Ref<PlayerSlider>> receivers;

protected:
    engine::Vector2 Target() override;
};

class DefenseSliderLB : public DefenseSlider {
public:
    std::vector<engine::Ref<PlayerSlider>> receivers;

protected:
    engine::Vector2 Target() override;
};

// The selected play on the controller diagram: one lit direction on one lit thumbstick.
class DPadHighlight : public engine::Component {
public:
    static constexpr engine::Color LIT{1, 0, 0, 1};
    static constexpr engine::Color DARK{0, 0, 0, 1};

    engine::Ref<engine::GameObject> left, up, right, down, lJoy, rJoy;

    void Update() override;
};

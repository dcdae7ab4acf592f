#pragma once
// Special teams: the field-goal try, which is thrown through the posts from the field-goal
// formation, the punt, which hands the ball to the simulated opponent at a drawn spot, the goal-post
// triggers that score a kick and unlock the long-kick achievement, and the banner that tells the
// kick was good. Their scene controls (the right hand's kick buttons) call FieldGoalSetup and
// PerformPunt.
#include <string>

#include "engine/core/component.h"
#include "engine/core/routine.h"
#include "engine/physics/collider.h"

class Football;

class SpecialTeams : public engine::Component {
public:
    static constexpr float PUNT_MEAN = 45;
    static constexpr float PUNT_SIGMA = 15;
    static constexpr float FG_BLINK_TIME = 0.5f;
    static constexpr float OPP_PUNT_MEAN_MIN = 40;
    static constexpr float PUNT_MEAN_PER_DIFF = 2.5f;
    // The blink back in after the play change.
    static constexpr float BLINK_IN_WAIT = 0.4f;

    engine::Ref<Football> ball;

    void Awake() override;

    // Sets up the field-goal try, or cancels it.
    void FieldGoalSetup();
    // Punts: the opponent's drive starts where the punt comes down.
    void PerformPunt();
    // How far the opponent punts from where its drive began (yards).
    static float PerformOpponentPunt();
    // The opponent's own yard line after a punt of `distance` yards from yard line `z`, with
    // the touchback and the end of the field.
    static float PuntLanding(float z, float distance);

private:
    engine::Routine ToggleFieldGoal();
    bool toggling_ = false;
};

// The goal posts' trigger: a ball that passes it during a field-goal try scores three points.
class FieldGoalZone : public engine::Component {
public:
    // Prefab of the "3" points marker, made where the ball passed.
    std::string numberDisplay;

    void OnTriggerEnter(engine::Collider& other) override;
};

// At the posts: a kick from the player's own half unlocks "Kicker".
class Kicker : public engine::Component {
public:
    static constexpr float OWN_HALF = 50;

    void OnTriggerEnter(engine::Collider& other) override;
};

// The "good" banner, shown for a while after each field goal.
class KickGoodDisplay : public engine::Component {
public:
    engine::Ref<engine::GameObject> displayObject;
    float timeToDisplay = 2;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    void Show();
    float hideAt = 0;
    bool shown_ = false;
};

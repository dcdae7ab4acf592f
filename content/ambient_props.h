#pragma once
// The small props that give the scenes life: in the stadium a blimp, gulls, flags, cameras that
// follow the play, torches lit by a touchdown; in the locker room a dancer by the boombox, a toy
// dog, a kickoff clock and the locked teams' pennants; in the title a hint that follows the eyes.
// Their random draws come from the decorations' stream, so they change no seeded match.
#include <string>
#include <vector>

#include "engine/anim/animator.h"
#include "engine/core/component.h"
#include "engine/render/cloth.h"
#include "game/core/football_behaviour.h"

namespace content {

// Builds the stadium's props; the rig, the ball, the markers and the big screen must exist.
void BuildStadiumAmbience();
// Builds the locker room's props in `room`.
void BuildLockerRoomAmbience(engine::Transform* room);
// Builds the title's theme and the start hint that follows `head`.
void BuildTitleAmbience(engine::Transform& head);

// Poses `part` by its object's animator: each state swings the part about an axis, bobs it and
// turns it, over the state's cycle. The props' own small animations.
class PropMotion : public engine::Component {
public:
    struct Move {
        std::string state;
        engine::Vector3 axis{0, 0, 1};
        float swing = 0;   // degrees either way about `axis`
        float bob = 0;     // height of a hop, yards
        float turns = 0;   // whole turns about the vertical per cycle
        float cycles = 1;  // swings and hops per cycle
    };
    engine::Ref<engine::Transform> part;
    std::vector<Move> moves;
    void LateUpdate() override;

private:
    const Move* MoveOf(const std::string& state) const;
};

// A flag of hanging strips that the cloth's push blows out to the side and ripples.
class FlagWave : public engine::Component {
public:
    std::vector<engine::Ref<engine::Transform>> strips;
    float blow = 0;  // 0 hanging, 1 straight out
    void LateUpdate() override;
};

// Pops a "+6" or "+3" over the end zone the player scores in.
class ScorePops : public FootballBehaviour {
public:
    engine::Vector3 at{0, 6, 105};
    void OnTouchdown() override { Pop("+6"); }
    void OnFieldGoal() override { Pop("+3"); }

private:
    void Pop(const std::string& text) const;
};

}  // namespace content

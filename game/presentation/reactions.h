#pragma once
// The crowd's sound and the animated reactions of spectators, sideline players, cheerleaders, the
// mascot and the coach to each play's outcome.
#include <vector>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "game/core/football_behaviour.h"

class CrowdNoise : public FootballBehaviour {
public:
    static constexpr float BELL_GAP = 1.5f;

    engine::Ref<engine::AudioSource> uproar, boo, whistle;
    bool cheering = false;
    bool booing = false;

    void OnPlayStart() override;
    void OnPlayStop() override;
    void OnTouchdown() override { Uproar(); }
    void OnSafety() override { Boo(); }
    void OnInterception() override { Boo(); }
    void OnTurnover() override { Boo(); }
    void OnCatch() override { Uproar(); }
    void Update() override;

    void Uproar();
    void Boo();

private:
    engine::Routine Bells();
};

// Sets a trigger on the animator of its own object, then "Offset" drawn from 0 to `maxOffset`
// (none when maxOffset is negative).
class AnimatedReaction : public FootballBehaviour {
protected:
    void React(const char* trigger, float maxOffset = -1) const;
};

class CrowdReaction : public AnimatedReaction {
public:
    void OnTouchdown() override { React("itsgood", 1); }
    void OnSafety() override { React("fight", 0.2f); }
    void OnInterception() override { React("fight", 0.2f); }
    void OnTurnover() override { React("fight", 0.2f); }
    void OnHotStreak() override { React("itsgood", 1); }
    void OnFirstDown() override { React("jump", 1); }
    void OnLoss() override { React("tried", 0.2f); }
};

class SidelineReaction : public AnimatedReaction {
public:
    void OnTouchdown() override { React("itsgood", 1); }
    void OnSafety() override { React("fight", 0.2f); }
    void OnInterception() override { React("fight", 0.2f); }
    void OnTurnover() override { React("fight", 0.2f); }
    void OnSack() override { React("fight", 0.2f); }
    void OnIncomplete() override { React("fight", 0.2f); }
    void OnHotStreak() override { React("jump", 1); }
    void OnFirstDown() override { React("jump", 1); }
    void OnCompletion() override { React("jump", 1); }
    void OnLoss() override { React("fight", 0.2f); }
};

class Cheerleader : public AnimatedReaction {
public:
    void OnTouchdown() override { React("jump"); }
    void OnSafety() override { React("fight"); }
    void OnInterception() override { React("fight"); }
    void OnTurnover() override { React("fight"); }
    void OnSack() override { React("fight"); }
    void OnIncomplete() override { React("fight"); }
    void OnHotStreak() override { React("jump"); }
    void OnFirstDown() override { React("jump"); }
    void OnCompletion() override { React("jump"); }
    void OnLoss() override { React("fight"); }
};

class Coach : public AnimatedReaction {
public:
    void OnTouchdown() override { React("happy"); }
    void OnHotStreak() override { React("happy"); }
    void OnFirstDown() override { React("happy"); }
    void OnCompletion() override { React("happy"); }
};

// Reacts only while its object is active; a ball thrown at it counts as an ineligible receiver.
class Mascot : public AnimatedReaction {
public:
    void OnSafety() override { LookAround(); }
    void OnInterception() override { LookAround(); }
    void OnTurnover() override { LookAround(); }
    void OnSack() override { LookAround(); }
    void OnIncomplete() override { LookAround(); }
    void OnLoss() override { LookAround(); }
    void OnCollisionEnter(const engine::Collision& collision) override;

private:
    void LookAround() const;
};

class CrowdAnimation : public FootballBehaviour {
public:
    bool yourTeam = true;  // these spectators support the player's team
    bool useHomeTeam = false;
    engine::Ref<engine::Animator> anim;

    void OnStart() override;
    void OnTouchdown() override { Cheer(yourTeam); }
    void OnInterception() override { Cheer(!yourTeam); }
    void OnIncomplete() override { Cheer(!yourTeam); }
    void OnCatch() override { Cheer(yourTeam); }
    void Update() override;

private:
    void Cheer(bool when) const;
};

// Shows the head of the team it stands for.
class MascotHead : public engine::Component {
public:
    bool offense = true;
    std::vector<engine::Ref<engine::GameObject>> heads;  // by team index
    void Update() override;
};

// Mirrors its object across x = 0 while `flip` is set.
class CrowdFlip : public engine::Component {
public:
    bool flip = false;
    bool doneDidIt = false;
    void Update() override;
};

// The coach grunts, in turn and never over himself, when something the player can grab hits him.
class CoachHit : public engine::Component {
public:
    engine::Ref<engine::AudioSource> mustacheSource;
    std::vector<engine::AudioClipPtr> grunts;
    int clip = 0;
    void OnCollisionEnter(const engine::Collision& collision) override;
};

#pragma once
// The stadium's voices: the announcer's call of each play's outcome, the quarterback's own snap
// and audible calls in the chosen voice, and the small players of team names, round numbers and
// random clips.
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "game/core/football_behaviour.h"

using ClipList = std::vector<engine::AudioClipPtr>;

// Plays a clip drawn uniformly from the first `max` entries of `clips` (all of them for -1) on
// `source`, cutting off what it played; nothing for an empty list or a missing source.
void PlayClipFrom(engine::AudioSource* source, const ClipList& clips, int max = -1);

class Announcer : public FootballBehaviour {
public:
    ClipList gameStartClips, touchdownClips, bigTouchdownClips, safetyClips, interceptionClips, turnOverClips,
        fourthDownClips, fourthAndGoalClips, sackClips, incompleteClips, hotStreakClips, firstDownClips,
        firstAndGoalClips, completionClips, bigCompletionClips, lostYardsClips, redzoneClips, winClips, lossClips,
        awardClips, yasQueenClips, reganomicsClips, fieldGoalClips;

    void PlayClip(const ClipList& clips, int max);

    void OnStart() override;
    void OnTouchdown() override;
    void OnSafety() override { PlayClip(safetyClips, -1); }
    void OnInterception() override { PlayClip(interceptionClips, -1); }
    void OnTurnover() override { PlayClip(turnOverClips, -1); }
    void OnFourthDown() override;
    void OnSack() override { PlayClip(sackClips, -1); }
    void OnIncomplete() override { PlayClip(incompleteClips, -1); }
    void OnHotStreak() override { PlayClip(hotStreakClips, -1); }
    void OnFirstDown() override;
    void OnCompletion() override;
    void OnLoss() override { PlayClip(lossClips, -1); }
    void OnFieldGoal() override { PlayClip(fieldGoalClips, -1); }

    // The list the touchdown, first-down and completion calls take now (from the match records).
    const ClipList& TouchdownList(int& max) const;
    const ClipList& FirstDownList() const;
    const ClipList& CompletionList() const;
};

// One announcer voice for the quarterback's calls.
struct Voice {
    ClipList snapSounds, audible0Sounds, audible1Sounds, audible2Sounds, audible3Sounds;
};

// The quarterback's voice, on its own audio source.
class Mouth : public engine::Component {
public:
    float silentSnapFreq = 33.333f;  // percent of snaps called silently
    bool playsAudibles = true;
    std::vector<Voice> voices;  // indexed by the save game's voice

    void Snap();
    void Audible();
    void PlaySample();

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;

private:
    const Voice* CurrentVoice() const;
};

// Sets the hands' snap call to the mouth they were given.
void WireMouthLinks();

class TeamNameAudio : public engine::Component {
public:
    bool offense = true;
    ClipList teamNameClips;  // by team index
    void Start() override;
};

class RoundAudioClip : public engine::Component {
public:
    ClipList roundNumberClips;  // by round
    void Start() override;
};

class RandomAudioSource : public engine::Component {
public:
    ClipList clips;
    void Play();
};

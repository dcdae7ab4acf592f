#pragma once
// Adapting to the headset found: its quality level, what the weaker headset does without, the
// physics step at its display rate and foveation; and two developer aids, slow motion and a
// screenshot key.
#include <ctime>
#include <string>

#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/component.h"
#include "engine/xr/xr_types.h"
#include "game/interaction/interactable.h"

// Quality level 0 is the first headset generation's, level 1 the second's. A desktop run (a
// window, headless, a headset on a desktop's runtime) stays at level 2, which keeps every object.
inline constexpr int QUALITY_FIRST_GENERATION = 0;
inline constexpr int QUALITY_SECOND_GENERATION = 1;
inline constexpr int QUALITY_DESKTOP = 2;
// The first generation's screen is this wide.
inline constexpr int FIRST_GENERATION_SCREEN_WIDTH = 2880;

class SetPlatform : public engine::Component {
public:
    bool applyExpensiveChanges = true;
    void Awake() override;
};

class SetQualityQuest1 : public Clickable {
public:
    bool applyExpensiveChanges = true;
    void OnClick() override;
};

class SetQualityQuest2 : public Clickable {
public:
    bool applyExpensiveChanges = true;
    void OnClick() override;
};

// Removes its object at quality level 1 or below.
class LowSettingsUnload : public engine::Component {
public:
    void Awake() override;
};

// Removes its object on the first headset generation.
class Quest1Unload : public engine::Component {
public:
    void Awake() override;
};

// The players' models and celebration set of the headset's generation.
class QuestPlayersLOD : public engine::Component {
public:
    engine::Ref<engine::GameObject> Quest1Offense, Quest1Defense, Quest1Celebration;
    engine::Ref<engine::GameObject> Quest2Offense, Quest2Defense, Quest2Celebration;
    void Awake() override;
};

class FoveatedRendering : public engine::Component {
public:
    engine::xr::FoveationLevel level = engine::xr::FoveationLevel::Low;
    void Start() override;
};

// The physics step of a headset type code: one step per displayed frame.
float PhysicsStepForHeadset(int headsetType);

class XRDeviceTimeStep : public engine::Component {
public:
    void Awake() override;
};

// Runs only during its own slowdown, so it never takes over a time scale the game set (a pause,
// a catch's teleport).
class TimeManager : public engine::Component {
public:
    float slowdownFactor = 0.5f;
    float slowdownLength = 2.0f;

    void DoSlowmotion();
    void Update() override;

private:
    float normalStep_ = 0;  // the step a slowdown replaced; 0 while none is under way
};

class SloMo : public engine::Component {
public:
    static constexpr const char* SATURATION_STATE = "SlomoSaturation";

    engine::Ref<TimeManager> timeManager;
    engine::Ref<engine::AudioSource> audioSource;
    engine::Ref<engine::Animator> anim;
    // Where "Fire1" is a game button, a developer's run gives it another.
    std::string button = "Fire1";

    void Update() override;
};

class ScreenShot : public engine::Component {
public:
    static constexpr const char* FOLDER = "Assets/Screenshots/";
    std::string button = "Fire1";

    // "Assets/Screenshots/Screenshot_dd-MM-yyyy-HH-mm-ss.png" for the local time `when`.
    static std::string PathFor(std::time_t when);
    void Update() override;
};

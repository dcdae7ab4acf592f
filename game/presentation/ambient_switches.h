#pragma once
// Decorative switches and displays: random variants, lock and plus icons, state-driven toggles,
// a slow render camera and a countdown.
#include <cstdint>
#include <string>
#include <vector>

#include "engine/render/camera.h"
#include "engine/render/mesh.h"
#include "game/core/football_behaviour.h"
#include "game/interaction/interactable.h"

class RandomChild : public engine::Component {
public:
    void Start() override;
};

class RandomMesh : public engine::Component {
public:
    std::vector<engine::MeshPtr> meshes;
    void Start() override;
};

// Stands in for a team that is still locked; once unlocked it shows `div` instead.
class LockIcon : public engine::Component {
public:
    int unlockAt = 1;
    engine::Ref<engine::GameObject> div;
    void Start() override;
};

// A "+N" that grows to full size and goes after `duration`.
class PlusIcon : public engine::Component {
public:
    engine::Ref<engine::Transform> number;
    float maxSize = 2;
    float duration = 0.5f;
    void Start() override;
    void Update() override;

private:
    float started_ = 0;
};

class CameraIcon : public engine::Component {
public:
    void Update() override;
};

class SmartDisplay : public engine::Component {
public:
    engine::Ref<engine::GameObject> jumboCamScreen;
    void Update() override;
};

class SetText : public engine::Component {
public:
    bool offense = true;
    void Start() override;
};

class ToggleBody : public engine::Component {
public:
    engine::Ref<engine::Transform> eyes, disablePoint;
    engine::Ref<engine::GameObject> body;
    void Update() override;
};

// On the layer the lined-up players ignore until the play is under way.
class ToggleCollisions : public engine::Component {
public:
    static constexpr int RESET_LAYER = 8;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
};

// Shows `PlayAction` from the snap (or hides it, the other way round) until the field resets.
class SnapSwitch : public engine::Component {
public:
    engine::Ref<engine::GameObject> PlayAction;
    void Start() override;
    void OnDestroy() override;
    void Update() override;

protected:
    explicit SnapSwitch(bool shownWhileSnapped) : shownWhileSnapped_(shownWhileSnapped) {}

private:
    bool shownWhileSnapped_;
};

class ActivateOnSnap : public SnapSwitch {
public:
    ActivateOnSnap() : SnapSwitch(true) {}
};

class DeActivateOnSnap : public SnapSwitch {
public:
    DeActivateOnSnap() : SnapSwitch(false) {}
};

class ActivateOnTouchdown : public FootballBehaviour {
public:
    void OnTouchdown() override;
};

class PlaySoundOnHit : public engine::Component {
public:
    void OnCollisionEnter(const engine::Collision& collision) override;
};

// Lets `renderCam` draw `FPS` frames a second: enabled for one render, then off again.
class rendercam : public engine::Component {
public:
    float FPS = 5;
    engine::Ref<engine::Camera> renderCam;
    void Start() override;
    void OnDestroy() override;

private:
    engine::Routine Pace();
};

// A grabbable toy without behaviour of its own.
class Pupper : public Interactable {
public:
    void OnActivate() override {}
    void OnDeactivate() override {}
};

class CameraFacingBillboard : public engine::Component {
public:
    engine::Ref<engine::Camera> m_Camera;
    void Update() override;
};

enum class CountdownFormatting : std::int32_t { DaysHoursMinutesSeconds, HoursMinutesSeconds, MinutesSeconds, Seconds };

class SC_CountdownTimer : public engine::Component {
public:
    float countdownTime = 600;
    CountdownFormatting countdownFormatting = CountdownFormatting::MinutesSeconds;
    bool showMilliseconds = true;

    void Start() override;
    void FixedUpdate() override;

    // "09:59:50": two-digit groups joined by ":", the last the hundredths when shown.
    static std::string Format(double seconds, CountdownFormatting formatting, bool milliseconds);

private:
    double remaining_ = 0;
    bool finished_ = false;
};

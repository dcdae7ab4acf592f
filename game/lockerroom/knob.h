#pragma once
// The locker room's slider knobs: a hand grabs one and drags it along its track; its place on the
// track is a value in the save game, written to the file when the knob is let go.
#include <array>

#include "engine/math/math.h"
#include "game/core/notification.h"
#include "game/interaction/interactable.h"

class Mouth;

// What every knob shares: the place it was built at, and keeping a held knob on its track.
class Knob : public Interactable {
public:
    // The knob's local position when it started; the track passes through it.
    engine::Vector3 startPos{0, 0, 0};

    void Start() override;

protected:
    // The held knob goes to the hand, then back onto its track: every coordinate but `axis` from
    // startPos, that one clamped to lo..hi. Returns the clamped coordinate.
    float FollowHandOnTrack(int axis, float lo, float hi);
    // Places the knob at c on its track.
    void PlaceAt(int axis, float c);
};

enum class ColorType : std::int32_t { Red = 0, Green = 1, Blue = 2 };

// The throttle of the colour knobs, and the league knob's announcement (the colour and team knobs
// announce through TeamLookEvents).
struct KnobGlobals {
    float lastColorChange = 0;
    Notification OnPlayerTypeChange;
};
KnobGlobals& KnobStatics();

// One channel of a team colour; the track runs from -startPos.x (0) to +startPos.x (1).
class ColorSlider : public Knob {
public:
    static constexpr float COLOR_CHANGE_THRESHOLD = 0.1f;

    bool primary = true;
    ColorType type = ColorType::Red;

    void Start() override;
    void Update() override;
    void OnDeactivate() override;

private:
    engine::Color Current() const;
};

// The quarterback's voice, eight slots over -startPos.x..startPos.x.
class VoiceSlider : public Knob {
public:
    static constexpr std::array<int, 8> voices{2, 7, 5, 1, 4, 3, 6, 0};

    engine::Ref<Mouth> mouth;

    void Start() override;
    void Update() override;
    void OnDeactivate() override;
};

// The league type: numberOfOptions evenly spaced options between the two ends of the track.
class PlayerTypeSlider : public Knob {
public:
    static constexpr float MIN_POSITION = -0.1181f;
    static constexpr float MAX_POSITION = 0.12f;

    int numberOfOptions = 8;

    // While enabled, a change of league refreshes the leaderboards to the new league's board.
    void OnEnable() override;
    void OnDisable() override;
    void Start() override;
    void Update() override;
    void OnDeactivate() override;
    float increment() const { return increment_; }

private:
    float range_ = MAX_POSITION - MIN_POSITION;
    float increment_ = 0;
};

enum class Setting : std::int32_t {
    timing = 0,
    power = 1,
    grab = 2,
    height = 3,
    exModeLength = 4,
    exModeDiff = 5,
    receiverMode = 6,
    teleportTime = 7,
    catchScheme = 8,
    language = 9,
    musicVolume = 10,
};

// One setting. The track runs from sliderMin to the knob's built coordinate (the top); with two or
// more snap points it snaps to the nearest when let go.
class SettingSlider : public Knob {
public:
    Setting setting = Setting::timing;
    bool slidesVertically = false;
    float min = -3;
    float max = 3;
    int numberOfSnapPoints = 0;
    float sliderMin = 0;

    void Start() override;
    void Update() override;
    void OnDeactivate() override;

    int index() const { return index_; }
    float increment() const { return increment_; }
    // The track coordinate that shows the stored value.
    float PositionFromValue() const;

private:
    int Axis() const { return slidesVertically ? 1 : 0; }
    float Top() const { return slidesVertically ? startPos.y : startPos.x; }
    void StoreValue(float c);

    float range_ = 0;
    float increment_ = 0;
    int index_ = 0;
};

// Restores the two throwing settings to a fresh save game's.
class SettingsResetButton : public Clickable {
public:
    void OnClick() override;
};

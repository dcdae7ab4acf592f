/*
 * Turns the position of sliding knobs into saved settings and back. Start places each knob from
 * the stored value; while it is held, Update moves it along one local axis with the hand and
 * writes the value to the shared save record; OnDeactivate calls Save on that record. The base
 * Start must run first, because it records startPos, which fixes the off-axis coordinates and, for
 * the colour, team and voice sliders, half the track's length. Those knobs therefore need a
 * positive starting x. Listeners learn of new colours, teams and league types through
 * notifications.
 */
#include "game/lockerroom/knob.h"

#include <algorithm>
#include <cmath>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/core/team_look_events.h"
#include "game/lockerroom/logo_slider.h"
#include "game/platform/leaderboard.h"
#include "game/play/qb.h"
#include "game/presentation/announcer.h"

KnobGlobals& KnobStatics() { return Record<KnobGlobals>(); }

namespace {

SaveGame& Save() { return GameManager().saveGame; }

// Returns a reference, so callers both read and write the chosen axis through it.
float& Coordinate(engine::Vector3& v, int axis) { return axis == 0 ? v.x : axis == 1 ? v.y : v.z; }

// The slot of x on a track from -half to half cut into `slots` equal parts, at most `last`.
int SlotOf(float x, float half, int slots, int last) {
    // With half = 4 and 8 slots, x = 1 gives 5 * 8 / 8 = slot 5. The far end, x = 4, gives 8, one
    // past the last slot, which the clamp brings back to 7.
    const int slot = static_cast<int>(std::floor((x + half) * static_cast<float>(slots) / (half * 2)));
    return std::clamp(slot, 0, last);
}

int IndexIn(const std::array<int, 8>& list, int value) {
    const auto at = std::find(list.begin(), list.end(), value);
    // A value missing from the list counts as the first entry, so the knob still gets a place on
    // its track.
    return at == list.end() ? 0 : static_cast<int>(at - list.begin());
}

}  // namespace

void Knob::Start() { startPos = transform().localPosition(); }

// Takes the hand into the parent's space and uses only the track's axis, so sideways movement of
// the hand never pulls the knob off its line. Returns the clamped coordinate, from which the
// callers derive their value. Requires lo <= hi.
float Knob::FollowHandOnTrack(int axis, float lo, float hi) {
    engine::Vector3 local = startPos;
    if (actor) {
        const engine::Transform* parent = transform().parent();
        engine::Vector3 hand = parent ? parent->InverseTransformPoint(actor->position()) : actor->position();
        Coordinate(local, axis) = std::clamp(Coordinate(hand, axis), lo, hi);
    } else {
        Coordinate(local, axis) = std::clamp(Coordinate(local, axis), lo, hi);
    }
    transform().SetLocalPosition(local);
    return Coordinate(local, axis);
}

void Knob::PlaceAt(int axis, float c) {
    engine::Vector3 local = startPos;
    Coordinate(local, axis) = c;
    transform().SetLocalPosition(local);
}

// Colours.

engine::Color ColorSlider::Current() const {
    return primary ? GameManager().primaryColor() : GameManager().secondaryColor();
}

void ColorSlider::Start() {
    Knob::Start();
    const engine::Color color = Current();
    const float channel = type == ColorType::Red ? color.r : type == ColorType::Green ? color.g : color.b;
    // The inverse of the mapping in Update: with startPos.x = 0.2, a channel of 0.75 sits at 0.1,
    // and Update turns 0.1 back into 0.1 * 0.5 / 0.2 + 0.5 = 0.75.
    PlaceAt(0, startPos.x * (channel - 0.5f) * 2);
}

void ColorSlider::Update() {
    if (!activated()) return;
    const float x = FollowHandOnTrack(0, -startPos.x, startPos.x);
    const float v = x * 0.5f / startPos.x + 0.5f;
    engine::Color color = Current();
    (type == ColorType::Red ? color.r : type == ColorType::Green ? color.g : color.b) = v;
    color.a = 1;
    if (primary) {
        GameManager().SetPrimaryColor(color);
    } else {
        GameManager().SetSecondaryColor(color);
    }
    KnobGlobals& knobs = KnobStatics();
    // The colour is stored every frame, but listeners are told at most once per threshold. The
    // time is shared by the colour sliders, so they are limited together.
    if (engine::Time::time >= knobs.lastColorChange) {
        knobs.lastColorChange = engine::Time::time + COLOR_CHANGE_THRESHOLD;
        TeamLookEvents().OnColorChange.Raise();
    }
}

void ColorSlider::OnDeactivate() {
    Save().Save();
    // Raised regardless of the threshold, so listeners also get the last colour if its change fell
    // inside the waiting time.
    TeamLookEvents().OnColorChange.Raise();
}

// Teams.

void LogoSlider::Start() {
    Knob::Start();
    // The added half puts the knob in the middle of its slot: index 2 sits 2.5 slot widths from
    // the left end.
    PlaceAt(0, -startPos.x + SlotWidth() * (static_cast<float>(IndexIn(teams, Save().team)) + 0.5f));
}

void LogoSlider::Update() {
    if (!activated()) return;
    const int unlocked = std::clamp(Save().teams, 0, TRACK_SLOTS - FIRST_UNLOCKED);
    const float w = SlotWidth();
    // The track ends after the last unlocked team, so the knob cannot be pulled onto a locked one.
    const float x = FollowHandOnTrack(0, -startPos.x, -startPos.x + w * static_cast<float>(unlocked + FIRST_UNLOCKED));
    // At the very end of the open track the floor gives one slot too many: with 3 open slots it
    // yields 3, and the minimum makes it 2.
    const int slot = std::min(static_cast<int>(std::floor((x + startPos.x) / w)), unlocked + FIRST_UNLOCKED - 1);
    const int team = teams.at(static_cast<size_t>(std::max(slot, 0)));
    if (team != Save().team) {
        Save().team = team;
        TeamLookEvents().OnLogoChange.Raise();
    }
}

void LogoSlider::OnDeactivate() { Save().Save(); }

// Voices.

void VoiceSlider::Start() {
    Knob::Start();
    // With startPos.x = 0.4 a slot is 0.1 wide, so index 3 sits at -0.4 + 0.35 = -0.05, which
    // SlotOf maps back to 3.
    PlaceAt(0, -startPos.x + startPos.x * 2 / 8 * (static_cast<float>(IndexIn(voices, Save().voice)) + 0.5f));
}

void VoiceSlider::Update() {
    if (!activated()) return;
    const float x = FollowHandOnTrack(0, -startPos.x, startPos.x);
    const int voice = voices.at(static_cast<size_t>(SlotOf(x, startPos.x, 8, 7)));
    // Acts only when the slot changes; otherwise the sample would start again on every frame of
    // the hold.
    if (voice != Save().voice) {
        Save().voice = voice;
        if (mouth) mouth->PlaySample();
    }
}

void VoiceSlider::OnDeactivate() { Save().Save(); }

// League types.

void PlayerTypeSlider::OnEnable() {
    Notification& change = KnobStatics().OnPlayerTypeChange;
    // The notification lives in a shared record, not in this object. The check prevents a double
    // subscription, and OnDisable removes it by the same owner and name.
    if (!change.Contains(this, "GetLeaderboardResults"))
        change.Add(this, "GetLeaderboardResults", [] { Leaderboard().GetLeaderboardResults(); });
}

void PlayerTypeSlider::OnDisable() { KnobStatics().OnPlayerTypeChange.Remove(this, "GetLeaderboardResults"); }

void PlayerTypeSlider::Start() {
    Knob::Start();
    range_ = MAX_POSITION - MIN_POSITION;
    increment_ = numberOfOptions > 1 ? range_ / static_cast<float>(numberOfOptions - 1) : 0;
    PlaceAt(0, increment_ * static_cast<float>(Save().leagueType) + MIN_POSITION);
}

void PlayerTypeSlider::Update() {
    if (!activated() || increment_ <= 0) return;
    const float x = FollowHandOnTrack(0, MIN_POSITION, MAX_POSITION);
    // Adding half a step rounds to the nearest stop: with steps of 0.1, a knob 0.16 from the
    // minimum gives 2.1, so type 2.
    const int type = static_cast<int>(std::floor((x - MIN_POSITION + increment_ / 2) / increment_));
    if (type != Save().leagueType) {
        Save().leagueType = type;
        KnobStatics().OnPlayerTypeChange.Raise();
    }
}

void PlayerTypeSlider::OnDeactivate() {
    // The knob moves from where the hand left it onto the stop of the chosen type.
    PlaceAt(0, increment_ * static_cast<float>(Save().leagueType) + MIN_POSITION);
    KnobStatics().OnPlayerTypeChange.Raise();
    Save().Save();
}

// Settings.

void SettingSlider::Start() {
    Knob::Start();
    // The range and the step must be known before PositionFromValue is called, since it uses both.
    range_ = Top() - sliderMin;
    increment_ = numberOfSnapPoints >= 2 ? range_ / static_cast<float>(numberOfSnapPoints - 1) : 0;
    PlaceAt(Axis(), PositionFromValue());
}

float SettingSlider::PositionFromValue() const {
    const SaveGame& save = Save();
    // StoreValue reverses this: with min = -1, max = 1 and a range of 0.2, the value 0.5 sits at
    // 0.15, and -1 + 0.15 / 0.2 * 2 gives 0.5 again.
    const auto linear = [&](float w) { return (w - min) / (max - min) * range_; };
    switch (setting) {
        // Timing is saved with the opposite sign to the slider's value; StoreValue negates it too,
        // so the two must change together.
        case Setting::timing: return linear(-save.throwTiming);
        case Setting::power: return linear(save.throwPower);
        case Setting::height: return linear(save.heightAdjustment);
        case Setting::teleportTime: return linear(save.teleportTime);
        case Setting::musicVolume: return sliderMin + (save.musicVolume - min) / (max - min) * range_;
        case Setting::grab: return save.useGrip ? sliderMin : Top();
        // One step per 1200 of length: 2400 / 1200 - 1 = 1, the second stop.
        case Setting::exModeLength: return sliderMin + increment_ * (save.exhibitionModeLength / 1200 - 1);
        case Setting::exModeDiff:
            return sliderMin + increment_ * static_cast<float>(save.exhibitionModeDifficulty);
        case Setting::receiverMode:
            // Two flags stand for three stops: neither set is the first, playAsReceiver the
            // second, playCatch the third. If both are set, playAsReceiver wins.
            return save.playAsReceiver ? sliderMin + increment_
                   : save.playCatch    ? sliderMin + 2 * increment_
                                       : sliderMin;
        case Setting::catchScheme: return sliderMin + increment_ * static_cast<float>(save.catchScheme);
        case Setting::language: return sliderMin + increment_ * static_cast<float>(save.gameLanguage);
    }
    return 0;
}

void SettingSlider::StoreValue(float c) {
    // Rounds to the nearest snap point and keeps it for OnDeactivate: with sliderMin = 0 and steps
    // of 0.1, c = 0.27 gives 3.
    if (increment_ > 0) index_ = static_cast<int>(std::floor((c - sliderMin + increment_ / 2) / increment_));
    const float v = min + c / range_ * (max - min);
    SaveGame& save = Save();
    switch (setting) {
        case Setting::timing: save.throwTiming = -v; break;
        case Setting::power: save.throwPower = v; break;
        case Setting::height: save.heightAdjustment = v; break;
        case Setting::teleportTime: save.teleportTime = v; break;
        case Setting::musicVolume: save.musicVolume = v; break;
        case Setting::exModeLength:
            if (index_ >= 0 && index_ <= 2) save.exhibitionModeLength = 1200.0f * static_cast<float>(index_ + 1);
            break;
        case Setting::exModeDiff: save.exhibitionModeDifficulty = index_; break;
        case Setting::receiverMode:
            if (index_ >= 0 && index_ <= 2) {
                save.playAsReceiver = index_ == 1;
                save.playCatch = index_ == 2;
            }
            break;
        case Setting::catchScheme: save.catchScheme = static_cast<CatchScheme>(index_); break;
        case Setting::language: save.gameLanguage = static_cast<GameLanguage>(index_); break;
        // Not stored during the slide; OnDeactivate sets it from index_ once the knob is let go.
        case Setting::grab: break;
    }
}

void SettingSlider::Update() {
    if (activated()) {
        StoreValue(FollowHandOnTrack(Axis(), sliderMin, Top()));
    } else {
        // An idle knob is placed from the save every frame, so a value changed elsewhere, as by
        // SettingsResetButton, shows without a notification.
        PlaceAt(Axis(), PositionFromValue());
    }
}

void SettingSlider::OnDeactivate() {
    if (increment_ > 0) PlaceAt(Axis(), sliderMin + increment_ * static_cast<float>(index_));
    // The first stop means grip, matching the position PositionFromValue gives it.
    if (setting == Setting::grab) Save().useGrip = index_ == 0;
    Save().Save();
    if (setting == Setting::height) QBStatics().heightChanged = true;
}

void SettingsResetButton::OnClick() {
    // A freshly built record supplies the defaults, so they are not repeated here. Only power and
    // timing are taken from it; the other settings stay as they are.
    const SaveGame defaults;
    Save().throwPower = defaults.throwPower;
    Save().throwTiming = defaults.throwTiming;
}

/*
 * Takes the round from the conference record and the state, colours and scores from the match
 * record, and turns them into texts, sprites and active objects. Displays that work in Awake or
 * Start take a single reading, so the round and the Award state must be set before they run. The
 * win counter, the toggle, the trophy and the plaque look again every frame.
 */
#include "game/modes/award.h"

#include <algorithm>

#include "engine/anim/animator.h"
#include "engine/core/time.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"

namespace {

int RoundReached() { return Conference().round; }

void SetText(engine::Component& component, const std::string& text) {
    if (auto* label = component.GetComponent<engine::TextLabel>()) label->text = text;
}

// The entry of a per-round list at the round reached; none past its end.
template <class T>
const T* AtRound(const std::vector<T>& list) {
    // The pointer leads into the caller's list and is good only while that list is unchanged. With
    // seven entries, round 6 gives the last one and round 7 gives null, on which the callers
    // change nothing.
    const int round = RoundReached();
    return round >= 0 && round < static_cast<int>(list.size()) ? &list[static_cast<std::size_t>(round)] : nullptr;
}

}  // namespace

VictoryTexts DefaultVictoryTexts() {
    return {"GAME OVER!!!", "7TH PLACE!!!", "6TH PLACE!!!", "5TH PLACE!!!",
            "4TH PLACE!!!", "3RD PLACE!!!", "2ND PLACE!!!", "CHAMPIONS!!!"};
}

const std::string& VictoryTextAt(const VictoryTexts& vt, int round) {
    return vt[static_cast<std::size_t>(std::clamp(round, 0, static_cast<int>(vt.size()) - 1))];
}

void SetVictoryText::Start() { SetText(*this, VictoryTextAt(vt, RoundReached())); }

void AwardOverlay::Start() {
    const auto& gm = GameManager();
    if (background) background->color = gm.primaryColor();
    if (text) {
        text->color = gm.secondaryColor();
        text->text = VictoryTextAt(vt, RoundReached());
    }
}

void SetTrophy::Start() {
    if (const auto* trophy = AtRound(trophies); trophy && *trophy) (*trophy)->SetActive(true);
}

void SetRoundNumber::Start() {
    const engine::SpritePtr* sprite = AtRound(roundNumbers);
    if (!sprite) return;
    if (auto* image = GetComponent<engine::Image>()) image->sprite = *sprite;
}

void ActivateByRound::Awake() {
    const int round = RoundReached();
    for (std::size_t i = 0; i < objectsByRound.size(); ++i) {
        if (objectsByRound[i]) objectsByRound[i]->SetActive(static_cast<int>(i) == round);
    }
}

void WinCounter::Update() {
    timer += engine::Time::deltaTime;
    if (timer < delay) return;
    // With a delay of 1 and round 3, the text reads 0 from second 1, 1 from second 2, and stays at
    // 3 from second 4. The inner max keeps the upper bound from falling below 0, which std::clamp
    // does not allow.
    const int wins = std::clamp(static_cast<int>(timer - delay), 0, std::max(0, RoundReached()));
    SetText(*this, std::to_string(wins));
}

void AwardToggle::Start() { Apply(GameManager().state == PlayState::Award); }

void AwardToggle::Update() {
    const bool ceremony = GameManager().state == PlayState::Award;
    if (!applied_ || ceremony != ceremony_) Apply(ceremony);
}

void AwardToggle::Apply(bool ceremony) {
    applied_ = true;
    ceremony_ = ceremony;
    // With `enable` false the test turns round: outside the ceremony, false == false shows the
    // target.
    if (target && target.get() != &gameObject()) target->SetActive(ceremony == enable);
}

void ForceAwardMode::Awake() {
    // An ActivateByRound in the same scene sees this round only if its own Awake comes later.
    Conference().round = trophyRound;
    GameManager().state = PlayState::Award;
}

void Trophy::Update() {
    if (trophy) trophy->SetActive(AchievementManager::IsUnlocked(achievement));
}

void HighScorePlaque::Update() { SetText(*this, std::to_string(GameManager().saveGame.highScore)); }

void OnWin::OnTouchdown() {
    const auto& gm = GameManager();
    // A tie does not cheer.
    if (gm.score() <= gm.opponentScore) return;
    if (auto* animator = GetComponent<engine::Animator>()) animator->SetTrigger("win");
}

/*
 * Polls the match state for BonusTime to switch objects and hold the players, while the clock flag
 * and the team on show are set once as the scene starts.
 */
#include "game/modes/bonus_round.h"

#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/play/football.h"

void ActivateBonusRings::Update() {
    if (done_ || GameManager().state != PlayState::BonusTime) return;
    // Latched, so a child switched off later is not shown again.
    done_ = true;
    for (int i = 0; i < transform().childCount(); ++i) transform().GetChild(i)->gameObject().SetActive(true);
}

void BonusRoundStart::Start() { GameManager().clockStopped = false; }

void BonusTeamSelect::Awake() {
    const int chosen = offense ? GameManager().saveGame.team : Conference().oppIndex();
    for (std::size_t i = 0; i < teams.size(); ++i) {
        if (teams[i]) teams[i]->SetActive(static_cast<int>(i) == chosen);
    }
}

void BonusTimeToggle::Update() {
    if (GameManager().state == PlayState::BonusTime) gameObject().SetActive(false);
}

void KickingUnitHolds::FixedUpdate() {
    // Raised again on every fixed step of bonus time; nothing here lowers it.
    if (ball && GameManager().state == PlayState::BonusTime) ball->freezePlayers = true;
}

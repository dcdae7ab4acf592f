/*
 * Runs exhibition games from both ends. In the locker room a press resets the match record and,
 * after a short wait, requests the next scene; on the field Update penalises an expired play
 * clock, and EndExhibition shows the result and picks where to go next. What must outlast a scene
 * change travels in the shared records: GameManager holds score, clocks and state, while the
 * conference round counts a series' games or carries a single game's difficulty. The slider at the
 * end sets the saved flag that chooses between the two kinds.
 */
#include "game/lockerroom/exhibition_mode.h"

#include <algorithm>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/scene_requests.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"
#include "game/play/football.h"

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (object) object->SetActive(shown);
}

// The ball's game-over routine in an exhibition game: the referee on the field ends it.
void EndExhibitionOnField() {
    engine::GameObject* referee = engine::FindWithTag("Exhibition");
    ExhibitionMode* mode = referee ? referee->GetComponent<ExhibitionMode>() : nullptr;
    if (!mode) {
        engine::Log::Error("An exhibition game ended on a field without its referee; going to the locker room");
        ActivateScene("LockerRoom");
        return;
    }
    mode->StartRoutine(mode->EndExhibition());
}

}  // namespace

// The link is a free function that looks the referee up by tag when called, so it holds no pointer
// to this object.
void ExhibitionMode::Awake() { FootballLinkage().exhibitionGameOver = &EndExhibitionOnField; }

void ExhibitionMode::Start() { sceneName = engine::Engine::Get().scenes().activeSceneName(); }

void ExhibitionMode::OnClick() {
    if (!GameManager().saveGame.playingZEBS) {
        StartRoutine(StartExhibitionMode());
        return;
    }
    // Only a new series resets the round and the series statistics. Later games enter through
    // StartZEBS from NextOpponent, which keeps both.
    Conference().round = 0;
    GameManager().seriesStats.ClearStats();
    StartRoutine(StartZEBS());
}

void ExhibitionMode::PrepareGame(float length) {
    GameManagerRecord& gm = GameManager();
    gm.practiceMode = true;
    gm.fieldGoalTry = false;
    gm.exhibitionMode = true;
    gm.clockStopped = true;
    gm.state = PlayState::Start;
    // Has to be refilled along with the Start state: Start with a play clock at zero is what
    // Update takes for a delay of game.
    gm.playClock = PLAY_CLOCK;
    gm.SetScore(0);
    gm.opponentScore = 0;
    gm.timeLeft = length;
    gm.CompletionStreak = 0;
    FieldPositionRecord& field = FieldPosition();
    // Its subscribers belong to the scene being left and never remove themselves.
    field.OnReset.Clear();
    field.ResetPosition(20);
    YardSticks().FirstDown();
}

engine::Routine ExhibitionMode::StartExhibitionMode() {
    co_await engine::WaitForSeconds{START_DELAY};
    GameManagerRecord& gm = GameManager();
    PrepareGame(gm.saveGame.exhibitionModeLength);
    gm.seriesStats.ClearStats();
    // The difficulty is played as that league round, which also picks the opponent.
    Conference().round = gm.saveGame.exhibitionModeDifficulty;
    ActivateScene("LoadScreenExhibition");
}

engine::Routine ExhibitionMode::StartZEBS() {
    co_await engine::WaitForSeconds{START_DELAY};
    PrepareGame(SERIES_GAME_LENGTH);
    ActivateScene("LoadScreen");
}

// From z = 30 the cost is 5 yards, from z = 6 it is 3. At exactly 10 the halving applies and also
// gives 5, so there is no jump at the line.
float ExhibitionMode::DelayOfGameYards(float z) { return z > HALF_DISTANCE_LINE ? -DELAY_YARDS : -0.5f * z; }

void ExhibitionMode::Update() {
    GameManagerRecord& gm = GameManager();
    if (gm.state != PlayState::Start || gm.playClock > 0 || sceneName.find("Field") == std::string::npos) return;
    // Leaving Start makes the check above fail on the next frame, so one expired clock starts one
    // penalty.
    gm.state = PlayState::End;
    SetShown(delayOverlay, true);
    StartRoutine(DelayOfGame());
}

engine::Routine ExhibitionMode::DelayOfGame() {
    co_await engine::WaitForSeconds{DELAY_BANNER_TIME};
    SetShown(delayOverlay, false);
    Football::SpotBall(DelayOfGameYards(FieldPosition().z), 0, 1);
}

engine::Routine ExhibitionMode::EndExhibition() {
    // A second call while the result is showing ends here, so the round cannot advance twice for
    // one game.
    if (ending_) co_return;
    ending_ = true;
    GameManagerRecord& gm = GameManager();
    if (gm.score() > gm.opponentScore) {
        SetShown(winOverlay, true);
        // Only a win carries a series on. A loss or a tie falls through to the locker room, just
        // as a single game does.
        if (gm.saveGame.playingZEBS) {
            StartRoutine(NextOpponent());
            co_return;
        }
        // Allowed although practice mode is set.
        AchievementManager::Unlock("Exhibitionist", true);
    } else {
        SetShown(gm.score() == gm.opponentScore ? tieOverlay : loseOverlay, true);
    }
    co_await engine::WaitForSeconds{RESULT_TIME};
    FieldPosition().OnReset.Clear();
    ActivateScene("LockerRoom");
}

engine::Routine ExhibitionMode::NextOpponent() {
    co_await engine::WaitForSeconds{RESULT_TIME};
    ConferenceRecord& conference = Conference();
    conference.round += 1;
    // Rounds run from 0 to 6. The seventh win makes the round 7, which ends the series and loads
    // the field in the Award state, where HelmetField starts its timed return to the locker room.
    if (conference.round < SERIES_GAMES) {
        StartRoutine(StartZEBS());
        co_return;
    }
    GameManagerRecord& gm = GameManager();
    gm.SetScore(0);
    gm.state = PlayState::Award;
    ActivateScene("FieldExhibitionGame");
}

void ExhibitionModeSlider::Start() {
    startPos = transform().localPosition();
    const bool series = GameManager().saveGame.playingZEBS;
    transform().SetLocalPosition({series ? SERIES_POSITION : SINGLE_POSITION, startPos.y, startPos.z});
    // Halfway between the two stops: (-0.028 + 0.21) / 2 = 0.091.
    meanPosition = 0.091f;
}

void ExhibitionModeSlider::Update() {
    if (!activated()) return;
    engine::Transform& own = transform();
    engine::Transform* parent = own.parent();
    const engine::Vector3 hand = parent ? parent->InverseTransformPoint(actor->position()) : actor->position();
    // Judged by the unclamped hand, so reaching past either end still selects that end. The choice
    // changes live during the slide; OnDeactivate moves the knob to the matching stop and saves.
    GameManager().saveGame.playingZEBS = hand.x >= meanPosition;
    own.SetLocalPosition({std::clamp(hand.x, SINGLE_POSITION, SERIES_POSITION), startPos.y, startPos.z});
}

void ExhibitionModeSlider::OnDeactivate() {
    SaveGame& save = GameManager().saveGame;
    transform().SetLocalPosition({save.playingZEBS ? SERIES_POSITION : SINGLE_POSITION, startPos.y, startPos.z});
    save.Save();
}

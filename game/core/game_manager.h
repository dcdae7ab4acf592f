#pragma once
// The process-wide record of the running match and of the career. Reached through GameManager(),
// which loads the save game the first time it is called.
#include <cstdint>

#include "engine/math/math.h"
#include "game/core/save_game.h"

enum class PlayState : std::int32_t {
    Start = 0,
    Snapped = 1,
    Thrown = 2,
    Caught = 3,
    Tackled = 4,
    End = 5,
    GameOver = 6,
    BonusTime = 7,
    Award = 8,
    OpponentDrive = 9,
};

const char* PlayStateName(PlayState state);

struct GameManagerRecord {
    PlayState state = PlayState::Start;
    bool practiceMode = false;
    bool exhibitionMode = false;
    bool fieldGoalTry = false;
    int opponentScore = 6;
    float timeLeft = 120;
    float playClock = 25;
    int totalScore = 0;
    bool clockStopped = true;
    SaveGame saveGame;
    int CompletionStreak = 0;
    int InGameCompletionStreak = 0;
    bool hasSafety = false;
    SeriesStats seriesStats;

    int score() const { return _score; }
    // Stores the score, then unlocks the bonus achievements it reaches (60, 80, 100).
    void SetScore(int value);

    // Team colours over the save game's channels; writing drops alpha and does not save.
    engine::Color primaryColor() const;
    void SetPrimaryColor(const engine::Color& color);
    engine::Color secondaryColor() const;
    void SetSecondaryColor(const engine::Color& color);

    // Stored throw power, half again as strong for an exhibition field-goal try.
    float ThrowPower() const;
    float TotalPasserRating() const;

    // True while career statistics are not recorded.
    bool recordsNothing() const { return practiceMode || exhibitionMode; }

    void NewGame();
    void Practice();

    void PassAttemptMade(float yards, PassAttemptResult result);
    void UpdateWinStats();
    void UpdateHighScore();
    void UnlockTeam();

    // One frame of the game and play clocks. Returns true on the frame bonus time runs out, which
    // sets GameOver; the scoreboard then plays its sound and starts the next-opponent sequence.
    bool TickClocks(float frameTime);

private:
    int _score = 0;
};

namespace game_manager_detail {
// Set while the record is set up; the record is reached a few thousand times a frame, so once set
// a call is one test, inlined into the caller.
extern GameManagerRecord* record;
GameManagerRecord& SetUp();
}  // namespace game_manager_detail

// The match record; the first call sets it up: clocks, save game loaded or new, tutorial reset.
inline GameManagerRecord& GameManager() {
    if (game_manager_detail::record != nullptr) [[likely]]
        return *game_manager_detail::record;
    return game_manager_detail::SetUp();
}

#include "game/core/game_manager.h"

#include <algorithm>
#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <vector>

#include "engine/core/log.h"
#include "engine/io/files.h"
#include "game/core/core_hooks.h"
#include "game/core/field_position.h"
#include "game/core/records.h"
#include "game/core/tutorial.h"

namespace {

// The separator is added only once text holds something, so "team" and "voice" give "team, voice"
// and a single name stands alone.
std::string Joined(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& name : names) text += (text.empty() ? "" : ", ") + name;
    return text;
}

// Keeps a copy of the unusable file so that no save can overwrite what it holds, and says so in one
// line; the caller then saves the repaired record over it. When no copy can be made the file stays
// where it is and this run saves nothing over it.
bool KeepSaveFileAside(const std::string& problem, const std::string& outcome) {
    const std::string file = SaveGame::FilePath();
    std::string asideError;
    if (const std::optional<std::filesystem::path> aside = engine::io::KeepFileAside(file, &asideError)) {
        engine::Log::Error("Save file " + file + " " + problem + "; kept it as " + aside->string() + " and " + outcome);
        return true;
    }
    // SaveGame::Save() checks this flag first, so from here on it refuses every write until the
    // records are reset.
    SaveFile().leftInPlace = true;
    engine::Log::Error("Save file " + file + " " + problem + " and " + asideError + "; " + outcome +
                       ", left the file as it is and will not save this run");
    return false;
}

SaveGame LoadOrCreateSaveGame() {
    // Replaces cut short by a crash or a kill leave their temporary files behind.
    engine::io::RemoveStaleTemporaries(SaveGame::FilePath());
    if (!SaveGame::FileExists()) return SaveGame{};
    std::string reason;
    try {
        std::vector<std::string> defaulted;
        if (std::optional<SaveGame> loaded = SaveGame::Load(&defaulted)) {
            if (defaulted.empty()) return *loaded;
            const std::string fields = Joined(defaulted);
            const std::string started =
                "started " + fields + (defaulted.size() == 1 ? " from its default" : " from their defaults");
            // Everything else is kept: the record as read replaces the file at once, the original
            // stays aside.
            if (KeepSaveFileAside("holds values that could not be used (" + fields + ")", started)) loaded->Save();
            return *loaded;
        }
        reason = "its root element is not SaveGame";
    } catch (const std::exception& e) {
        reason = e.what();
    }
    // Keep the unreadable file for the player (or a bug report) and play on from defaults, which
    // take its place at once: the copy aside is made first, so a career is never missing.
    SaveGame fresh;
    if (KeepSaveFileAside("could not be read (" + reason + ")", "started from defaults")) fresh.Save();
    return fresh;
}

void Initialise(GameManagerRecord& gm) {
    gm.opponentScore = 6;
    gm.timeLeft = 120;
    gm.playClock = 25;
    gm.clockStopped = true;
    gm.seriesStats = SeriesStats{};
    gm.saveGame = LoadOrCreateSaveGame();
    // Runs after the assignment, so the hook is handed the loaded values and not the defaults.
    if (CoreHooks().saveGameLoaded) CoreHooks().saveGameLoaded(gm.saveGame);
    // An unfinished tutorial starts again from its beginning at every launch.
    if (!Tutorial().complete()) Tutorial().SetStage(TutorialRecord::FIRST_STAGE);
}

}  // namespace

GameManagerRecord* game_manager_detail::record = nullptr;

// Kept out of line so that the callers' inlined test stays small.
[[gnu::cold, gnu::noinline]] GameManagerRecord& game_manager_detail::SetUp() {
    static GameManagerRecord instance;
    static const bool joined = JoinResetList([] {
        instance = {};
        record = nullptr;
    });
    (void)joined;
    // Set first: the set-up itself reaches the record again (the tutorial reset saves through it).
    record = &instance;
    Initialise(instance);
    return instance;
}

const char* PlayStateName(PlayState state) {
    switch (state) {
        case PlayState::Start: return "Start";
        case PlayState::Snapped: return "Snapped";
        case PlayState::Thrown: return "Thrown";
        case PlayState::Caught: return "Caught";
        case PlayState::Tackled: return "Tackled";
        case PlayState::End: return "End";
        case PlayState::GameOver: return "GameOver";
        case PlayState::BonusTime: return "BonusTime";
        case PlayState::Award: return "Award";
        case PlayState::OpponentDrive: return "OpponentDrive";
    }
    // Reached only by a number cast to PlayState that matches no enumerator. Without a default
    // label the compiler can still warn when a new state has no name above.
    return "";
}

void GameManagerRecord::SetScore(int value) {
    _score = value;
    const auto unlock = CoreHooks().unlockAchievement;
    // A score of 85 passes 60 and 80 and returns before 100, so it unlocks two. Each later call
    // with such a score unlocks them again, so the hook must accept repeats.
    if (value < 60 || !unlock) return;
    unlock("BigBonus", false);
    if (value < 80) return;
    unlock("BiggerBonus", false);
    if (value < 100) return;
    unlock("BiggestBonus", false);
}

engine::Color GameManagerRecord::primaryColor() const {
    return {saveGame.primaryR, saveGame.primaryG, saveGame.primaryB, 1};
}

void GameManagerRecord::SetPrimaryColor(const engine::Color& color) {
    saveGame.primaryR = color.r;
    saveGame.primaryG = color.g;
    saveGame.primaryB = color.b;
}

engine::Color GameManagerRecord::secondaryColor() const {
    return {saveGame.secondaryR, saveGame.secondaryG, saveGame.secondaryB, 1};
}

void GameManagerRecord::SetSecondaryColor(const engine::Color& color) {
    saveGame.secondaryR = color.r;
    saveGame.secondaryG = color.g;
    saveGame.secondaryB = color.b;
}

float GameManagerRecord::ThrowPower() const {
    return exhibitionMode && fieldGoalTry ? saveGame.throwPower * 1.5f : saveGame.throwPower;
}

float GameManagerRecord::TotalPasserRating() const {
    return PasserRating(saveGame.passAttempts, saveGame.passesCompleted, saveGame.passingYards, saveGame.passTds,
                        saveGame.interceptions);
}

void GameManagerRecord::NewGame() {
    // Clearing the modes makes recordsNothing() false, so the new game counts towards the career.
    practiceMode = exhibitionMode = fieldGoalTry = false;
    FieldPosition().OnReset.Clear();
    CompletionStreak = 0;
    FieldPosition().ResetPosition(20);
    YardSticks().FirstDown();
    SetScore(0);
    // The integer division makes steps of four rounds: rounds 0 to 3 give 6 points, rounds 4 to 7
    // give 13.
    opponentScore = (SeasonRound() / 4) * 7 + 6;
    timeLeft = 120;
    state = PlayState::Start;
    clockStopped = true;
    hasSafety = false;
}

void GameManagerRecord::Practice() {
    practiceMode = true;
    FieldPosition().OnReset.Clear();
    CompletionStreak = 0;
    state = PlayState::BonusTime;
    timeLeft = 30;
    FieldPosition().z = 80;
    FieldPosition().SetX(0);
    SetScore(0);
}

void GameManagerRecord::PassAttemptMade(float yards, PassAttemptResult result) {
    // Series figures count in every mode; only the career part below stops in practice and
    // exhibition.
    seriesStats.PassAttemptMade(yards, result);
    if (recordsNothing()) return;
    saveGame.PassAttemptMade(yards, result);
    const bool gained =
        result == PassAttemptResult::Touchdown || (result == PassAttemptResult::Completion && yards > 0);
    // A completion for 0 or fewer yards ends the streak just as an incompletion does, while a
    // touchdown extends it whatever its yards.
    if (gained) {
        CountOne(InGameCompletionStreak);
        if (InGameCompletionStreak > saveGame.highestCompletionStreak)
            saveGame.highestCompletionStreak = InGameCompletionStreak;
    } else {
        InGameCompletionStreak = 0;
    }
    saveGame.Save();
}

void GameManagerRecord::UpdateWinStats() {
    if (recordsNothing()) return;
    CountOne(saveGame.totalWins);
    const float rating = seriesStats.SeriesPasserRating();
    float* const bestByRound[] = {&saveGame.highestRatingAfter1, &saveGame.highestRatingAfter2,
                                  &saveGame.highestRatingAfter3, &saveGame.highestRatingAfter4,
                                  &saveGame.highestRatingAfter5, &saveGame.highestRatingAfter6,
                                  &saveGame.highestRatingChamp};
    const int round = SeasonRound();
    // The range test must come first because it guards the array index: round 0 is
    // highestRatingAfter1, round 6 highestRatingChamp. A round outside it still counts as a win
    // but sets no rating.
    if (round >= 0 && round <= 6 && rating > *bestByRound[round]) *bestByRound[round] = rating;
    saveGame.Save();
}

void GameManagerRecord::UpdateHighScore() {
    if (recordsNothing()) return;
    // The saved best already takes in what the board knows (the board's answers raise it), so beating
    // it is a new career best for both.
    if (totalScore > saveGame.highScore) {
        saveGame.highScore = totalScore;
        if (CoreHooks().postHighScore) CoreHooks().postHighScore(totalScore);
    }
    saveGame.Save();
}

void GameManagerRecord::UnlockTeam() {
    const int round = SeasonRound();
    // Rounds 0 to 3 give 1 to 4, and later rounds stay at 4, the highest value the save file
    // accepts for teams.
    const int unlocked = round > 3 ? 4 : round + 1;
    if (saveGame.teams >= unlocked) return;
    // Called before teams is raised, so the hook can still see the old number in the record.
    if (CoreHooks().teamUnlocked) CoreHooks().teamUnlocked(unlocked);
    saveGame.teams = unlocked;
    saveGame.Save();
}

bool GameManagerRecord::TickClocks(float frameTime) {
    if (state != PlayState::End && state != PlayState::GameOver && !clockStopped) {
        timeLeft -= frameTime;
        if (timeLeft <= 0) timeLeft = 0;
    }
    // The play clock runs in Start even while the game clock is stopped.
    if (state == PlayState::Start) {
        playClock -= frameTime;
        if (playClock <= 0) playClock = 0;
    }
    if (state == PlayState::BonusTime && timeLeft <= 0) {
        // Leaving BonusTime is what limits the true result to one frame: the next call finds
        // GameOver and returns false.
        state = PlayState::GameOver;
        return true;
    }
    return false;
}

#include "game/plays/playbook.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "engine/core/engine.h"
#include "engine/core/log.h"
#include "engine/core/text_case.h"
#include "engine/io/files.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"
#include "game/core/tutorial.h"

namespace {

// The tutorial stage that teaches changing the play.
constexpr int TUTORIAL_CHANGE_PLAY_STAGE = 1;

// Nothing, and the reason in error, when the resource is missing, unreadable, holds no play or a
// play that cannot be used.
std::optional<Plays> LoadShipped(const char* name, std::string& error) {
    std::optional<Plays> plays = Plays::LoadResource(name, &error);
    if (plays && plays->Count() == 0) {
        plays.reset();
        error = "resource \"" + std::string(name) + "\" holds no play";
    }
    for (int i = 0; plays && i < plays->Count(); ++i) {
        const std::string problem = (*plays)[i].UnusableCoordinate();
        if (problem.empty()) continue;
        error = "resource \"" + std::string(name) + "\": play " + std::to_string(i) + " is unusable (" + problem + ")";
        plays.reset();
    }
    return plays;
}

// Keeps a copy of the user's file and says what the game uses instead, in one line; the caller then
// saves what it uses over the file. A file that cannot be copied stays where it is, and the run
// saves no playbook over it (false).
bool KeepPlaysFileAside(const std::filesystem::path& file, const std::string& problem, const std::string& outcome) {
    std::string asideError;
    const std::optional<std::filesystem::path> aside = engine::io::KeepFileAside(file, &asideError);
    engine::Log::Error("Could not use the playbook file (" + problem + "); " +
                       (aside ? "kept it as " + aside->string() : asideError) + " and " + outcome +
                       (aside ? "" : "; left the file as it is and will not save plays this run"));
    return aside.has_value();
}

// A play from the user's file that lacks some players' assignments takes them from the default,
// so every offensive player always has one.
Play Completed(Play play, const Play& fallback) {
    for (int i = play.Count(); i < fallback.Count(); ++i) play.assignments.push_back(fallback[i]);
    return play;
}

bool ChangeAllowed() {
    if (!engine::Engine::Exists()) return false;
    const std::string scene(engine::Engine::Get().scenes().activeSceneName());
    if (scene.rfind("Field", 0) == 0) return GameManager().state == PlayState::Start;
    return engine::EqualsIgnoringCase(scene, "lockerroom");
}

}  // namespace

PlaybookRecord& Playbook() { return Record<PlaybookRecord>(); }

void PlaybookRecord::Load() {
    if (loaded_) return;
    // A failure is reported once; later uses raise the same error without logging it again.
    if (!loadError_.empty()) throw PlaysResourceError(loadError_);
    std::optional<Plays> defaults = LoadShipped(DEFAULT_PLAYS, loadError_);
    std::optional<Plays> fieldGoal = defaults ? LoadShipped(FIELD_GOAL_FORMATION, loadError_) : std::nullopt;
    if (!fieldGoal) {
        engine::Log::Error("Cannot load the playbook: " + loadError_);
        throw PlaysResourceError(loadError_);
    }

    const std::filesystem::path file = Plays::FilePath();
    engine::io::RemoveStaleTemporaries(file);
    std::error_code ec;
    bool repaired = false;
    if (std::filesystem::exists(file, ec)) {
        std::string error;
        if (std::optional<Plays> edited = Plays::LoadFile(file, &error)) {
            // Extra plays in the file are ignored; plays missing from it keep their defaults, and so
            // does a play with a coordinate no field has.
            const int count = std::min(edited->Count(), defaults->Count());
            std::string unusable;
            std::string numbers;
            for (int i = 0; i < count; ++i) {
                const std::string problem = (*edited)[i].UnusableCoordinate();
                if (problem.empty()) {
                    (*defaults)[i] = Completed(std::move((*edited)[i]), (*defaults)[i]);
                    continue;
                }
                unusable += (unusable.empty() ? "" : "; ") + ("play " + std::to_string(i) + ": " + problem);
                numbers += (numbers.empty() ? "" : ", ") + std::to_string(i);
            }
            if (!unusable.empty()) {
                repaired = KeepPlaysFileAside(file, file.string() + ": " + unusable,
                                              "used the default of play " + numbers + " instead");
                leftInPlace_ = !repaired;
            }
        } else {
            repaired = KeepPlaysFileAside(file, error, "used the default plays");
            leftInPlace_ = !repaired;
        }
    }
    plays_ = std::move(*defaults);
    fieldGoalPlays_ = std::move(*fieldGoal);
    loaded_ = true;
    // The plays that could be used are the player's work: the file holds them again at once.
    if (repaired) Save();
}

void PlaybookRecord::EnsureLoaded() {
    if (!loaded_) Load();
}

const Plays& PlaybookRecord::plays() {
    EnsureLoaded();
    return plays_;
}

const Play& PlaybookRecord::fieldGoalFormation() {
    EnsureLoaded();
    return fieldGoalPlays_[0];
}

Play& PlaybookRecord::currentPlay() {
    EnsureLoaded();
    // The index comes from the save file, which may hold anything.
    return plays_[index >= 0 && index < plays_.Count() ? index : 0];
}

Assignment& PlaybookRecord::GetAssignment(int i) {
    EnsureLoaded();
    const GameManagerRecord& gm = GameManager();
    if (gm.exhibitionMode && gm.fieldGoalTry) return fieldGoalPlays_[0][i];
    return currentPlay()[i];
}

void PlaybookRecord::ChangePlay(int playNum) {
    if (!ChangeAllowed()) return;
    EnsureLoaded();
    if (playNum < 0 || playNum >= plays_.Count()) return;

    SaveGame& save = GameManager().saveGame;
    // Selecting the selected play again mirrors it (and again un-mirrors it); a new play starts unmirrored.
    save.playFlipped = playNum == index ? !save.playFlipped : false;
    index = playNum;
    save.selectedPlay = playNum;
    save.Save();

    if (!playChanged.empty()) playChanged.Raise();
    Tutorial().AdvanceFrom(TUTORIAL_CHANGE_PLAY_STAGE);
}

void PlaybookRecord::ResetPlayToDefault() {
    EnsureLoaded();
    std::string error;
    std::optional<Plays> defaults = Plays::LoadResource(DEFAULT_PLAYS, &error);
    if (!defaults) {
        engine::Log::Error("Cannot restore the play from the defaults: " + error);
        return;
    }
    const int current = index >= 0 && index < plays_.Count() ? index : 0;
    if (current < defaults->Count()) plays_[current] = std::move((*defaults)[current]);
    Save();
}

bool PlaybookRecord::Save() {
    EnsureLoaded();
    if (leftInPlace_) return false;
    std::string error;
    if (plays_.Save(&error)) return true;
    engine::Log::Error("Could not save the playbook: " + error);
    return false;
}

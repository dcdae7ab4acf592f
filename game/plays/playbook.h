#pragma once
// The playbook: the plays the thumbsticks select, the field-goal formation and the selected play.
//
// The plays come from the shipped resource "defaultPlays", with the first plays of the user's
// "plays.xml" (data folder) in their place; the field-goal formation from "fieldGoalFormation".
// They load at the first use of anything that needs them, or at Load().
//
// Play numbers: the right thumbstick pushed left, up, right or down selects plays 0 to 3; the left
// thumbstick in the same directions plays 4 to 7.
#include <stdexcept>
#include <string>

#include "game/core/notification.h"
#include "game/plays/plays.h"

// A shipped plays resource is missing or unreadable: the game cannot start without it.
class PlaysResourceError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

struct PlaybookRecord {
    static constexpr const char* DEFAULT_PLAYS = "defaultPlays";
    static constexpr const char* FIELD_GOAL_FORMATION = "fieldGoalFormation";
    static constexpr int SELECTABLE_PLAYS = 8;

    // The selected play, 0 to 7; set from the save game when the match record starts.
    int index = 0;
    // Raised after every play change that took effect (OnPlayChange handlers).
    Notification playChanged;

    // Loads the plays now; call it at start-up so a broken installation shows at once. Throws
    // PlaysResourceError naming the resource when a shipped one is missing or unreadable (logged
    // once; every later use throws it again). An unusable "plays.xml" is kept aside, logged, and the
    // defaults are used.
    void Load();
    bool loaded() const { return loaded_; }

    // Player i's assignment in the current play, or in the field-goal formation during an
    // exhibition field-goal try. The live object: edits change what the AI reads.
    Assignment& GetAssignment(int i);
    // Selects a play (selecting the selected one again toggles its mirror), saves the selection,
    // raises playChanged. Only in the locker room, or on a field before the snap; ignored elsewhere
    // and for numbers outside the playbook.
    void ChangePlay(int playNum);
    // Restores the current play from the shipped defaults and saves.
    void ResetPlayToDefault();
    // Writes the playbook to "plays.xml", always unmirrored. A failure is logged as one error line
    // and returns false; the old file is kept. An unusable file that could not be kept aside is
    // never saved over (false, already said at the load).
    bool Save();

    // Read access for displays and tools.
    const Plays& plays();
    const Play& fieldGoalFormation();
    // The play index refers to, or play 0 when index is outside the playbook.
    Play& currentPlay();

private:
    void EnsureLoaded();

    bool loaded_ = false;
    bool leftInPlace_ = false;
    std::string loadError_;
    Plays plays_;
    Plays fieldGoalPlays_;
};

// The playbook record; first use loads nothing until the plays are needed.
PlaybookRecord& Playbook();

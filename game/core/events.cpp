/*
 * Raises the notifications of a play and picks its single outcome. PlayStop raises OnPlayStop
 * first, then asks ChooseOutcome, which tests the flags, the down and the completion streak in
 * order of priority, and lastly clears the flags for the next play. CatchMade, FieldGoal and
 * GameOver raise their lists directly and leave the flags alone.
 */
#include "game/core/events.h"

#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/records.h"

EventsRecord& Events() { return Record<EventsRecord>(); }

// Names must keep the same order, since subscribers pair the two by index.
std::array<FootballEvent*, EventsRecord::EVENT_COUNT> EventsRecord::All() {
    return {&OnPlayStart, &OnPlayStop,   &OnTouchdown, &OnSafety,     &OnInterception,
            &OnTurnover,  &OnFourthDown, &OnSack,      &OnIncomplete, &OnHotStreak,
            &OnFirstDown, &OnCompletion, &OnLoss,      &OnCatch,      &OnFieldGoal};
}

const std::array<std::string_view, EventsRecord::EVENT_COUNT>& EventsRecord::Names() {
    static const std::array<std::string_view, EVENT_COUNT> names{
        "OnPlayStart", "OnPlayStop",   "OnTouchdown", "OnSafety",     "OnInterception",
        "OnTurnover",  "OnFourthDown", "OnSack",      "OnIncomplete", "OnHotStreak",
        "OnFirstDown", "OnCompletion", "OnLoss",      "OnCatch",      "OnFieldGoal"};
    return names;
}

void EventsRecord::PlayStart() { Call(OnPlayStart); }

FootballEvent& EventsRecord::ChooseOutcome() {
    if (touchdown) return OnTouchdown;
    if (safety) return OnSafety;
    if (interception) return OnInterception;
    if (turnover) return OnTurnover;
    // The down outranks a sack or an incompletion, so a sack that leaves fourth down raises
    // OnFourthDown, not OnSack.
    if (YardSticks().down == 4) return OnFourthDown;
    if (sacked) return OnSack;
    if (incomplete) return OnIncomplete;
    if (GameManager().CompletionStreak == 3) return OnHotStreak;
    if (YardSticks().down == 1) return OnFirstDown;
    return OnCompletion;
}

void EventsRecord::PlayStop() {
    Call(OnPlayStop);
    // Chosen after OnPlayStop, whose handlers see the flags of the play as it was spotted.
    Call(ChooseOutcome());
    // Last, so that the outcome's handlers can still read the flags.
    ClearFlags();
}

void EventsRecord::ClearFlags() { touchdown = safety = interception = turnover = sacked = incomplete = false; }

void EventsRecord::CatchMade() { Call(OnCatch); }
void EventsRecord::FieldGoal() { Call(OnFieldGoal); }
void EventsRecord::GameOver() { Call(OnLoss); }

#pragma once
// The event hub: the play cycle sets outcome flags during a play, and PlayStop turns them into one
// notification. Presentation and logic learn what happened on a play only through these lists.
#include <array>
#include <string_view>

#include "game/core/notification.h"

using FootballEvent = Notification;

struct EventsRecord {
    bool touchdown = false;
    bool safety = false;
    bool interception = false;
    bool turnover = false;
    bool sacked = false;
    bool incomplete = false;
    float prevFieldPos = 20;

    FootballEvent OnPlayStart;
    FootballEvent OnPlayStop;
    FootballEvent OnTouchdown;
    FootballEvent OnSafety;
    FootballEvent OnInterception;
    FootballEvent OnTurnover;
    FootballEvent OnFourthDown;
    FootballEvent OnSack;
    FootballEvent OnIncomplete;
    FootballEvent OnHotStreak;
    FootballEvent OnFirstDown;
    FootballEvent OnCompletion;
    FootballEvent OnLoss;
    FootballEvent OnCatch;
    FootballEvent OnFieldGoal;

    static constexpr int EVENT_COUNT = 15;
    // The fifteen lists in their fixed order (OnPlayStart first, OnFieldGoal last), with their names.
    std::array<FootballEvent*, EVENT_COUNT> All();
    static const std::array<std::string_view, EVENT_COUNT>& Names();

    void Call(const FootballEvent& fEvent) { fEvent.Raise(); }
    void PlayStart();
    // OnPlayStop, then exactly one outcome notification, then the outcome flags are cleared.
    void PlayStop();
    void CatchMade();
    void FieldGoal();
    void GameOver();

    // The outcome PlayStop would raise now (first match wins).
    FootballEvent& ChooseOutcome();
    void ClearFlags();
};

EventsRecord& Events();

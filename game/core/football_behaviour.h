#pragma once
// Base of every scene component that reacts to the outcome of a play. It subscribes to all fifteen
// notifications of the event hub when it starts and unsubscribes when it is destroyed, so a
// destroyed reaction is never called and a new one hears only what is raised after it started.
#include "engine/core/component.h"

class FootballBehaviour : public engine::Component {
public:
    // Derived classes start in OnStart and tidy up in OnDisable; these two keep the subscriptions.
    void Start() final;
    void OnDestroy() final;

    virtual void OnStart() {}
    virtual void OnPlayStart() {}
    virtual void OnPlayStop() {}
    virtual void OnTouchdown() {}
    virtual void OnSafety() {}
    virtual void OnInterception() {}
    virtual void OnTurnover() {}
    virtual void OnFourthDown() {}
    virtual void OnSack() {}
    virtual void OnIncomplete() {}
    virtual void OnHotStreak() {}
    virtual void OnFirstDown() {}
    virtual void OnCompletion() {}
    virtual void OnLoss() {}
    virtual void OnCatch() {}
    virtual void OnFieldGoal() {}

private:
    bool subscribed_ = false;
};

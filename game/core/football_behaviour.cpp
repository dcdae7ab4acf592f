/*
 * Subscribes a component's hooks to the event lists. Start pairs All, Names and kHooks by index,
 * so the three must keep one order, and then calls OnStart; OnDestroy removes the entries under
 * the same owner and names.
 */
#include "game/core/football_behaviour.h"

#include <array>

#include "engine/core/engine.h"
#include "game/core/events.h"

namespace {

using Hook = void (FootballBehaviour::*)();

// In the hub's order, so lists and hooks pair up by index.
constexpr std::array<Hook, EventsRecord::EVENT_COUNT> kHooks{
    &FootballBehaviour::OnPlayStart,  &FootballBehaviour::OnPlayStop,     &FootballBehaviour::OnTouchdown,
    &FootballBehaviour::OnSafety,     &FootballBehaviour::OnInterception, &FootballBehaviour::OnTurnover,
    &FootballBehaviour::OnFourthDown, &FootballBehaviour::OnSack,         &FootballBehaviour::OnIncomplete,
    &FootballBehaviour::OnHotStreak,  &FootballBehaviour::OnFirstDown,    &FootballBehaviour::OnCompletion,
    &FootballBehaviour::OnLoss,       &FootballBehaviour::OnCatch,        &FootballBehaviour::OnFieldGoal};

}  // namespace

void FootballBehaviour::Start() {
    const auto events = Events().All();
    const auto& names = EventsRecord::Names();
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Hook and name are captured by value because the callback outlives the loop; the name
        // view stays valid since Names returns a static array of literals.
        const Hook hook = kHooks[i];
        const std::string_view name = names[i];
        events[i]->Add(this, name,
                       [this, hook, name] { engine::RunGuarded(*this, name, [this, hook] { (this->*hook)(); }); });
    }
    subscribed_ = true;
    OnStart();
}

void FootballBehaviour::OnDestroy() {
    // A component destroyed before it started has nothing to remove.
    if (!subscribed_) return;
    const auto events = Events().All();
    const auto& names = EventsRecord::Names();
    for (std::size_t i = 0; i < events.size(); ++i) events[i]->Remove(this, names[i]);
    subscribed_ = false;
}

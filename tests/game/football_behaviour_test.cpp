/*
 * Proves that a FootballBehaviour subclass hears the event hub from its start until its
 * destruction. Listener appends each hook's name to one list, so a test compares plain strings in
 * the order they arrived. A listener made by AddListener hears nothing until a Step has started
 * it; after that the tests raise lists directly or call hub operations such as PlayStop.
 */
#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "game/core/events.h"
#include "game/core/football_behaviour.h"
#include "tests/game/game_fixture.h"

namespace {

class Listener : public FootballBehaviour {
public:
    std::vector<std::string> heard;
    bool throwOnTouchdown = false;

    void OnStart() override { heard.push_back("OnStart"); }
    void OnPlayStart() override { heard.push_back("OnPlayStart"); }
    void OnPlayStop() override { heard.push_back("OnPlayStop"); }
    void OnTouchdown() override {
        // Throws before recording, so a failing listener never shows OnTouchdown in its own list.
        if (throwOnTouchdown) throw std::runtime_error("crowd fell over");
        heard.push_back("OnTouchdown");
    }
    void OnSafety() override { heard.push_back("OnSafety"); }
    void OnInterception() override { heard.push_back("OnInterception"); }
    void OnTurnover() override { heard.push_back("OnTurnover"); }
    void OnFourthDown() override { heard.push_back("OnFourthDown"); }
    void OnSack() override { heard.push_back("OnSack"); }
    void OnIncomplete() override { heard.push_back("OnIncomplete"); }
    void OnHotStreak() override { heard.push_back("OnHotStreak"); }
    void OnFirstDown() override { heard.push_back("OnFirstDown"); }
    void OnCompletion() override { heard.push_back("OnCompletion"); }
    void OnLoss() override { heard.push_back("OnLoss"); }
    void OnCatch() override { heard.push_back("OnCatch"); }
    void OnFieldGoal() override { heard.push_back("OnFieldGoal"); }
};

Listener& AddListener(const char* name) { return engine::GameObject::Create(name)->AddComponent<Listener>(); }

}  // namespace

using FootballBehaviourTest = GameTest;

TEST_F(FootballBehaviourTest, EachListHooksToItsOwnOperation) {
    Listener& listener = AddListener("crowd");
    Step();
    const auto events = Events().All();
    for (std::size_t i = 0; i < events.size(); ++i) {
        // Drops OnStart on the first pass and the previous event's name later, so the exact
        // comparison below proves that one list reaches one hook.
        listener.heard.clear();
        events[i]->Raise();
        // Relies on Names() and All() sharing the same index order.
        EXPECT_EQ(listener.heard, std::vector<std::string>{std::string(EventsRecord::Names()[i])});
        EXPECT_EQ(events[i]->size(), 1u);
    }
}

TEST_F(FootballBehaviourTest, HearsOnlyWhileItLives) {
    // Raised with nobody listening; the later check for OnStart alone shows that missed events are
    // not replayed.
    Events().PlayStart();
    Listener& early = AddListener("early");
    EXPECT_TRUE(Events().OnPlayStart.empty()) << "subscribed when it starts, not when created";
    Step();
    EXPECT_EQ(early.heard, std::vector<std::string>{"OnStart"});

    // The flag makes PlayStop raise OnTouchdown after OnPlayStop.
    Events().touchdown = true;
    Events().PlayStop();
    EXPECT_EQ(early.heard, (std::vector<std::string>{"OnStart", "OnPlayStop", "OnTouchdown"}));

    Listener& late = AddListener("late");
    Step();
    engine::Destroy(&early.gameObject());
    Step();
    // Two listeners were subscribed; the destroyed one must be gone from every list, leaving only
    // the late one.
    for (FootballEvent* list : Events().All()) EXPECT_EQ(list->size(), 1u);
    Events().GameOver();
    EXPECT_EQ(late.heard, (std::vector<std::string>{"OnStart", "OnLoss"}));
}

TEST_F(FootballBehaviourTest, AFailingReactionIsLoggedAndOthersStillHear) {
    Listener& broken = AddListener("broken");
    broken.throwOnTouchdown = true;
    Listener& fine = AddListener("fine");
    Step();
    Events().touchdown = true;
    Events().PlayStop();
    EXPECT_EQ(fine.heard.back(), "OnTouchdown");
    ASSERT_EQ(Errors().size(), 1u);
    EXPECT_NE(Errors()[0].find("crowd fell over"), std::string::npos) << Errors()[0];
    // The flag is cleared even though one subscriber threw.
    EXPECT_FALSE(Events().touchdown);
}

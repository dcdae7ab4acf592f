// The controllers as the hands read them: the trigger's thresholds, the wait for a tracked throw,
// thumbstick flicks that change the play, the catch-scheme button and the secondary-button toggle.
#include <gtest/gtest.h>

#include <vector>

#include "engine/core/time.h"
#include "game/core/game_manager.h"
#include "game/interaction/catch_scheme_change.h"
#include "game/interaction/toggle_with_button_input.h"
#include "game/plays/playbook.h"
#include "tests/game/hand_fixture.h"

using engine::Vector2;
using engine::Vector3;
using engine::xr::Side;

namespace {

// Checks both ends of the link, the hand's reference to the object and the prop's reference to its
// actor, so a grab or release that updates just one side shows up as a failure.
bool Holds(const Hand& hand, const Pickupable& prop) {
    return hand.heldObject.get() == &prop.gameObject() && prop.actor.get() == &hand.transform();
}

}  // namespace

class HandTriggerTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        // A fatal assertion inside a helper merely returns from that helper, so the wrapper is
        // needed to stop SetUp as well when the load fails.
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM, [this] { prop = &AddProp("Cone", {0, 1, 0.5f}); }));
        rightController().position = {0, 1, 0.5f};
        // The hand takes its pose from the controller while frames run, so the touch on the cone
        // can be expected only after stepping.
        Step(2);
        ASSERT_EQ(rightHand->closestTouched.get(), &prop->gameObject()) << "the hand rests on the cone";
    }
    Pickupable* prop = nullptr;
};

// Two thresholds keep a trigger hovering near one value from grabbing and dropping in turn.
// Between them the outcome depends on the past: 0.8 holds after 0.86 but takes nothing after 0.69.
TEST_F(HandTriggerTest, GrabsAbovePressThresholdAndLetsGoOnlyBelowReleaseThreshold) {
    struct Pull {
        float value;
        int frames;
        bool held;
    };
    // Long enough at each value that the throw has been tracked before the first release.
    const std::vector<Pull> pulls = {
        {0.84f, 3, false},                                      // not yet pressed
        {0.86f, 10, true},                                      // pressed
        {0.8f, 3, true},   {0.75f, 3, true},  {0.7f, 3, true},  // between the thresholds: still held
        {0.69f, 2, false},                                      // released
        {0.8f, 3, false},                                       // not pressed again until above 0.85
        {0.9f, 10, true},  {0.65f, 2, false},
    };
    // The order of the rows matters, because the grab state carries over from one pull to the next
    // and nothing is reset in between.
    for (const Pull& pull : pulls) {
        rightController().indexTrigger = pull.value;
        Step(pull.frames);
        EXPECT_EQ(Holds(*rightHand, *prop), pull.held) << "trigger at " << pull.value;
    }
}

TEST_F(HandTriggerTest, TheGripTriggerGrabsWhenTheSaveGameAsksForIt) {
    GameManager().saveGame.useGrip = true;
    PullTrigger(Side::Right, 1.0f);
    EXPECT_FALSE(Holds(*rightHand, *prop)) << "the index trigger does nothing with the grip setting";
    // The index trigger is still fully pulled here, so the grab that follows is down to the grip
    // alone.
    rightController().gripTrigger = 0.9f;
    Step();
    EXPECT_TRUE(Holds(*rightHand, *prop));
}

TEST_F(HandTriggerTest, LettingGoWaitsUntilTheThrowHasBeenTrackedLongEnough) {
    PullTrigger(Side::Right, 0.9f);
    ASSERT_TRUE(Holds(*rightHand, *prop));
    // The controller loses tracking: no sample counts, so the open trigger keeps the prop.
    rightController().tracked = false;
    rightController().indexTrigger = 0.65f;
    // Twenty frames are far more than the six samples a release waits for, so it is the lost
    // tracking, not a lack of time, that keeps the prop held.
    Step(20);
    EXPECT_TRUE(Holds(*rightHand, *prop));
    EXPECT_EQ(prop->GetTrackedPointCount(), 0);

    rightController().tracked = true;
    // The count stood at zero, so these frames bring it to five, one short of a release.
    Step(Pickupable::TrackedFrames() - 1);
    EXPECT_TRUE(Holds(*rightHand, *prop)) << "five counted samples are not enough";
    // The hand reads the trigger before the prop takes this frame's sample: the sixth sample lets
    // it go in the frame after.
    Step();
    EXPECT_EQ(prop->GetTrackedPointCount(), Pickupable::TrackedFrames());
    Step();
    EXPECT_FALSE(Holds(*rightHand, *prop));
}

class HandFlickTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(FIELD));
        // Notes the playbook's index at the moment of each change. A flick that changes nothing
        // leaves no entry, and one that changed the play twice would leave two.
        Playbook().playChanged.Add(this, "Record", [this] { changes.push_back(Playbook().index); });
        StepSeconds(0.6f);  // the first change may come only after the interval
    }

    // Centres both sticks, waits the interval out, flicks one and returns the plays selected.
    std::vector<int> Flick(Side side, Vector2 stick, float waitFirst = 0.6f) {
        // A `waitFirst` shorter than the interval is how a test sends a flick too early. The list
        // is cleared after the wait, so it holds just the changes of the flick frame and of the
        // frame in which the stick returns to the centre.
        controller(Side::Left).thumbstick = controller(Side::Right).thumbstick = {0, 0};
        StepSeconds(waitFirst);
        changes.clear();
        controller(side).thumbstick = stick;
        Step();
        controller(side).thumbstick = {0, 0};
        Step();
        return changes;
    }
    std::vector<int> changes;
};

TEST_F(HandFlickTest, EachDirectionOfEachStickPicksItsPlay) {
    struct Case {
        Side side;
        Vector2 stick;
        std::vector<int> plays;
    };
    // The larger part of the push decides the direction, in the order left, up, right, down: plays
    // 0 to 3 on the right stick and 4 to 7 on the left. For {0.6, -0.3} the sideways part wins,
    // giving play 2. A larger part of 0.45 is too small, while 0.6 is enough.
    const std::vector<Case> cases = {
        {Side::Right, {-0.9f, 0.2f}, {0}},
        {Side::Right, {0.1f, 0.8f}, {1}},
        {Side::Right, {0.6f, -0.3f}, {2}},
        {Side::Right, {0.2f, -0.7f}, {3}},
        {Side::Left, {-0.6f, -0.5f}, {4}},
        {Side::Left, {0.3f, 0.9f}, {5}},
        {Side::Left, {1.0f, 0.0f}, {6}},
        {Side::Left, {0.0f, -1.0f}, {7}},
        // Exact diagonals and small pushes pick nothing.
        {Side::Right, {0.7f, 0.7f}, {}},
        {Side::Left, {-0.7f, -0.7f}, {}},
        {Side::Right, {0.45f, 0.4f}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Flick(c.side, c.stick), c.plays)
            << (c.side == Side::Right ? "right" : "left") << " stick at (" << c.stick.x << ", " << c.stick.y << ")";
    }
}

TEST_F(HandFlickTest, ASecondFlickWithinHalfASecondIsIgnored) {
    EXPECT_EQ(Flick(Side::Left, {0, 1}), std::vector<int>{5});
    EXPECT_EQ(Flick(Side::Right, {1, 0}, 0.3f), std::vector<int>{}) << "0.3 s after the last change";
    // An ignored flick must not restart the interval. This wait of 0.25 s is too short by itself
    // and counts only together with the 0.3 s before it.
    EXPECT_EQ(Flick(Side::Right, {1, 0}, 0.25f), std::vector<int>{2}) << "0.55 s after the last change";
    // Flick runs one more frame after the one with the push, so the recorded time lies one frame
    // behind the present.
    EXPECT_FLOAT_EQ(HandStatics().lastPlayChange, engine::Time::time - engine::Time::deltaTime);
}

TEST_F(HandFlickTest, NoFlickChangesThePlayDuringAFieldGoalTry) {
    GameManager().fieldGoalTry = true;
    EXPECT_EQ(Flick(Side::Left, {0, 1}), std::vector<int>{});
    // The refused flick leaves the recorded time untouched, so it uses up no interval and the next
    // flick is judged as if it had not happened.
    EXPECT_EQ(HandStatics().lastPlayChange, 0);
    GameManager().fieldGoalTry = false;
    EXPECT_EQ(Flick(Side::Left, {0, 1}), std::vector<int>{5});
}

TEST_F(HandFlickTest, SticksAndButtonsReachTheSharedState) {
    leftController().thumbstick = {0.3f, 0.4f};
    rightController().thumbstick = {0.3f, 0.4f};
    rightController().buttonOne = true;
    Step();
    // A reference, not a copy: the checks after later steps read the updated state through it.
    const HandGlobals& hands = HandStatics();
    EXPECT_EQ(hands.inputDirectionLeft, (Vector3{0.3f, 0, 0.4f}));
    // The sticks add up to {0.6, 0, 0.8}, which already has length 1, so this value is the same
    // whether or not the sum is normalized.
    EXPECT_NEAR(glm::length(hands.InputDirection() - Vector3{0.6f, 0, 0.8f}), 0, 1e-6f);
    EXPECT_TRUE(hands.rightButtonOnePressed);
    EXPECT_TRUE(hands.rightButtonOneDown);
    Step();
    EXPECT_FALSE(hands.rightButtonOnePressed) << "pressed only in the frame it went down";
    EXPECT_TRUE(hands.rightButtonOneDown);
    EXPECT_FALSE(hands.leftButtonOneDown);

    leftController().thumbstick = rightController().thumbstick = {0, 0};
    Step();
    // Centred sticks must give an exact zero vector; dividing by the length would fail here, as
    // the length is zero.
    EXPECT_EQ(hands.InputDirection(), (Vector3{0, 0, 0}));
}

class CatchSchemeButtonTest : public HandSceneTest {
protected:
    void SetUp() override {
        HandSceneTest::SetUp();
        GameManager().saveGame.playCatch = true;
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(FIELD, [this] {
            auto* object = engine::GameObject::Create("SchemeSign");
            sign = &object->AddComponent<OnCatchSchemeChange>();
            sign->onCatchZone.push_back([this] { shown.push_back("zone"); });
            sign->onLeading.push_back([this] { shown.push_back("leading"); });
            sign->onFacing.push_back([this] { shown.push_back("facing"); });
        }));
    }
    // The second step lets the hand see the button up. Without it two calls in a row would look
    // like one long press.
    void PressLeftButtonOne(int framesHeld = 1) {
        leftController().buttonOne = true;
        Step(framesHeld);
        leftController().buttonOne = false;
        Step();
    }
    OnCatchSchemeChange* sign = nullptr;
    std::vector<std::string> shown;
};

TEST_F(CatchSchemeButtonTest, TheLeftButtonCyclesTheSchemeOncePerPress) {
    // Held for five frames, this press must still move the scheme by one step, so "facing" appears
    // once in the list below.
    PressLeftButtonOne(5);
    EXPECT_EQ(GameManager().saveGame.catchScheme, CatchScheme::Facing);
    PressLeftButtonOne();
    EXPECT_EQ(GameManager().saveGame.catchScheme, CatchScheme::Leading);
    PressLeftButtonOne();
    EXPECT_EQ(GameManager().saveGame.catchScheme, CatchScheme::CatchZone);
    EXPECT_EQ(shown, (std::vector<std::string>{"facing", "leading", "zone"}));
}

TEST_F(CatchSchemeButtonTest, TheSchemeStaysWithoutCatchingOrAfterTheSnap) {
    GameManager().saveGame.playCatch = false;
    PressLeftButtonOne();
    GameManager().saveGame.playCatch = true;
    GameManager().state = PlayState::Snapped;
    PressLeftButtonOne();
    rightController().buttonOne = true;  // the right hand's button is not the scheme button
    GameManager().state = PlayState::Start;
    Step(2);
    // The cycle has three schemes, so three unwanted steps would end on CatchZone again. The empty
    // list below rules that out.
    EXPECT_EQ(GameManager().saveGame.catchScheme, CatchScheme::CatchZone);
    EXPECT_TRUE(shown.empty());
}

TEST_F(CatchSchemeButtonTest, ADisabledSignHearsNoChange) {
    sign->SetEnabled(false);
    PressLeftButtonOne();
    EXPECT_TRUE(shown.empty());
    sign->SetEnabled(true);
    PressLeftButtonOne();
    // The press made while the sign was disabled still moved the scheme to Facing, unheard. The
    // next press therefore goes on to Leading, and the missed "facing" is not delivered later.
    EXPECT_EQ(shown, std::vector<std::string>{"leading"});
}

TEST_F(HandSceneTest, TheSecondaryButtonStepsThroughTheContainersChildrenAndRoundAgain) {
    ToggleWithButtonInput* toggle = nullptr;
    std::vector<engine::GameObject*> pages;
    ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM, [&] {
        auto* container = engine::GameObject::Create("Pages");
        for (const char* name : {"one", "two", "three"}) {
            pages.push_back(engine::GameObject::Create(name, &container->transform()));
            // The pages start hidden, so the first one being visible after the load is the
            // toggle's own doing.
            pages.back()->SetActive(false);
        }
        toggle = &container->AddComponent<ToggleWithButtonInput>();
        toggle->Container = engine::Ref<engine::Transform>(container->transform());
    }));
    auto shownPages = [&] {
        std::vector<bool> shown;
        for (auto* page : pages) shown.push_back(page->activeSelf());
        return shown;
    };
    EXPECT_EQ(shownPages(), (std::vector<bool>{true, false, false}));
    // Each row is the full visibility after one more press, so it also proves that the previous
    // page was hidden. The shown index runs 1, 2, then wraps to 0.
    const std::vector<std::vector<bool>> afterPress = {
        {false, true, false}, {false, false, true}, {true, false, false}};
    for (const auto& expected : afterPress) {
        rightController().buttonTwo = true;
        Step(3);  // held: one step only
        rightController().buttonTwo = false;
        Step();
        EXPECT_EQ(shownPages(), expected);
    }
    EXPECT_EQ(toggle->currentState, 0);
}

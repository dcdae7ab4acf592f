// Special teams and the exhibition referee: punts, the goal-post trigger, the kick banner, the
// long-kick trigger, the field-goal toggle, the delay of game and the switch between a single game
// and the series.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/lockerroom/exhibition_mode.h"
#include "game/modes/exhibition_object_toggle.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "game/specialteams/special_teams.h"
#include "tests/game/game_fixture.h"

namespace {

// Exercises the kicking rules by setting the global game records by hand, calling one entry point
// and reading back what it left there. The fixture puts a recorder in the hook for an opponent
// drive, so a test learns from `starts` whether a drive began and at which yard line. Because the
// records keep their values between calls, the looping tests set them again before each kick or
// press. Timed behaviour advances through Step, with seconds turned into frames at 72 a second.
// The recorder lambda captures nothing, so it reaches the running test's vector through this
// pointer.
std::vector<float>* opponentStarts = nullptr;

class SpecialTeamsTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        opponentStarts = &starts;
        FootballLinkage().opponentOffenseStarts = [](float s) { opponentStarts->push_back(s); };
    }
    void TearDown() override {
        // Cleared while the fixture still exists, so the pointer never outlives the vector it
        // refers to.
        opponentStarts = nullptr;
        GameTest::TearDown();
    }
    // A ball (or another object) with a collider, to pass through the posts.
    engine::Collider& Body(const std::string& tag) {
        engine::GameObject& object = *engine::GameObject::Create(tag);
        object.tag = tag;
        return object.AddComponent<engine::SphereCollider>();
    }
    // Sets values that a good kick must visibly change: the score goes from 10 to 13, the streak
    // of 2 falls to 0 and, outside the bonus drill, the running clock stops.
    static void Kick(float timeLeft, PlayState state = PlayState::Thrown) {
        GameManagerRecord& gm = GameManager();
        gm.exhibitionMode = true;
        gm.fieldGoalTry = true;
        gm.state = state;
        gm.timeLeft = timeLeft;
        gm.SetScore(10);
        gm.CompletionStreak = 2;
        gm.clockStopped = false;
    }
    std::vector<float> starts;
};

TEST_F(SpecialTeamsTest, APuntLandsWhereItIsDrawnWithTouchbacksAndTheFieldsEnd) {
    struct Case {
        float z, distance, s;
    };
    // The landing spot is measured from the receiving side: a punt of 45 from the 20 reaches 65,
    // which is 100 - 65 = 35. Reaching 100 exactly already counts as a touchback, so 70 + 30 gives
    // 20 just as 95 + 10 does. A negative draw that would land behind the kicker's goal line, 5 -
    // 10 = -5, is held at 99.
    const Case cases[] = {
        {20, 45, 35}, {70, 25, 5}, {70, 30, 20}, {70, 45, 20}, {95, 10, 20}, {5, -10, 99}, {40, 60, 0.0f + 20},
    };
    for (const Case& c : cases) EXPECT_FLOAT_EQ(SpecialTeams::PuntLanding(c.z, c.distance), c.s) << c.z << " " << c.distance;

    // The player's punt from the 70 aims at the opponent's 5: 25 yards on average.
    engine::GameObject::Create("Special Teams")->AddComponent<SpecialTeams>();
    Step();
    auto* teams = engine::Find("Special Teams")->GetComponent<SpecialTeams>();
    double sum = 0;
    int touchbacks = 0;
    // With 2000 punts the standard error of a share near 0.31 is about 0.01, so the tolerance of
    // 0.04 leaves roughly four of them for chance.
    constexpr int punts = 2000;
    for (int i = 0; i < punts; ++i) {
        // Each punt leaves the state at OpponentDrive, the clock stopped and the down at 1, so the
        // fourth-down situation is rebuilt every time.
        FieldPosition().z = 70;
        GameManager().state = PlayState::Start;
        GameManager().clockStopped = false;
        YardSticks().down = 4;
        teams->PerformPunt();
        EXPECT_EQ(GameManager().state, PlayState::OpponentDrive);
        EXPECT_TRUE(GameManager().clockStopped);
        EXPECT_EQ(YardSticks().down, 1);
        sum += 30 - starts.back();
        if (starts.back() == 20) ++touchbacks;
    }
    ASSERT_EQ(starts.size(), static_cast<std::size_t>(punts));
    // Every draw of 30 yards or more is a touchback: about 31 % of N(25, 10).
    EXPECT_NEAR(static_cast<double>(touchbacks) / punts, 0.31, 0.04);
}

TEST_F(SpecialTeamsTest, AKickThroughThePostsScoresOnlyDuringATry) {
    engine::GameObject& posts = *engine::GameObject::Create("Posts");
    auto& zone = posts.AddComponent<FieldGoalZone>();
    int fieldGoals = 0, catches = 0;
    // Both handlers capture locals by reference, so they have to be removed before the test
    // returns.
    Events().OnFieldGoal.Add(this, "FG", [&] { ++fieldGoals; });
    Events().OnCatch.Add(this, "Catch", [&] { ++catches; });
    engine::Collider& ball = Body("Football");
    struct Case {
        const char* what;
        bool tryOn;
        const char* tag;
        float timeLeft;
        PlayState state;
        int score;
        PlayState after;
        bool opponentStarts, tryAfter;
    };
    // A counted kick clears the try except in BonusTime, where the next kick needs it still set. A
    // kick that doesn't count leaves the try as it was.
    const Case cases[] = {
        {"good with time left", true, "Football", 30, PlayState::Thrown, 13, PlayState::OpponentDrive, true, false},
        {"good with 0.5 s left ends the game", true, "Football", 0.5f, PlayState::Thrown, 13, PlayState::End, false,
         false},
        {"no try set", false, "Football", 30, PlayState::Thrown, 10, PlayState::Thrown, false, false},
        {"not the ball", true, "Projectile", 30, PlayState::Thrown, 10, PlayState::Thrown, false, true},
        // Blocked and spotted already: still flying through counts for nothing.
        {"after the spot", true, "Football", 30, PlayState::End, 10, PlayState::End, false, true},
        // The challenge drill goes on kicking until its bonus clock runs out.
        {"the field-goal challenge", true, "Football", 20, PlayState::BonusTime, 13, PlayState::BonusTime, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Emptied for each case, so a recorded start can only come from this kick.
        starts.clear();
        fieldGoals = catches = 0;
        Kick(c.timeLeft, c.state);
        GameManager().fieldGoalTry = c.tryOn;
        // The same collider serves every case, so the tag alone separates the football from the
        // projectile.
        ball.gameObject().tag = c.tag;
        zone.OnTriggerEnter(ball);
        const bool scored = c.score > 10;
        EXPECT_EQ(GameManager().score(), c.score);
        EXPECT_EQ(GameManager().state, c.after);
        EXPECT_EQ(!starts.empty(), c.opponentStarts);
        if (c.opponentStarts) {
            EXPECT_FLOAT_EQ(starts.front(), 20);
        }
        EXPECT_EQ(GameManager().fieldGoalTry, c.tryAfter);
        EXPECT_EQ(fieldGoals, scored ? 1 : 0);
        EXPECT_EQ(catches, scored ? 1 : 0);
        if (scored) {
            EXPECT_EQ(GameManager().CompletionStreak, 0);
            // The drill's clock runs on: it makes the balls and ends the drill.
            EXPECT_EQ(GameManager().clockStopped, c.after != PlayState::BonusTime);
        }
        // Two cases finish in End: the good kick with 0.5 s left runs the clock down to 0, while
        // the kick after the spot leaves its 30 s untouched.
        if (c.after == PlayState::End) {
            EXPECT_FLOAT_EQ(GameManager().timeLeft, c.score > 10 ? 0 : c.timeLeft);
        }
    }
    Events().OnFieldGoal.Remove(this, "FG");
    Events().OnCatch.Remove(this, "Catch");
}

TEST_F(SpecialTeamsTest, TheBannerShowsForTwoSecondsAfterAFieldGoal) {
    engine::GameObject& banner = *engine::GameObject::Create("Banner");
    // Hidden first, so that finding it active later proves the event showed it.
    banner.SetActive(false);
    auto& display = engine::GameObject::Create("Display")->AddComponent<KickGoodDisplay>();
    display.displayObject = &banner;
    Step();
    Events().FieldGoal();
    EXPECT_TRUE(banner.activeSelf());
    // Truncation makes this 136 frames, about 1.89 s. The 14 frames that follow bring the total to
    // 150, about 2.08 s, so the two checks sit on either side of the two-second mark.
    Step(static_cast<int>(1.9f * 72));
    EXPECT_TRUE(banner.activeSelf());
    Step(static_cast<int>(0.2f * 72));
    EXPECT_FALSE(banner.activeSelf());
    // Switched off, it no longer listens.
    display.SetEnabled(false);
    Events().FieldGoal();
    EXPECT_FALSE(banner.activeSelf());
}

TEST_F(SpecialTeamsTest, TheFieldGoalControlSetsUpAndCallsOffTheTry) {
    engine::GameObject::Create("Special Teams")->AddComponent<SpecialTeams>();
    Step();
    auto* teams = engine::Find("Special Teams")->GetComponent<SpecialTeams>();
    GameManagerRecord& gm = GameManager();
    gm.exhibitionMode = true;
    gm.state = PlayState::Start;
    // The second round shows that the control works again after a try has been called off.
    for (int press = 0; press < 2; ++press) {
        gm.fieldGoalTry = false;
        teams->FieldGoalSetup();
        Step();
        EXPECT_TRUE(gm.fieldGoalTry);
        // A second press while the first runs is not a second toggle.
        teams->FieldGoalSetup();
        Step(static_cast<int>(1.4f * 72));
        // By now 101 frames, about 1.4 s, have passed since the first press, so this one counts
        // and calls the try off. If the middle press had counted as well, three toggles would
        // leave the try on and the last check would fail.
        teams->FieldGoalSetup();
        // Lets this toggle run out too, or the next round's first press would be ignored.
        Step(static_cast<int>(1.4f * 72));
        EXPECT_FALSE(gm.fieldGoalTry);
    }
}

TEST_F(SpecialTeamsTest, DelayOfGameCostsFiveYardsOrHalfTheDistance) {
    struct Case {
        float z, after;
    };
    // The yards come back negative, to be added to the position. At 10 both rules agree on 5; at
    // 10.5 the full five apply, giving 5.5 where half the distance would give 5.25.
    for (const Case c : {Case{30, 25}, Case{8, 4}, Case{10, 5}, Case{10.5f, 5.5f}, Case{2, 1}}) {
        SCOPED_TRACE(c.z);
        EXPECT_FLOAT_EQ(c.z + ExhibitionMode::DelayOfGameYards(c.z), c.after);
    }
}

TEST_F(SpecialTeamsTest, TheToggleShowsObjectsForOneKindOfGame) {
    for (const bool exhibition : {false, true}) {
        GameManager().exhibitionMode = exhibition;
        for (const VisibleMode mode : {VisibleMode::Standard, VisibleMode::Exhibition}) {
            engine::GameObject& object = *engine::GameObject::Create("Shown");
            // No Step follows, so the object must already be shown or hidden when AddComponent
            // returns. The game mode is therefore set before the object is made.
            object.AddComponent<ExhibitionObjectToggle>(mode);
            EXPECT_EQ(object.activeSelf(), exhibition == (mode == VisibleMode::Exhibition));
        }
    }
}

}  // namespace

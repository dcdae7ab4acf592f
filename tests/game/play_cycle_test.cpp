// The ball's play cycle through the real frame loop: flight, landing, carriers in the end zone,
// the delayed spot, the restart, the end of a match and the bonus balls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/xr/scripted_xr.h"
#include "game/core/field_position.h"
#include "game/core/player_stats.h"
#include "game/modes/conference.h"
#include "game/platform/achievement_manager.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"
#include "game/scenes/scene_loader.h"
#include "tests/game/football_fixture.h"

namespace football_test {
namespace {

using engine::store::Operation;

// Frames of the headless clock in `seconds` of game time, rounded down.
int Frames(float seconds) { return static_cast<int>(seconds * 72); }

// Written by the football callbacks that the fixture's SetUp installs. It keeps every bonus amount
// in call order, so a test can tell one payment from two.
struct LinkLog {
    int exhibitionEnds = 0;
    std::vector<int> bonusShown;
};
// Points at the running fixture's log between SetUp and TearDown and is null outside them. The
// callbacks capture nothing and write through it, so a callback fired after TearDown would
// dereference null.
LinkLog* linkLog = nullptr;

// Adds counters for callbacks and field resets to the football fixture, plus a way to rebuild the
// whole world between the rows of a table, so that one row's score, streak or unlocks can't leak
// into the next.
class PlayCycleTest : public FootballTest {
protected:
    // Also runs in the middle of a test, through Restart, on the same fixture object. The counters
    // must therefore be cleared here, as their member initialisers run only once per test.
    void SetUp() override {
        FootballTest::SetUp();
        links = {};
        fieldResets = 0;
        linkLog = &links;
        FootballLinks& football = FootballLinkage();
        football.exhibitionGameOver = [] { ++linkLog->exhibitionEnds; };
        football.showBonusPoints = [](int points) { linkLog->bonusShown.push_back(points); };
        // The owner and the name form the key under which the loss test later looks this entry up,
        // so the name has to stay the same in both places.
        FieldPosition().OnReset.Add(this, "Count", [this] { ++fieldResets; });
    }
    // The scenes a match leads on to.
    void RegisterScenes() {
        // The lambda copies the pointer to a string literal, which stays valid after the loop.
        // Each scene is just one named object, enough for a load to succeed.
        for (const char* scene : {"LockerRoom", "Field"}) {
            engine().scenes().Register(scene, [scene] { engine::GameObject::Create(std::string(scene) + " set"); });
        }
    }
    void TearDown() override {
        linkLog = nullptr;
        FootballTest::TearDown();
    }
    // Keeps SetUp and TearDown in pairs: it closes the set-up that gtest or the previous row made,
    // and leaves an open one for the next row or for gtest's own TearDown. Take references to the
    // ball and the records after this call, not before.
    void Restart() {
        TearDown();
        SetUp();
    }

    // Looks for an exact name among all operations of that kind sent so far, so a true result
    // doesn't say when or how often it was sent.
    bool Sent(Operation operation, const std::string& name) const {
        for (const std::string& sent : SentNames(operation)) {
            if (sent == name) return true;
        }
        return false;
    }

    // A carrier (a plain object the ball rides on) who goes down at `from` and ends at `to`
    // 0.3 s later.
    void TackleCarrier(Football& ball, const Vector3& from, const Vector3& to) {
        // The tag makes him count as a receiver; the goal-line test uses "QB" for a ball the
        // player carries himself.
        GameObject* carrier = GameObject::Create("carrier");
        carrier->tag = "Player";
        carrier->transform().SetPosition(from);
        // Physics has to let go of the ball before it is parented, or gravity and contacts would
        // pull it away from the carrier. With a zero local position the ball is exactly where he
        // is, so the positions in the tables are ball positions too.
        ball.rb->SetIsKinematic(true);
        ball.rb->SetDetectCollisions(false);
        ball.transform().SetParent(&carrier->transform(), false);
        ball.transform().SetLocalPosition({0, 0, 0});
        // The slide takes 0.3 s and the spot comes after 0.35 s, so the carrier is already lying
        // at `to` when the ball is spotted.
        carrier->AddComponent<Slide>(from, to, 0.3f);
        GameManager().state = PlayState::Tackled;
    }

    LinkLog links;
    int fieldResets = 0;
};

TEST_F(PlayCycleTest, APassThatLandsEndsThePlay) {
    struct Landing {
        const char* what;
        bool fieldGoalTry;
        bool exhibition;
        int passAttempts;
        PlayState after;
        std::vector<std::string> outcomes;
        // The down after the play. An incompletion moves it from 1 to 2, while a turnover leaves
        // it at 1 for a new series.
        int down;
    };
    const Landing cases[] = {
        {"an incomplete pass uses one down", false, false, 1, PlayState::End, {"OnIncomplete"}, 2},
        // A spotted try always gives up the ball.
        {"a field-goal try outside exhibition is recorded as a pass",
         true,
         false,
         1,
         PlayState::End,
         {"OnTurnover"},
         1},
        {"a missed exhibition field goal goes to the opponent",
         true,
         true,
         0,
         PlayState::OpponentDrive,
         {"OnTurnover"},
         1},
    };
    for (const Landing& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        GameManagerRecord& gm = GameManager();
        gm.fieldGoalTry = c.fieldGoalTry;
        gm.exhibitionMode = c.exhibition;
        gm.timeLeft = 300;
        FieldPosition().z = 30;
        YardSticks().lineToGain = 40;
        Football& ball = Ball({0, 1.5f, 30});
        Step();
        Throw(ball, {0, 3, 10});
        // From 1.5 up at 3 a second the ball comes down in about 0.94 s, some 68 frames, so 144
        // frames leave ample room. The loop stops on the first frame that ends the play, which is
        // what lets the height checks below show that it ended promptly.
        ASSERT_TRUE(StepUntil([&] { return gm.state != PlayState::Thrown; }, 144));
        EXPECT_LT(ball.transform().position().y, 0.0f) << "the play ends when the ball is below the ground";
        // The ball falls at about 6.2 a second when it lands, or 0.09 a frame, so this bound
        // allows roughly five frames of delay.
        EXPECT_GT(ball.transform().position().y, -0.5f) << "and not later";
        EXPECT_EQ(gm.state, c.after);
        EXPECT_EQ(Outcomes(), c.outcomes);
        EXPECT_EQ(gm.seriesStats.passAttempts, c.passAttempts);
        EXPECT_EQ(YardSticks().down, c.down);
        EXPECT_TRUE(gm.clockStopped);
        EXPECT_TRUE(ball.firstImpactAudioSource->isPlaying());
    }
}

TEST_F(PlayCycleTest, TheBallSpinsAlongItsPath) {
    struct Flight {
        const char* what;
        Vector3 velocity;
        int handSide;  // the hand that held it last: -1 right, 1 left
        bool onFire;
        float spinSpeed;
    };
    // Spin is the launch speed less 10 plus 2, held between 2 and 22. {0, 9, 12} has speed 15 and
    // gives 7; {0, 3, 4} has speed 5, giving -3, raised to 2; speed 40 gives 32, cut to 22.
    const Flight cases[] = {
        {"a firm pass from the right hand", {0, 9, 12}, -1, false, 15 - 10 + 2},
        {"a soft one spins at least 2 turns a second", {0, 3, 4}, 1, false, 2},
        {"a rocket spins at most 22", {0, 0, 40}, -1, true, 22},
    };
    for (const Flight& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        const int side = c.handSide;
        // A static needs no capture, so the callback holds no reference to a row's locals, which
        // are gone once the row ends.
        static int heldSide;
        heldSide = side;
        FootballLinkage().holdingHandSide = [](engine::Transform& parent) {
            return parent.gameObject().name == "hand" ? heldSide : 0;
        };
        Football& ball = Ball({0, 40, 30});
        GameObject* hand = GameObject::Create("hand");
        // The ball has to spend a frame in the hand to learn its side, and it must be released
        // before the throw. The side outlives the release, as the turn measured at the end of the
        // row depends on it.
        ball.transform().SetParent(&hand->transform());
        Step();
        EXPECT_EQ(ball.spinDir, side);
        ball.transform().SetParent(nullptr);
        // The streak and the flag are set to agree, because the ball works the flag out again from
        // the streak on its own frame.
        GameManager().CompletionStreak = c.onFire ? 3 : 0;
        FootballStatics().onFire = c.onFire;
        Throw(ball, c.velocity);
        Step();
        // Read from the velocity of the first frame in the air.
        EXPECT_NEAR(ball.spinSpeed, c.spinSpeed, 0.2f);
        auto* throwSource = ball.GetComponent<engine::AudioSource>();
        ASSERT_TRUE(throwSource->isPlaying());
        EXPECT_EQ(throwSource->clip->name(), c.onFire ? "fireThrow" : "throw");
        EXPECT_FLOAT_EQ(throwSource->volume, c.onFire ? 1.0f : 0.1f);

        Step(9);
        const Vector3 velocity = ball.rb->velocity();
        EXPECT_GT(glm::dot(ball.transform().forward(), engine::math::Normalized(velocity)), 0.999f)
            << "the nose follows the flight";
        // Ten frames of spin about the model's own z axis, in the hand's direction.
        const float turned = engine::math::SignedAngle(
            engine::math::kUp, ball.model->transform().localRotation() * engine::math::kUp, engine::math::kForward);
        // Ten frames at one turn a second make 50 degrees, so a spin of 7 makes 350, which
        // DeltaAngle wraps to 10 degrees the other way, as SignedAngle reports it. The measured
        // spin is used instead of the table's value: the 0.2 allowed above would already amount to
        // 10 degrees here.
        const float expected = engine::math::DeltaAngle(0, 10.0f / 72 * ball.spinSpeed * 360 * side);
        EXPECT_NEAR(turned, expected, 0.5f);
    }
}

TEST_F(PlayCycleTest, AFieldGoalTryFliesWithoutTurningTheBall) {
    GameManager().fieldGoalTry = true;
    Football& ball = Ball({0, 40, 30});
    Step();
    const engine::Quaternion before = ball.model->transform().localRotation();
    Throw(ball, {0, 10, 10});
    Step(10);
    // The dot product of two unit quaternions is 1 when they are the same rotation, so this shows
    // that the model kept its local rotation through ten frames of flight.
    EXPECT_GT(glm::dot(before, ball.model->transform().localRotation()), 0.9999f);
}

TEST_F(PlayCycleTest, TheBallBurnsWhileTheStreakLasts) {
    Football& ball = Ball();
    GameManagerRecord& gm = GameManager();
    gm.CompletionStreak = 3;
    Step();
    EXPECT_TRUE(FootballStatics().onFire);
    EXPECT_TRUE(ball.isBurning);
    EXPECT_TRUE(ball.fireModel->activeSelf());
    EXPECT_FALSE(ball.model->activeSelf());
    EXPECT_TRUE(ball.fire->isPlaying());
    EXPECT_TRUE(ball.igniteAugioSource->isPlaying());
    EXPECT_EQ(ball.fireAudioSource->clip->name(), "fireLoop");
    EXPECT_TRUE(ball.fireAudioSource->isPlaying());

    // The fire follows the streak in both directions within one frame. Exactly one of the two
    // models is active before and after the change.
    gm.CompletionStreak = 0;
    Step();
    EXPECT_FALSE(FootballStatics().onFire);
    EXPECT_FALSE(ball.isBurning);
    EXPECT_FALSE(ball.fireModel->activeSelf());
    EXPECT_TRUE(ball.model->activeSelf());
    EXPECT_FALSE(ball.fire->isPlaying());
    EXPECT_FALSE(ball.fireAudioSource->isPlaying());
}

TEST_F(PlayCycleTest, TheOffenseIsStrongerWhileTheBallBurns) {
    GameObject* body = GameObject::Create("receiver");
    PlayerStats& stats = body->AddComponent<PlayerStats>();
    stats.offense = true;
    Ball();
    GameManager().CompletionStreak = 3;
    Step();
    EXPECT_EQ(stats.scale(), 2);
    // Streaks of 3 and 2 lie on either side of the limit for burning, so losing a single
    // completion takes the strength away on the next frame.
    GameManager().CompletionStreak = 2;
    Step();
    EXPECT_EQ(stats.scale(), 0);
}

TEST_F(PlayCycleTest, HiddenModelsComeBackBeforeTheNextSnap) {
    Football& ball = Ball();
    ball.HideModels();
    EXPECT_FALSE(ball.model->activeSelf());
    Step();
    // One frame is enough to clear the flag, and only the plain model comes back, so the two
    // models aren't drawn on top of each other.
    EXPECT_FALSE(ball.modelsHidden);
    EXPECT_TRUE(ball.model->activeSelf());
    EXPECT_FALSE(ball.fireModel->activeSelf());
}

TEST_F(PlayCycleTest, ATackledCarrierIsSpottedWhereHeEndsUp) {
    struct Tackle {
        const char* what;
        Vector3 down;  // where he went down
        Vector3 end;   // where he lies 0.35 s later
        // Passing yards are counted from here to the spot: a line at 35 and a spot at 41.5 give
        // 6.5.
        float lineOfScrimmage;
        float spotZ;  // before any reset to the 20
        float spotX;
        float passingYards;
        int passTds;
        bool clockStops;
        bool ruledOut = false;  // his run ended at the sideline, which stopped the clock
    };
    // The spot is the further forward of where he went down and where he ends, so falling back
    // from 40 to 39 keeps 40. The touchdown row counts yards to where he ends, 100.2 - 90 = 10.2,
    // and finds the ball at 20 because the score has already moved it. Once he or the ball is out,
    // x is put on the sideline, and z stays where he crossed it or went down.
    const Tackle cases[] = {
        {"he falls forward", {0, 0, 40}, {1, 0, 41.5f}, 35, 41.5f, 1, 6.5f, 0, false},
        {"he falls back", {0, 0, 40}, {0, 0, 39}, 35, 40, 0, 5, 0, false},
        {"he falls from the 99.5 into the end zone", {0, 0, 99.5f}, {0, 0, 100.2f}, 90, 20, 0, 10.2f, 1, true},
        // His path crosses the sideline a third of the way from 28 back to 25, at z 41.663.
        {"he slides out of bounds", {25, 0, 40}, {28, 0, 43}, 35, 41.663f, FieldPositionRecord::MAX_X, 6.663f, 0, true},
        {"he slides out over the left sideline", {-26, 0, 50}, {-27, 0, 52}, 45, 51.326f, -FieldPositionRecord::MAX_X,
         6.326f, 0, true},
        // Stopped as his body reaches the sideline, the ball he holds already beyond it: he left
        // the field where he went down, however little further out he ends.
        {"his ball is out when he is stopped", {26.7f, 1, 55.9f}, {26.701f, 0, 56.5f}, 35, 55.9f,
         FieldPositionRecord::MAX_X, 20.9f, 0, true},
        {"his ball is out and he slides on", {27.2f, 1, 60}, {28.5f, 0, 63}, 50, 60, FieldPositionRecord::MAX_X, 10, 0,
         true},
        {"his ball is out on the left", {-26.8f, 1, 30}, {-26.9f, 0, 36}, 25, 30, -FieldPositionRecord::MAX_X, 5, 0,
         true},
        // Out is out: sliding back inside and on down the field afterwards gains nothing.
        {"his ball is out and he slides back in", {-26.78f, 1, 62.3f}, {-26.54f, 0, 64.5f}, 50, 62.3f,
         -FieldPositionRecord::MAX_X, 12.3f, 0, true},
        {"his body reaches the sideline, the ball held inside", {-26.2f, 1, 40}, {-25.9f, 0, 42.5f}, 35, 40,
         -FieldPositionRecord::MAX_X, 5, 0, true, true},
        {"his body reaches the sideline and he slides out", {26.2f, 1, 70}, {27.5f, 0, 73}, 60, 70,
         FieldPositionRecord::MAX_X, 10, 0, true, true},
    };
    for (const Tackle& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        GameManagerRecord& gm = GameManager();
        // A clock that is already stopped is how the spot knows that the run ended at the
        // sideline. It must be set before the tackle, since it makes the slide afterwards count
        // for nothing.
        gm.clockStopped = c.ruledOut;
        FieldPosition().z = c.lineOfScrimmage;
        YardSticks().lineToGain = c.lineOfScrimmage + 10;
        Football& ball = Ball();
        Step();
        TackleCarrier(ball, c.down, c.end);
        Step();
        EXPECT_TRUE(ball.spotting);
        // The spot waits 0.35 s of game time.
        Step(Frames(0.35f) - 2);
        // Frames(0.35) is 25, so 24 frames have passed since the tackle and the spot is still
        // pending. The three that follow bring it to 27, past the 25.2 frames that 0.35 s takes.
        EXPECT_EQ(gm.state, PlayState::Tackled);
        EXPECT_TRUE(heard.empty());
        Step(3);
        ASSERT_EQ(gm.state, PlayState::End);
        EXPECT_NEAR(FieldPosition().z, c.spotZ, 1e-3f);
        EXPECT_NEAR(FieldPosition().x(), c.spotX, 1e-3f);
        // The tackle itself books both the attempt and the completion. No pass is thrown in this
        // test, so neither number can come from a throw.
        EXPECT_EQ(gm.seriesStats.passAttempts, 1);
        EXPECT_EQ(gm.seriesStats.passesCompleted, 1);
        EXPECT_NEAR(gm.seriesStats.passingYards, c.passingYards, 1e-3f);
        EXPECT_EQ(gm.seriesStats.passTds, c.passTds);
        EXPECT_EQ(gm.score(), c.passTds * 7);
        EXPECT_EQ(gm.clockStopped, c.clockStops);
        // What the match record reads as out of bounds: the clock stopped before the spot itself.
        EXPECT_EQ(FootballStatics().lastSpot.clockStopped, c.clockStops && c.passTds == 0);
    }
}

TEST_F(PlayCycleTest, TheSpotWaitsOnGameTime) {
    Football& ball = Ball();
    Step();
    // At half speed 0.35 s of game time takes 50.4 frames instead of 25.2: the play is still
    // Tackled after 48 and over by 52. A wait on real time would have finished long before the
    // first check.
    engine::Time::timeScale = 0.5f;
    TackleCarrier(ball, {0, 0, 40}, {0, 0, 41});
    // Twice as many frames at half speed.
    Step(2 * Frames(0.35f) - 2);
    EXPECT_EQ(GameManager().state, PlayState::Tackled);
    Step(4);
    EXPECT_EQ(GameManager().state, PlayState::End);
    EXPECT_FLOAT_EQ(engine::Time::timeScale, 1) << "every spot sets the game going at full speed";
}

TEST_F(PlayCycleTest, ACarrierReachingTheGoalLineScores) {
    struct Run {
        const char* what;
        bool aiReceiver;  // else the quarterback carries it himself
        bool receiverMode;
        int passTds;
        int rushTds;
    };
    // The carrier's tag and receiver mode together decide who gets the credit. The same "QB"
    // carrier earns a passing touchdown in receiver mode and a rushing one without it.
    const Run cases[] = {
        {"an AI receiver", true, false, 1, 0},
        {"the player in receiver mode", false, true, 1, 0},
        {"the quarterback himself", false, false, 0, 1},
    };
    for (const Run& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        QBMoveTargetStatics().SetIsReceiver(c.receiverMode);
        GameManagerRecord& gm = GameManager();
        FieldPosition().z = 70;
        YardSticks().lineToGain = 80;
        Football& ball = Ball();
        Step();
        GameObject* carrier = GameObject::Create("carrier");
        carrier->tag = c.aiReceiver ? "Player" : "QB";
        carrier->transform().SetPosition({0, 1, 95});
        ball.rb->SetIsKinematic(true);
        ball.transform().SetParent(&carrier->transform(), false);
        ball.transform().SetLocalPosition({0, 0, 0});
        // He covers 10 yards in a second and crosses the goal line after about 36 frames. Each
        // frame moves him 0.14, so the upper bound of 100.3 below allows him about two frames past
        // the line.
        carrier->AddComponent<Slide>(Vector3{0, 1, 95}, Vector3{0, 1, 105}, 1.0f);
        gm.state = PlayState::Caught;
        ASSERT_TRUE(StepUntil([&] { return gm.state != PlayState::Caught; }, 72));
        EXPECT_GE(ball.transform().position().z, 100);
        EXPECT_LT(ball.transform().position().z, 100.3f) << "scored on the frame he crossed";
        EXPECT_EQ(Outcomes(), (std::vector<std::string>{"OnTouchdown"}));
        EXPECT_EQ(gm.score(), 7);
        EXPECT_EQ(gm.seriesStats.passTds, c.passTds);
        EXPECT_EQ(gm.seriesStats.rushTDs, c.rushTds);
        // Rushing yards stop at the goal line: 100 - 70 = 30, even though the ball is a little
        // beyond 100 when the score is noticed.
        EXPECT_FLOAT_EQ(gm.seriesStats.rushYards, 30.0f * c.rushTds);
        EXPECT_EQ(gm.saveGame.qbRushTds, c.rushTds);
        EXPECT_EQ(Sent(Operation::UnlockAchievement, "QBSneak"), c.rushTds == 1);
        if (c.rushTds == 1) {
            // Reads the save back from storage, which shows that the rushing touchdown was written
            // out at once and not just counted in memory.
            ASSERT_TRUE(SaveGame::Load().has_value());
            EXPECT_EQ(SaveGame::Load()->qbRushTds, 1);
        }
    }
}

TEST_F(PlayCycleTest, ATiedMatchWithTimeLeftPlaysOn) {
    GameManagerRecord& gm = GameManager();
    Football& ball = Ball();
    Step();
    gm.SetScore(6);
    gm.timeLeft = 40;
    gm.playClock = 3;
    gm.state = PlayState::End;
    // The Ref turns false when the collider is destroyed, so the test can watch it go without
    // touching a dead object.
    const engine::Ref<engine::CapsuleCollider> zone = &ball.gameObject().AddComponent<engine::CapsuleCollider>();
    ball.catchCapsule = zone;
    // The trails start out as receiver mode leaves them, so the restart has real work to do in
    // switching them back.
    ball.receiverModeTrail->SetActive(true);
    ball.normalTrail->SetActive(false);
    QBMoveTargetStatics().SetIsReceiver(true);
    Step();
    EXPECT_TRUE(ball.restarting);
    EXPECT_FALSE(QBMoveTargetStatics().IsReceiver()) << "receiver mode ends with the play";
    EXPECT_FALSE(zone) << "the catch zone goes at once";

    // The next play is set up 2 s later, once.
    Step(Frames(2) - 2);
    // 143 frames have passed since the play ended, one short of the 144 that make 2 s. Three more
    // carry it over the limit.
    EXPECT_EQ(gm.state, PlayState::End);
    EXPECT_EQ(fieldResets, 0);
    Step(3);
    EXPECT_EQ(gm.state, PlayState::Start);
    EXPECT_FALSE(ball.restarting);
    EXPECT_FLOAT_EQ(gm.playClock, 25);
    EXPECT_EQ(fieldResets, 1);
    EXPECT_EQ(heard, (std::vector<std::string>{"OnPlayStart"}));
    EXPECT_TRUE(ball.normalTrail->activeSelf());
    EXPECT_FALSE(ball.receiverModeTrail->activeSelf());
    // A further 3 s is longer than the restart delay, so a second restart queued during the wait
    // would show up as another reset.
    Step(Frames(3));
    EXPECT_EQ(fieldResets, 1);
}

TEST_F(PlayCycleTest, TheRestartWaitsLongerAfterATouchdownAndNotAtAllDuringAFade) {
    struct Wait {
        const char* what;
        float waitTime;
        bool fadeDone;
        int framesAtLeast;
    };
    // Frames(3.333) is 239, since 239.976 is rounded down. In the second row the unfinished fade
    // cancels the 2 s wait, so play starts within 5 frames instead of about 144.
    const Wait cases[] = {
        {"after a touchdown", 3.333f, true, Frames(3.333f)},
        {"while the scene still fades in", 2, false, 1},
    };
    for (const Wait& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        SceneLoaderStatics().doneFading = c.fadeDone;
        Ball();
        Step();
        FootballStatics().waitTime = c.waitTime;
        GameManager().state = PlayState::End;
        int frames = 0;
        // The count goes up each time the condition is asked. The limit of 288 frames lies well
        // above the longest wait accepted, 243, so a late restart fails on the bounds below and
        // not on the limit.
        ASSERT_TRUE(StepUntil(
            [&] {
                ++frames;
                return GameManager().state == PlayState::Start;
            },
            Frames(4)));
        EXPECT_GE(frames, c.framesAtLeast);
        EXPECT_LE(frames, c.framesAtLeast + 4);
    }
}

TEST_F(PlayCycleTest, ALeagueWinPaysTheBonusAndStartsBonusTime) {
    struct Win {
        const char* what;
        int round;
        float timeLeft;
        // Half the seconds left, rounded down, plus 60, times the round number plus one. With 5 s
        // left in round 0 that is (2 + 60) * 1 = 62; with 50 s left in round 6 it is (25 + 60) * 7
        // = 595.
        int bonus;
        // The time left held between 10 and 30 s: 70 and 50 become 30, while 5 and 0 become 10.
        float bonusClock;
        std::vector<const char*> unlocked;
        std::vector<const char*> notUnlocked;
    };
    const Win cases[] = {
        {"round 2 with 70 s left", 2, 70, (35 + 60) * 3, 30, {"GotTheW", "ZAP"}, {"BuzzerBeater", "FullRoster"}},
        {"round 0 with 5 s left", 0, 5, 62, 10, {"GotTheW"}, {"ZAP", "BuzzerBeater"}},
        {"round 3 on the buzzer", 3, 0, 60 * 4, 10, {"GotTheW", "BuzzerBeater", "FullRoster"}, {"ThirdPlace", "ZAP"}},
        {"the final, 50 s left",
         6,
         50,
         85 * 7,
         30,
         {"GotTheW", "FullRoster", "ThirdPlace", "RunnerUp", "Champion"},
         {"ZAP"}},
    };
    for (const Win& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        GameManagerRecord& gm = GameManager();
        Conference().round = c.round;
        Ball();
        Step();
        gm.SetScore(14);
        gm.opponentScore = 13;
        gm.timeLeft = c.timeLeft;
        gm.CompletionStreak = 4;
        gm.state = PlayState::End;
        // A single frame settles the win: the state, the bonus, the achievements and the totals
        // are all checked before another frame runs. The score and the clock therefore have to be
        // in place before the state becomes End.
        Step();
        EXPECT_EQ(gm.state, PlayState::GameOver);
        EXPECT_EQ(gm.totalScore, c.bonus);
        EXPECT_EQ(links.bonusShown, (std::vector<int>{c.bonus}));
        for (const char* name : c.unlocked) EXPECT_TRUE(Sent(Operation::UnlockAchievement, name)) << name;
        for (const char* name : c.notUnlocked) EXPECT_FALSE(Sent(Operation::UnlockAchievement, name)) << name;
        EXPECT_EQ(gm.saveGame.totalWins, 1);
        EXPECT_EQ(gm.saveGame.championships, c.round == 6 ? 1 : 0);

        // Bonus time follows 3.333 s later, on the opponent's 20 with the clock clamped.
        ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::BonusTime; }, Frames(3.4f)));
        EXPECT_FLOAT_EQ(gm.timeLeft, c.bonusClock);
        EXPECT_FLOAT_EQ(FieldPosition().z, 80);
        // The streak of 4 that won the match doesn't carry over, so bonus time starts without a
        // burning ball.
        EXPECT_EQ(gm.CompletionStreak, 0);
        EXPECT_EQ(fieldResets, 1);
        EXPECT_EQ(heard, (std::vector<std::string>{"OnPlayStart"}));
    }
}

TEST_F(PlayCycleTest, AWinWithASafetyAgainstIsAgainstTheOdds) {
    GameManagerRecord& gm = GameManager();
    Ball();
    Step();
    gm.hasSafety = true;
    gm.SetScore(14);
    gm.state = PlayState::End;
    Step();
    EXPECT_TRUE(Sent(Operation::UnlockAchievement, "Odds"));
}

TEST_F(PlayCycleTest, AMatchLostOnTheClockLeadsBackToTheLockerRoomOrTheAward) {
    struct Loss {
        const char* what;
        int round;
        PlayState at;
        float timeLeft;
        const char* scene;
    };
    // The last row loses without a play being run: with 0.9 s on the clock, less than a second,
    // the match ends while still waiting for the snap.
    const Loss cases[] = {
        {"a tie with no time left in round 0", 0, PlayState::End, 0, "LockerRoom"},
        {"tied at the end in round 3", 3, PlayState::End, 0, "Field"},
        {"under a second left before the snap", 0, PlayState::Start, 0.9f, "LockerRoom"},
    };
    for (const Loss& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        RegisterScenes();
        GameManagerRecord& gm = GameManager();
        Conference().round = c.round;
        Football& ball = Ball();
        gm.state = c.at;
        gm.SetScore(6);
        gm.timeLeft = c.timeLeft;
        gm.totalScore = 500;
        Step();
        EXPECT_EQ(gm.state, PlayState::GameOver);
        EXPECT_EQ(heard, (std::vector<std::string>{"OnLoss"}));
        // The players are frozen only when the match ends before the snap. After a finished play
        // the flag stays off.
        EXPECT_EQ(ball.freezePlayers, c.at == PlayState::Start);
        // The loss itself leaves the reset list alone. It is cleared later, as the next scene is
        // activated, so the fixture's counter can't be relied on from then on.
        EXPECT_TRUE(FieldPosition().OnReset.Contains(this, "Count"));

        ASSERT_TRUE(StepUntil([&] { return SceneLoaderStatics().activating; }, Frames(2.1f)));
        EXPECT_EQ(SceneLoaderStatics().sceneName, SceneLoader::Resolve(c.scene));
        EXPECT_EQ(gm.saveGame.highScore, 500);
        EXPECT_TRUE(FieldPosition().OnReset.empty()) << "the field's reset list is emptied on the way out";
        // Past round 0 the field is loaded again for the award and the score is wiped. A loss in
        // round 0 keeps GameOver and the 6 points on the way to the locker room.
        EXPECT_EQ(gm.state, c.round > 0 ? PlayState::Award : PlayState::GameOver);
        EXPECT_EQ(gm.score(), c.round > 0 ? 0 : 6);
    }
}

TEST_F(PlayCycleTest, AnExhibitionEndsThroughTheExhibition) {
    GameManagerRecord& gm = GameManager();
    gm.exhibitionMode = true;
    gm.SetScore(21);
    gm.timeLeft = 0;
    gm.state = PlayState::End;
    Ball();
    Step();
    EXPECT_EQ(gm.state, PlayState::GameOver) << "no bonus round after an exhibition";
    EXPECT_EQ(links.exhibitionEnds, 1);
    EXPECT_TRUE(heard.empty());
    Step(Frames(3));
    // The test registers no scenes, and after 3 s, longer than a lost match takes to move on, none
    // is active. Leaving the match is up to the exhibition callback, which ran once.
    EXPECT_EQ(engine().scenes().activeSceneName(), "");
}

TEST_F(PlayCycleTest, ABareBallPlaysAWholePlay) {
    // No models, sounds, flames or trails: only the body and the component.
    RegisterScenes();
    Football& ball = BareBall({0, 1.2f, 30});
    GameManagerRecord& gm = GameManager();
    // A streak of 3 sends the ball through its burning branch, where it has to cope without a fire
    // model, flames or sounds.
    gm.CompletionStreak = 3;
    Playbook().GetAssignment(3).type = AssignmentType::Route;
    AiPlayer("receiver", {0, 0, 33}, true, 3);
    Step();
    Throw(ball, {0, 1.5f, 12});
    ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::Caught; }, 72));
    gm.state = PlayState::Tackled;
    // The 0.35 s spot and the 2 s restart come to 2.35 s, inside the 3 s allowed. The play then
    // ends once more with no time left, so the end of the match is run on the bare ball as well.
    ASSERT_TRUE(StepUntil([&] { return gm.state == PlayState::Start; }, Frames(3)));
    gm.timeLeft = 0;
    gm.state = PlayState::End;
    Step(Frames(2.5f));
    EXPECT_TRUE(Errors().empty());
}

TEST_F(PlayCycleTest, BonusBallsFlyLandAndGo) {
    struct BonusLanding {
        const char* what;
        bool stadium;  // lands on the stands, else falls through the ground
        bool complete;
        int streakAfter;
    };
    const BonusLanding cases[] = {
        {"a miss below the ground ends the streak", false, false, 0},
        {"a miss into the stands ends the streak", true, false, 0},
        {"a ball that scored keeps it", false, true, 4},
    };
    for (const BonusLanding& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        GameManagerRecord& gm = GameManager();
        gm.state = PlayState::BonusTime;
        gm.CompletionStreak = 4;
        // The stand is in the ball's path: without it, a ball leaving z 30 at 10 a second would
        // stay up for about 0.79 s and come down near z 38.
        if (c.stadium) Stadium({0, 1, 36}, {10, 2, 2});
        Football& ball = Ball({0, 1.5f, 30});
        ball.isBonusBall = true;
        ball.complete = c.complete;
        // The velocity goes straight onto the body, without the Throw helper the match ball uses.
        // A bonus ball marks itself as thrown on its first frame.
        ball.GetComponent<engine::Rigidbody>()->SetVelocity({0, 2, 10});
        // The ball is destroyed during this row, so its survival is asked of this Ref. The plain
        // reference `ball` must not be used after the last wait.
        engine::Ref<GameObject> ballRef(ball.gameObject());
        Step();
        EXPECT_TRUE(ball.thrown);
        EXPECT_TRUE(ball.isBurning) << "bonus balls burn too";
        ASSERT_TRUE(StepUntil([&] { return ball.landed; }, 144));
        EXPECT_EQ(ball.gameObject().tag, "Untagged");
        EXPECT_EQ(gm.CompletionStreak, c.streakAfter);
        EXPECT_TRUE(ball.impactAudioSource->isPlaying());
        // 64 frames after landing the ball still exists, and 14 more make 78, past the 72 of one
        // second.
        Step(Frames(0.9f));
        EXPECT_TRUE(ballRef);
        Step(Frames(0.2f));
        EXPECT_FALSE(ballRef) << "gone a second after landing";
    }
}

TEST_F(PlayCycleTest, ABonusBallCaughtByAPlayerStays) {
    GameManager().state = PlayState::BonusTime;
    GameObject& receiver = AiPlayer("receiver", {0, 0, 33}, true, 3);
    Football& ball = Ball({0, 1.2f, 30});
    ball.isBonusBall = true;
    ball.GetComponent<engine::Rigidbody>()->SetVelocity({0, 1.5f, 12});
    engine::Ref<GameObject> ballRef(ball.gameObject());
    // A catch sets `landed` just as hitting the ground does, so that flag alone doesn't mean the
    // ball will be removed. Here it is still there after 2 s, twice the time a ball that missed is
    // given.
    ASSERT_TRUE(StepUntil([&] { return ball.landed; }, 72));
    EXPECT_EQ(ball.transform().parent(), &receiver.transform());
    EXPECT_TRUE(ball.catchAudioSource->isPlaying());
    Step(Frames(2));
    EXPECT_TRUE(ballRef);
    EXPECT_EQ(ball.gameObject().tag, "Football");
}

TEST_F(PlayCycleTest, TheMatchBallIsNeverTakenAwayAfterTheMatch) {
    GameManager().state = PlayState::GameOver;
    Football& ball = Ball({0, 1.2f, 30});
    engine::Ref<GameObject> ballRef(ball.gameObject());
    // Without `isBonusBall` the removal a second after landing doesn't apply: 3 s later the ball
    // has dropped below the ground and still exists.
    Step(Frames(3));
    EXPECT_LT(ball.transform().position().y, 0.0f);
    EXPECT_TRUE(ballRef);
}

TEST_F(PlayCycleTest, BlinksRunOnRealTime) {
    engine::xr::ScriptedXr headset;
    headset.Install(engine());
    Football& ball = Ball();
    Step();
    // With game time standing still, a fade that counted scaled time would stay at its starting
    // level.
    engine::Time::timeScale = 0;
    ball.StartRoutine(ball.BlinkOut());
    // 14 frames are 0.19 s and bring the fade to about half, so a whole blink takes about 0.4 s.
    // The next 18 frames make 0.44 s in all, enough to reach the end exactly.
    Step(Frames(0.2f));
    EXPECT_NEAR(headset.fade().level(), 0.5f, 0.05f);
    Step(Frames(0.25f));
    EXPECT_FLOAT_EQ(headset.fade().level(), 1);
    ball.StartRoutine(ball.BlinkIn());
    Step(Frames(0.2f));
    EXPECT_NEAR(headset.fade().level(), 0.5f, 0.05f);
    Step(Frames(0.25f));
    EXPECT_FLOAT_EQ(headset.fade().level(), 0);
}

}  // namespace
}  // namespace football_test

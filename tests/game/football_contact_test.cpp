// What a flying pass touches decides how it ends: real bodies, real contacts, the real frame loop.
#include <gtest/gtest.h>

#include "game/core/field_position.h"
#include "game/modes/conference.h"
#include "game/play/football_destroyer.h"
#include "game/plays/playbook.h"
#include "tests/game/football_fixture.h"

namespace football_test {
namespace {

// Slots of the current play used below: a receiver on a route and a blocker.
constexpr int RECEIVER = 3;
constexpr int BLOCKER = 0;

// Each test starts with the ball resting at z 30, the field position at 25 and the line to gain at
// 35. Bodies are added afterwards, then PassAt throws and StepUntil runs frames until the pass is
// settled or tipped.
class FootballContactTest : public FootballTest {
protected:
    void SetUp() override {
        FootballTest::SetUp();
        // The assignment decides what an offensive touch means: the same kind of body catches on a
        // route but only deflects when blocking.
        Playbook().GetAssignment(RECEIVER).type = AssignmentType::Route;
        Playbook().GetAssignment(BLOCKER).type = AssignmentType::Block;
        FieldPosition().z = 25;
        YardSticks().lineToGain = 35;
        // The ball starts its first frame at rest before the snap.
        ball = &Ball({0, 1.2f, 30});
        Step();
    }

    // A fresh field for the next case of a table.
    void Restart() {
        // Runs the whole fixture cycle inside one test, so heard names, defense answers and bodies
        // of the previous case are gone. Settings for a case must therefore come after Restart,
        // and the framework's own TearDown matches the last SetUp.
        TearDown();
        SetUp();
    }
    // A pass thrown straight down the field from 3 yards short of `feet`, at chest height.
    void PassAt(const Vector3& feet = {0, 0, 33}) {
        // With the default feet the ball starts at z 30 and flies at 12 per second, so it covers
        // the 3 yards in about a quarter of a second. The small upward speed offsets gravity on
        // the way.
        ball->rb->SetPosition(feet + Vector3{0, 1.2f, -3});
        Throw(*ball, {0, 1.5f, 12});
    }

    // True in any state but Thrown, so it means something only after a throw. A tipped pass is
    // still Thrown and does not count as settled.
    bool Settled() const { return GameManager().state != PlayState::Thrown; }
    bool HeldBy(const GameObject& body) const { return ball->transform().parent() == &body.transform(); }

    // Set anew by each SetUp and not owned here; a copy taken before Restart must not be used
    // after it.
    Football* ball = nullptr;
};

TEST_F(FootballContactTest, ACatchStopsTheCompletionCountAtItsLargestValue) {
    AiPlayer("receiver", {0, 0, 33}, true, RECEIVER);
    // One more completion would overflow a 32-bit int, so the count has to stay where it is.
    GameManager().saveGame.completions = 2147483647;
    PassAt();
    ASSERT_TRUE(StepUntil([&] { return Settled(); }, 72));
    // Without this, a pass that missed the receiver would also leave the count unchanged and the
    // test would pass for the wrong reason.
    ASSERT_EQ(GameManager().state, PlayState::Caught);
    EXPECT_EQ(GameManager().saveGame.completions, 2147483647);
}

TEST_F(FootballContactTest, AReceiverOnARouteCatchesThePass) {
    GameObject& receiver = AiPlayer("receiver", {0, 0, 33}, true, RECEIVER);
    // Starting from 1 shows that a catch adds to the streak, giving 2, and does not just set it to
    // 1.
    GameManager().CompletionStreak = 1;
    PassAt();
    ASSERT_TRUE(StepUntil([&] { return Settled(); }, 72));

    EXPECT_EQ(GameManager().state, PlayState::Caught);
    EXPECT_TRUE(HeldBy(receiver)) << "the ball travels with the catcher";
    // A held ball follows its parent, so physics must neither move it nor report further contacts.
    EXPECT_TRUE(ball->rb->isKinematic());
    EXPECT_FALSE(ball->rb->detectCollisions());
    EXPECT_EQ(GameManager().CompletionStreak, 2);
    EXPECT_EQ(GameManager().saveGame.completions, 1);
    EXPECT_TRUE(ball->catchAudioSource->isPlaying());
    EXPECT_EQ(heard, (std::vector<std::string>{"OnCatch"}));
    EXPECT_EQ(GameManager().seriesStats.passAttempts, 0) << "the pass is recorded when the carrier is spotted";
    EXPECT_EQ(SentNames(engine::store::Operation::AddAchievementCount), (std::vector<std::string>{"Complete"}));

    // He carries it on; the ball goes with him and nothing more happens until he is down.
    receiver.transform().SetPosition({1, 0, 40});
    Step(10);
    EXPECT_EQ(GameManager().state, PlayState::Caught);
    // The tolerance leaves room for the ball being held a little away from the carrier's origin.
    EXPECT_NEAR(ball->transform().position().z, 40, 0.5f);
}

TEST_F(FootballContactTest, ABallSetToHideWhileCaughtIsHiddenUntilTheNextSnap) {
    // Set before the throw, because the models are hidden at the moment of the catch.
    ball->hideWhileCaught = true;
    AiPlayer("receiver", {0, 0, 33}, true, RECEIVER);
    PassAt();
    ASSERT_TRUE(StepUntil([&] { return Settled(); }, 72));
    EXPECT_TRUE(ball->modelsHidden);
    EXPECT_FALSE(ball->model->activeSelf());
    // Returning to Start is enough: the next frame shows the model again, with no call on the ball
    // itself.
    GameManager().state = PlayState::Start;
    Step();
    EXPECT_FALSE(ball->modelsHidden);
    EXPECT_TRUE(ball->model->activeSelf());
}

TEST_F(FootballContactTest, PassesThatEndIncomplete) {
    struct Incomplete {
        const char* what;
        bool stadium;          // a stadium wall in the way, else a receiver
        Vector3 receiverFeet;  // where the receiver stands
        bool transferring;     // the ball is passing to the player in receiver mode
    };
    // The two out-of-bounds rows differ from an ordinary catch only in the receiver's place: x 27
    // is beyond the sideline and z 110.5 beyond the end line. PassAt follows the receiver's feet,
    // so the pass still reaches him.
    const Incomplete cases[] = {
        {"a pass into the stands", true, {}, false},
        {"a receiver standing out of bounds", false, {27, 0, 33}, false},
        {"a receiver standing past the end line", false, {0, 0, 110.5f}, false},
        {"a receiver while the player takes over from him", false, {0, 0, 33}, true},
    };
    for (const Incomplete& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        // A streak above zero makes the reset to 0 visible.
        GameManager().CompletionStreak = 2;
        FootballStatics().transferringPossession = c.transferring;
        if (c.stadium) {
            // The wall is 1 deep around z 33, so its near face is at 32.5, and it reaches from y
            // -1 to 3, well above the ball's path.
            Stadium({0, 1, 33}, {10, 4, 1});
            PassAt();
        } else {
            AiPlayer("receiver", c.receiverFeet, true, RECEIVER);
            PassAt(c.receiverFeet);
        }
        // While the player takes over, the touch is ignored and the pass falls to the ground.
        const bool settled = StepUntil([&] { return Settled(); }, 144);
        ASSERT_TRUE(settled);
        EXPECT_EQ(GameManager().state, PlayState::End);
        // Exactly one outcome may be heard, so a ball that goes on bouncing must not end the play
        // twice.
        EXPECT_EQ(Outcomes(), (std::vector<std::string>{"OnIncomplete"}));
        EXPECT_EQ(GameManager().seriesStats.passAttempts, 1);
        EXPECT_EQ(GameManager().seriesStats.passesCompleted, 0);
        // An incompletion uses up a down but keeps the spot, so the field position stays at the 25
        // set in SetUp.
        EXPECT_EQ(YardSticks().down, 2);
        EXPECT_FLOAT_EQ(FieldPosition().z, 25);
        EXPECT_TRUE(GameManager().clockStopped);
        EXPECT_EQ(GameManager().CompletionStreak, 0);
        EXPECT_EQ(ball->transform().parent(), nullptr) << "nobody holds an incomplete pass";
        EXPECT_TRUE(ball->firstImpactAudioSource->isPlaying());
    }
}

TEST_F(FootballContactTest, AnExhibitionFieldGoalTryThatTouchesAnythingIsOver) {
    GameManager().exhibitionMode = true;
    GameManager().fieldGoalTry = true;
    GameManager().timeLeft = 300;
    AiPlayer("defender", {0, 0, 33}, false, 4);
    // The defender would win any roll, so the absence of an interception comes from the kick being
    // settled first; the count of 0 rolls confirms that he was never asked.
    defense.intercept = true;
    PassAt();
    ASSERT_TRUE(StepUntil([&] { return Settled(); }, 72));
    EXPECT_EQ(GameManager().state, PlayState::OpponentDrive);
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"OnTurnover"}));
    EXPECT_EQ(GameManager().seriesStats.passAttempts, 0) << "a kick is no pass";
    EXPECT_EQ(defense.interceptRolls, 0);
}

TEST_F(FootballContactTest, ADefenderInterceptsWhereHeTouchesTheBall) {
    // Slot 6 is not among the blitzers, so he may intercept a pass nobody has touched.
    GameObject& defender = AiPlayer("defender", {0, 0, 33}, false, 6);
    defense.intercept = true;
    Conference().round = 1;
    PassAt();
    ASSERT_TRUE(StepUntil([&] { return Settled(); }, 72));

    EXPECT_TRUE(HeldBy(defender));
    EXPECT_EQ(Outcomes(), (std::vector<std::string>{"OnInterception"}));
    EXPECT_EQ(GameManager().seriesStats.interceptions, 1);
    EXPECT_EQ(GameManager().seriesStats.passAttempts, 1);
    // Four downs at once: the ball goes back to the 20 and the turnover costs 15 s in round 1.
    EXPECT_FLOAT_EQ(FieldPosition().z, 20);
    EXPECT_EQ(YardSticks().down, 1);
    EXPECT_FLOAT_EQ(GameManager().timeLeft, 105);
    // An interception must ask for the next play once, not once for each contact or down.
    EXPECT_EQ(defense.newPlayCalls, 1);
}

TEST_F(FootballContactTest, ADeflectedPassStaysLive) {
    struct Deflection {
        const char* what;
        bool firstIsBlocker;  // else a blitzer who may not intercept an untouched pass
        bool secondIsReceiver;
        PlayState after;
        const char* outcome;
    };
    const Deflection cases[] = {
        {"off a blocker to a receiver", true, true, PlayState::Caught, "OnCatch"},
        {"off a blitzer to a receiver", false, true, PlayState::Caught, "OnCatch"},
        {"off a blocker to a blitzer, who may now intercept", true, false, PlayState::End, "OnInterception"},
    };
    for (const Deflection& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        defense.intercept = true;
        // Slot 1 is the first body in the second row and slot 2 the second body in the third row.
        // With intercept true throughout, only the rule about untouched passes keeps the first
        // blitzer from taking the ball.
        defense.blitzers = {1, 2};
        // The first body stands low in the path and is touched first; the ball pops up over him.
        AiPlayer("first", {0, 0, 32}, c.firstIsBlocker, c.firstIsBlocker ? BLOCKER : 1);
        if (c.secondIsReceiver) {
            AiPlayer("second", {0, 0, 36}, true, RECEIVER);
        } else {
            AiPlayer("second", {0, 0, 36}, false, 2);
        }
        PassAt({0, 0, 32});
        // The first touch leaves the pass in the air.
        ASSERT_TRUE(StepUntil([&] { return FootballStatics().tipped || Settled(); }, 72));
        // The wait also stops on a settled pass, so a touch that wrongly ends the play is reported
        // here and not as a timeout.
        EXPECT_EQ(GameManager().state, PlayState::Thrown) << "a deflection ends nothing";
        EXPECT_TRUE(FootballStatics().tipped);
        // Whatever it meets next decides the play: it goes on past the first body to the second.
        ball->rb->SetPosition({0, 1.2f, 33});
        ball->rb->SetVelocity({0, 1.5f, 12});
        ASSERT_TRUE(StepUntil([&] { return Settled(); }, 72));
        EXPECT_EQ(GameManager().state, c.after);
        // A single name proves that the deflection itself raised no outcome.
        EXPECT_EQ(Outcomes(), (std::vector<std::string>{c.outcome}));
    }
}

TEST_F(FootballContactTest, InterceptionsAreRolledOnlyWhenTheDefenderMayTakeTheBall) {
    struct Roll {
        const char* what;
        bool blitzer;
        int streak;
        bool interceptAnswer;
        int rolls;
        bool intercepted;
    };
    // The first two rows differ only in the answer to the roll. In the last two the answer would
    // be yes, so a result without an interception shows that the question was not asked.
    const Roll cases[] = {
        {"a cover man who wins the roll", false, 0, true, 1, true},
        {"a cover man who loses it", false, 0, false, 1, false},
        {"a blitzer on an untouched pass", true, 0, true, 0, false},
        {"a burning ball is never intercepted", false, 3, true, 0, false},
    };
    for (const Roll& c : cases) {
        SCOPED_TRACE(c.what);
        Restart();
        defense.intercept = c.interceptAnswer;
        if (c.blitzer) defense.blitzers = {5};
        // A streak of 3 is what makes the ball burn in the last row.
        GameManager().CompletionStreak = c.streak;
        AiPlayer("defender", {0, 0, 33}, false, 5);
        PassAt();
        ASSERT_TRUE(StepUntil([&] { return FootballStatics().tipped || Settled(); }, 72));
        EXPECT_EQ(defense.interceptRolls, c.rolls);
        EXPECT_EQ(GameManager().state == PlayState::End, c.intercepted);
        // A defender who does not intercept still touches the ball, so each row ends either
        // intercepted or tipped, never both.
        EXPECT_EQ(FootballStatics().tipped, !c.intercepted);
        if (!c.intercepted) {
            EXPECT_EQ(ball->transform().parent(), nullptr);
        }
    }
}

TEST_F(FootballContactTest, ABodyTheAiDoesNotKnowDeflectsThePass) {
    GameObject& stranger = AiPlayer("stranger", {0, 0, 33}, true, RECEIVER);
    // Removed at once, so the slot is already gone at the first contact. The playerSlot link then
    // returns false, and a body that would have caught the pass as a receiver only deflects it.
    engine::DestroyImmediate(stranger.GetComponent<TestSlot>());
    PassAt();
    ASSERT_TRUE(StepUntil([&] { return FootballStatics().tipped; }, 72));
    EXPECT_EQ(GameManager().state, PlayState::Thrown);
}

TEST_F(FootballContactTest, ALooseBallAfterThePlayIsPickedUp) {
    GameObject& player = AiPlayer("player", {0, 0, 33}, false, 2);
    GameManager().state = PlayState::End;
    // The velocity is set directly because Throw would put the state back to Thrown and make this
    // a live pass.
    ball->rb->SetVelocity({0, 1.5f, 12});
    ASSERT_TRUE(StepUntil([&] { return ball->transform().parent() != nullptr; }, 72));
    // The defense's intercept answer is still false here, so picking up a loose ball does not
    // depend on winning a roll.
    EXPECT_TRUE(HeldBy(player));
    EXPECT_TRUE(ball->impactAudioSource->isPlaying());
}

TEST_F(FootballContactTest, TheDestroyerTakesBallsAndProjectilesOnly) {
    // The pit's top is at y -1.5, below all three objects, and it spans x -10 to 10 and z 20 to
    // 40, so each of them falls onto it.
    GameObject& pit = Stadium({0, -2, 30}, {20, 1, 20});
    pit.AddComponent<FootballDestroyer>();
    GameManager().state = PlayState::End;
    GameObject* projectile = GameObject::Create("projectile");
    projectile->tag = "Projectile";
    projectile->transform().SetPosition({3, 0, 30});
    projectile->AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    projectile->AddComponent<engine::Rigidbody>();
    // Built like the projectile but without the tag, so the tag alone accounts for the different
    // fate.
    GameObject* crate = GameObject::Create("crate");
    crate->transform().SetPosition({-3, 0, 30});
    crate->AddComponent<engine::SphereCollider>().SetRadius(0.2f);
    crate->AddComponent<engine::Rigidbody>();
    // These references turn false when their object is destroyed, whereas the raw pointers, the
    // ball member included, would dangle.
    engine::Ref<GameObject> ballRef(ball->gameObject()), projectileRef(projectile), crateRef(crate);
    Step(72);
    EXPECT_FALSE(ballRef);
    EXPECT_FALSE(projectileRef);
    EXPECT_TRUE(crateRef);
}

}  // namespace
}  // namespace football_test

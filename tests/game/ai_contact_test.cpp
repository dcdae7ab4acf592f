// Contact between bodies through the physics step: tackles of the carrier, sacks, shoves, block
// sounds, tripping over downed players, the handoff reach and the broken stiff arm.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/play/hit_box.h"
#include "game/play/qb.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::GameObject;
using engine::Vector3;
namespace math = engine::math;

namespace {

// Seconds last handed to the rumble hook that SetUp installs. It goes back to 0 before each test,
// so a value of 1 afterwards comes from that test's own tackle.
float g_rumble = 0;

// A silent clip gives an audio source something to play, so isPlaying can be checked without
// loading a sound file.
engine::AudioClipPtr Clip(const char* name) { return engine::AudioClip::Silence(name, 1); }

}  // namespace

// Players from Add get their motion from their own AI step, from a velocity forced by Run, or from
// both. Hold switches the AI step off, which leaves a forced velocity as the sole drive and so
// isolates the other side's rules.
class AiContact : public AiTest {
protected:
    void SetUp() override {
        AiTest::SetUp();
        g_rumble = 0;
        // The lambda captures nothing and writes a global, so the hook stays valid after the
        // fixture object is gone.
        HitBoxLinkage().rumble = [](float seconds) { g_rumble = seconds; };
        // The series starts at the 20, so the yards expected in the tackle tests are the ball's z
        // minus 20.
        FieldPosition().ResetPosition(20);
        // Offense 2 blocks, offense 8 runs a route.
        Playbook().GetAssignment(2) = Assignment(AssignmentType::Block, FieldPoint(0, -1), {});
        Playbook().GetAssignment(8) = Assignment(AssignmentType::Route, FieldPoint(5, 0), {FieldPoint(0, 10)});
    }

    // Adds a player with a controller and a tackle sound. A facingY of 180 turns him towards -z,
    // which is how most defenders here meet an offense facing +z. The sound sits on a child
    // object, so it stays apart from the block sound source that one test puts on the player
    // himself.
    PlayerAI& Add(bool offense, int index, const Vector3& at, float facingY = 0) {
        PlayerAI& ai = AddPlayer({.isOffense = offense, .index = index, .position = at, .withController = true});
        ai.transform().SetRotation(math::Euler(0, facingY, 0));
        GameObject& sound = *GameObject::Create("Tackle Sound", &ai.transform());
        auto& tackle = sound.AddComponent<engine::AudioSource>();
        tackle.clip = Clip("tackle");
        ai.tackleAudioSource = &tackle;
        return ai;
    }

    // The velocity is captured by value because the component calls the function long after Run
    // has returned. The component is returned so that a test can swap in a velocity that changes
    // with time.
    static ForcedVelocity& Run(PlayerAI& ai, Vector3 velocity) {
        auto& run = ai.gameObject().AddComponent<ForcedVelocity>();
        run.velocity = [velocity](float) { return velocity; };
        return run;
    }

    // The match ball, held by body as a caught ball is.
    GameObject& BallHeldBy(GameObject& body, const Vector3& offset = Vector3(0, 1, 0.3f)) {
        // The offset is added in world axes and does not turn with the body: a carrier facing 180
        // would still have the ball on his +z side.
        GameObject& ball = AddBall(body.transform().position() + offset);
        // Kinematic, so that gravity and contacts do not pull the ball away from the body it is
        // parented to.
        ball.GetComponent<engine::Rigidbody>()->SetIsKinematic(true);
        ball.transform().SetParent(&body.transform(), true);
        return ball;
    }

    GameObject& PlayersBody(const Vector3& at);
    GameObject& PlayerWithTheBall(const Vector3& at);

    // A player without an animator counts as not triggered instead of being dereferenced.
    static bool Triggered(PlayerAI& ai, const char* trigger) {
        const engine::Animator* animator = AnimatorOf(ai);
        return animator && animator->GetTrigger(trigger);
    }
};

TEST_F(AiContact, AnyOpposingTouchTacklesTheCarrierEvenADefenderRunningAway) {
    GameManager().state = PlayState::Caught;
    PlayerAI& carrier = Add(true, 8, {0, 0, 30});
    PlayerAI& defender = Add(false, 5, {0, 0, 31.5f}, 180);
    BallHeldBy(carrier.gameObject());
    // He gains 4 - 1 = 3 yards a second on a gap of 1.5, so the bodies meet within half a second,
    // well inside the step limit.
    Run(carrier, {0, 0, 4});
    // Away from the carrier, who catches him up. Only the carrier's rules decide: the defender's
    // own step and contacts are off, so he does not dive.
    Hold(defender);
    Run(defender, {0, 0, 1});

    ASSERT_TRUE(StepUntil([&] { return GameManager().state != PlayState::Caught; }, 72 * 2));
    EXPECT_EQ(GameManager().state, PlayState::Tackled);
    EXPECT_TRUE(carrier.tackled);
    EXPECT_TRUE(Triggered(carrier, "GotTackled"));
    EXPECT_EQ(carrier.rb->constraints(), engine::RigidbodyConstraints::None) << "free to topple";
    EXPECT_TRUE(carrier.tackleAudioSource->isPlaying());
    EXPECT_TRUE(Errors().empty());
}

// The player's hit box.
GameObject& AiContact::PlayersBody(const Vector3& at) {
    GameObject& hitBox = *GameObject::Create("HitBox");
    hitBox.tag = "QB";
    hitBox.transform().SetPosition(at);
    auto& hitBody = hitBox.AddComponent<engine::Rigidbody>();
    hitBody.SetIsKinematic(true);
    auto& capsule = hitBox.AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.35f);
    capsule.SetHeight(1.9f);
    // Half the height of 1.9 puts the capsule's foot at the object's origin, so a position with y
    // = 0 stands him on the ground.
    capsule.SetCenter({0, 0.95f, 0});
    return hitBox;
}

// The player's hit box, and his hand holding the ball.
GameObject& AiContact::PlayerWithTheBall(const Vector3& at) {
    // Returns the ball, not the hit box. The hand and ball offsets add up: for a player at (1, 0,
    // 14) the ball is at x = 1 + 0.3 = 1.3 and z = 14 + 0.5 + 0.1 = 14.6.
    GameObject& hitBox = PlayersBody(at);
    GameObject& hand = *GameObject::Create("Hand", &hitBox.transform());
    hand.tag = "Hand";
    hand.transform().SetLocalPosition({0.3f, 1.5f, 0.5f});
    return BallHeldBy(hand, {0, 0, 0.1f});
}

TEST_F(AiContact, ADefenderReachingThePasserIsASackSpottedAtTheBallWithTheTacklersOffset) {
    GameManager().state = PlayState::Snapped;
    // A streak above zero, so that the sack's reset to 0 can be seen.
    GameManager().CompletionStreak = 3;
    FieldPosition().SetX(1);
    int sacks = 0;
    Events().OnSack.Add(&sacks, "Count", [&sacks] { ++sacks; });
    GameObject& ball = PlayerWithTheBall({1, 0, 14});
    PlayerAI& rusher = Add(false, 0, {3.5f, 0, 16}, 180);
    // The direction is the hit box minus the rusher, (1, 14) - (3.5, 16), scaled to a speed of 5.
    // He covers the 3.2 yards between the centres in about 0.64 s.
    Run(rusher, math::Normalized(Vector3(-2.5f, 0, -2)) * 5.0f);

    ASSERT_TRUE(StepUntil([&] { return GameManager().state == PlayState::End; }, 72 * 2));
    const float ballZ = ball.transform().position().z;
    EXPECT_EQ(sacks, 1);
    EXPECT_EQ(GameManager().CompletionStreak, 0);
    EXPECT_TRUE(QBStatics().tackled);
    EXPECT_FLOAT_EQ(g_rumble, 1) << "both controllers vibrate";
    EXPECT_NEAR(FieldPosition().z, ballZ, 1e-4f) << "at the ball's yard line";
    // Ball and hit box are at x 1.3 and 1; the spot is where the tackler stands.
    EXPECT_GT(rusher.position().x, 1.5f);
    // With the rusher beyond 1.5, a tolerance of 0.1 keeps the accepted spot above 1.4, so neither
    // the ball's 1.3 nor the hit box's 1 could pass for it.
    EXPECT_NEAR(FieldPosition().x(), rusher.position().x, 0.1f);
    // A sack counts as negative rushing: 14.6 - 20 = -5.4 yards, in the series and in the saved
    // record alike.
    EXPECT_NEAR(GameManager().seriesStats.rushYards, ballZ - 20, 1e-4f);
    EXPECT_NEAR(GameManager().saveGame.qbRushYards, ballZ - 20, 1e-4f);
    EXPECT_TRUE(rusher.tackled);
    EXPECT_TRUE(Triggered(rusher, "IsTackling"));
    EXPECT_FALSE(Triggered(rusher, "GotTackled")) << "the tackler lunges, he is not tackled";
    EXPECT_TRUE(rusher.tackleAudioSource->isPlaying());
}

TEST_F(AiContact, ThePlayerCarryingTheBallIsTackledNotSacked) {
    struct Case {
        bool receiverMode;
        bool practice;
    };
    // In order: the passer running himself, the player as a receiver after a catch, and the passer
    // running in practice.
    for (const Case c : {Case{false, false}, Case{true, false}, Case{false, true}}) {
        SCOPED_TRACE(::testing::Message() << c.receiverMode << c.practice);
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = PlayState::Caught;
        GameManager().practiceMode = c.practice;
        GameManager().CompletionStreak = 2;
        // The totals start at zero in each pass, so the yards checked below are one run's gain and
        // not a sum over the cases.
        GameManager().seriesStats = {};
        GameManager().saveGame.qbRushYards = 0;
        QBMoveTargetStatics().SetIsReceiver(c.receiverMode);
        // A tackle moves the spot to the ball, so it is put back to the 20 before the next gain is
        // measured.
        FieldPosition().ResetPosition(20);
        int sacks = 0;
        Events().OnSack.Add(&sacks, "Count", [&sacks] { ++sacks; });
        GameObject& ball = PlayerWithTheBall({0, 0, 34});
        // His own step pursues the player and dives at him.
        const PlayerAI& tackler = Add(false, 9, {0, 0, 37}, 180);
        ASSERT_TRUE(StepUntil([&] { return GameManager().state == PlayState::End; }, 72 * 3));
        // The ball is at 34 + 0.6 = 34.6, a gain of 14.6 yards.
        const float gain = ball.transform().position().z - 20;
        EXPECT_EQ(sacks, 0);
        EXPECT_NEAR(FieldPosition().z, 20 + gain, 1e-4f);
        EXPECT_TRUE(QBStatics().tackled);
        EXPECT_TRUE(tackler.tackled);
        // Receiver mode scores one completion and no rushing yards. The other two cases score no
        // completion and 14.6 rushing yards for the series, but practice leaves the saved record
        // at 0.
        EXPECT_EQ(GameManager().seriesStats.passesCompleted, c.receiverMode ? 1 : 0);
        EXPECT_NEAR(GameManager().seriesStats.rushYards, c.receiverMode ? 0 : gain, 1e-4f);
        EXPECT_NEAR(GameManager().saveGame.qbRushYards, c.receiverMode || c.practice ? 0 : gain, 1e-4f);
        // Cleared so that the next pass has to set the flag anew; a leftover true would satisfy
        // its check without a tackle.
        QBStatics().tackled = false;
        QBMoveTargetStatics().SetIsReceiver(false);
    }
}

TEST_F(AiContact, TouchingThePlayerWhileAnAiReceiverCarriesTheBallTacklesNobody) {
    GameManager().state = PlayState::Caught;
    PlayersBody({0, 0, 34});
    PlayerAI& carrier = Add(true, 8, {10, 0, 30});
    Hold(carrier);
    // The ball goes to the receiver ten yards to the side, so the body the defender runs into is
    // the player's but not the carrier's.
    BallHeldBy(carrier.gameObject());
    PlayerAI& defender = Add(false, 9, {0, 0, 36}, 180);
    Run(defender, {0, 0, -3});
    // A fixed run, since the test waits for nothing to happen. At 3 yards a second the defender
    // covers the 2 yards to the hit box in about two thirds of a second.
    Step(72);
    EXPECT_EQ(GameManager().state, PlayState::Caught);
    EXPECT_FALSE(QBStatics().tackled);
    EXPECT_FALSE(defender.tackled);
}

TEST_F(AiContact, ARouteRunnerNeitherShovesNorIsShovedUntilTheCatch) {
    struct Case {
        PlayState state;
        bool shoves;
    };
    for (const Case c :
         {Case{PlayState::Snapped, false}, Case{PlayState::Thrown, false}, Case{PlayState::Caught, true}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = c.state;
        PlayerAI& receiver = Add(true, 8, {0, 0, 30});
        PlayerAI& defender = Add(false, 7, {0, 0, 31.2f}, 180);
        Run(receiver, {0, 0, 3});
        // The peak over the run is kept because a shove's speed can fade before the last frame.
        // The defender faces -z, so positive z is backwards for him.
        float fastestBack = 0;
        for (int frame = 0; frame < 72; ++frame) {
            Step();
            fastestBack = std::max(fastestBack, defender.rb->velocity().z);
        }
        EXPECT_EQ(Triggered(receiver, "Push"), c.shoves);
        EXPECT_EQ(Triggered(defender, "Push"), c.shoves);
        // A shove drives the defender back along the receiver's facing, faster than the bump alone.
        EXPECT_EQ(fastestBack > 4.0f, c.shoves) << fastestBack;
        EXPECT_FALSE(receiver.tackled);
        EXPECT_FALSE(defender.tackled);
    }
}

TEST_F(AiContact, OnlyABlockersHardContactPlaysABlockSound) {
    struct Case {
        float speed;
        bool sound;
    };
    for (const Case c : {Case{0.02f, false}, Case{4, true}}) {
        SCOPED_TRACE(c.speed);
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = PlayState::Snapped;
        PlayerAI& blocker = Add(true, 2, {0, 0, 20});
        // They start almost touching because the slow pair closes at just 0.02 + 0.02 = 0.04 yards
        // a second; a wide gap could use up the step limit before any contact.
        PlayerAI& rusher = Add(false, 1, {0, 0, 20.81f}, 180);
        for (PlayerAI* ai : {&blocker, &rusher}) {
            // Both players get a source and a clip, so the rusher's silence comes from the contact
            // rule and not from having nothing to play.
            ai->gameObject().AddComponent<engine::AudioSource>();
            ai->blockSounds = {Clip("block")};
        }
        Run(blocker, {0, 0, c.speed});
        Run(rusher, {0, 0, -c.speed});
        // The Push trigger proves that they touched, so silence in the slow case means a soft
        // contact and not a missed one.
        ASSERT_TRUE(StepUntil([&] { return Triggered(blocker, "Push"); }, 72 * 3));
        const auto own = [](PlayerAI& ai) { return ai.GetComponent<engine::AudioSource>()->isPlaying(); };
        EXPECT_EQ(own(blocker), c.sound);
        EXPECT_FALSE(own(rusher)) << "a defender's contact makes no block sound";
        EXPECT_TRUE(Triggered(rusher, "Push"));
    }
}

TEST_F(AiContact, APlayerWhoJustGotUpDoesNotTripOverADownedOpponent) {
    struct Case {
        float waitAfterGettingUp;
        bool trips;
    };
    for (const Case c : {Case{0.1f, false}, Case{1.3f, true}}) {
        SCOPED_TRACE(c.waitAfterGettingUp);
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = PlayState::Caught;
        PlayerAI& defender = Add(false, 5, {0, 0, 30}, 180);
        PlayerAI& downed = Add(true, 3, {0, 0, 28});
        // With his own step off he stays down for as long as the defender waits.
        Hold(downed);
        downed.tackled = true;
        defender.tackled = true;
        // The defender gets up through his own step, which is what gives him the immunity checked
        // next.
        ASSERT_TRUE(StepUntil([&] { return !defender.tackled; }, 72 * 3));
        EXPECT_FLOAT_EQ(defender.immunity, 1);
        ForcedVelocity& run = Run(defender, {0, 0, 0});
        const float start = c.waitAfterGettingUp;
        // From about 2 yards at 4 yards a second he needs some 0.5 s to reach the downed man.
        // Waiting 0.1 s brings him there at about 0.6, inside the immunity of 1; waiting 1.3 s
        // brings him there at about 1.8, after it has run out.
        run.velocity = [start](float t) { return t < start ? Vector3(0.0f) : Vector3(0, 0, -4); };
        Step(72 * 2);
        EXPECT_EQ(defender.tackled, c.trips);
        EXPECT_EQ(Triggered(defender, "GotTackled"), c.trips);
    }
}

TEST_F(AiContact, AFallingTeammateTakesAPlayerDownExceptWhileTheCarrierRuns) {
    struct Case {
        PlayState state;
        bool falls;
    };
    for (const Case c : {Case{PlayState::Snapped, true}, Case{PlayState::Caught, false}}) {
        SCOPED_TRACE(static_cast<int>(c.state));
        ASSERT_NO_FATAL_FAILURE(LoadScene("AiField"));
        GameManager().state = c.state;
        PlayerAI& runner = Add(false, 6, {0, 0, 30}, 180);
        // Both men are on defense, so what takes the runner down is a teammate and not an
        // opponent. He reaches him after 2 yards at 4 yards a second, about half a second.
        PlayerAI& downed = Add(false, 2, {0, 0, 28});
        Hold(downed);
        downed.tackled = true;
        Run(runner, {0, 0, -4});
        Step(72);
        EXPECT_EQ(runner.tackled, c.falls);
    }
}

TEST_F(AiContact, AStrayBallAfterTheWhistleKnocksAPlayerOver) {
    GameManager().state = PlayState::End;
    PlayerAI& player = Add(false, 6, {0, 0, 30});
    GameObject& ball = AddBall({0, 1, 27});
    auto* ballBody = ball.GetComponent<engine::Rigidbody>();
    // A loose ball has to collide for this test, so detection is switched on and a shape is added.
    // At speed 10 it crosses the 3 yards to the player in about 0.3 s.
    ballBody->SetDetectCollisions(true);
    auto& shape = ball.AddComponent<engine::SphereCollider>();
    shape.SetRadius(0.2f);
    ballBody->SetVelocity({0, 0, 10});
    ASSERT_TRUE(StepUntil([&] { return player.tackled; }, 72));
    EXPECT_TRUE(Triggered(player, "GotTackled"));
}

TEST_F(AiContact, TheHandoffReachFollowsTheHandThatHoldsTheBall) {
    GameManager().state = PlayState::Snapped;
    PlayerAI& back = Add(true, 8, {0, 0, 17});
    Hold(back);
    GameObject& reach = *GameObject::Create("Handoff Reach", &back.transform());
    auto& sphere = reach.AddComponent<engine::SphereCollider>();
    // A trigger reports overlaps without pushing the hands away. Its centre is at (0, 1, 17), and
    // a hand of radius 0.1 at the same height and depth touches it once its x is within 1.2 + 0.1
    // = 1.3.
    sphere.SetIsTrigger(true);
    sphere.SetRadius(1.2f);
    sphere.SetCenter({0, 1, 0});
    // Undoes the switch-off by Hold now that the reach is in place, because the handoff flag is
    // set by his own running step.
    back.SetEnabled(true);

    GameObject& hand = *GameObject::Create("Hand");
    hand.tag = "Hand";
    hand.transform().SetPosition({4, 1, 17});
    auto& handBody = hand.AddComponent<engine::Rigidbody>();
    handBody.SetIsKinematic(true);
    hand.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    // The counterpart hand, with neither the tag nor the ball, starts as far out on the other
    // side.
    GameObject& other = *GameObject::Create("Other Hand");
    other.transform().SetPosition({-4, 1, 17});
    auto& otherBody = other.AddComponent<engine::Rigidbody>();
    otherBody.SetIsKinematic(true);
    other.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
    BallHeldBy(hand, {0, 0, 0.1f});
    // Hold the receiver in place: his step still runs, so the reach is his own.
    back.rb->SetConstraints(engine::RigidbodyConstraints::FreezeAll);
    RunSteps(3);
    EXPECT_FALSE(back.handoff);

    // MovePosition takes effect in a physics step, so the flag is read after a few steps and not
    // straight after the call.
    otherBody.MovePosition({-0.5f, 1, 17});
    RunSteps(3);
    EXPECT_FALSE(back.handoff) << "a hand without the ball reaches for nothing";
    handBody.MovePosition({0.5f, 1, 17});
    RunSteps(3);
    EXPECT_TRUE(back.handoff);
    // The other hand is still at -0.5, inside the reach, so the flag falling shows that it follows
    // the ball's hand alone.
    handBody.MovePosition({4, 1, 17});
    RunSteps(3);
    EXPECT_FALSE(back.handoff);
}

TEST_F(AiContact, ABrokenStiffArmIsATackleByTheDefender) {
    GameManager().state = PlayState::Caught;
    PlayerAI& defender = Add(false, 4, {0, 0, 40}, 180);
    // One frame lets the new defender start before his method is called directly.
    Step();
    // No ball or hit box is in the scene: the call by itself ends the play, marks the player and
    // the defender as tackled and sets off the rumble.
    defender.BreakStiffArm();
    EXPECT_EQ(GameManager().state, PlayState::Tackled);
    EXPECT_TRUE(QBStatics().tackled);
    EXPECT_FLOAT_EQ(g_rumble, 1);
    EXPECT_TRUE(defender.tackled);
    EXPECT_TRUE(Triggered(defender, "IsTackling"));
    EXPECT_TRUE(defender.tackleAudioSource->isPlaying());
    EXPECT_EQ(defender.rb->constraints(), engine::RigidbodyConstraints::None);
}

// A data folder of its own: the game's records save themselves, never into the user's folder.
using AiCanShove = testing_support::EngineTest;

TEST_F(AiCanShove, OnlyRouteRunnersAreSparedAndOnlyBeforeTheCatch) {
    // This fixture does not run the SetUp of AiContact, so the globals are cleared and the two
    // assignments made here.
    ResetGlobalsForTesting();
    Playbook().GetAssignment(2) = Assignment(AssignmentType::Block, FieldPoint(0, -1), {});
    Playbook().GetAssignment(8) = Assignment(AssignmentType::Route, FieldPoint(5, 0), {FieldPoint(0, 10)});
    struct Case {
        PlayState state;
        int index;
        bool canShove;
    };
    // The same Snapped state gives false for index 8 and true for index 2, so the assignment
    // decides as well as the state. For the route runner, shoving is off from the snap until the
    // catch and on before and after.
    for (const Case c :
         {Case{PlayState::Start, 8, true}, Case{PlayState::Snapped, 8, false}, Case{PlayState::Thrown, 8, false},
          Case{PlayState::Caught, 8, true}, Case{PlayState::Snapped, 2, true}, Case{PlayState::Tackled, 8, true}}) {
        GameManager().state = c.state;
        // CanShove is static and works from the play state and the playbook, so no player has to
        // be created.
        EXPECT_EQ(PlayerAI::CanShove(c.index), c.canShove) << static_cast<int>(c.state) << " " << c.index;
    }
}

// The bonus round's targets: rings, the gold ring, bonus receivers and the practice statistics.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/text_label.h"
#include "game/bonus/bonus_rings.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"
#include "game/presentation/fireworks.h"
#include "tests/game/game_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;
using engine::store::Operation;

// Counts living objects by exact name. Objects already marked destroyed can still be in the
// engine's list and are skipped.
int Count(const std::string& name) {
    int n = 0;
    for (const auto& object : engine::Engine::Get().objects()) {
        if (!object->destroyed() && object->name == name) ++n;
    }
    return n;
}

// Bonus time with the ball spot at z 80, one ring and one ball. The tests call the ring's trigger
// handler themselves, so a hit needs no overlap and does not depend on where the ring was placed.
class BonusRingTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Every prefab makes an empty object bearing the prefab's own name, which is what lets
        // Count tell how many were spawned. The name is captured by value because the loop
        // variable changes.
        for (const char* name : {"Receiver", "+1", "+2", "+5", "+7"}) {
            engine::RegisterPrefab(name, [name] { return GameObject::Create(name); });
        }
        // The spot and the state are set before the ring exists, since its Start places it
        // relative to the spot.
        FieldPosition().z = 80;
        GameManager().state = PlayState::BonusTime;
        GameObject& ring = *GameObject::Create("Ring");
        ring.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
        this->ring = &ring.AddComponent<BonusRing>();
        this->ring->reciever = "Receiver";
        this->ring->plusOnePrefab = "+1";
        this->ring->plusTwoPrefab = "+2";
        // Holds the ball's object, in spite of its name; the collider is looked up again for each
        // hit.
        ballCollider = &NewBall().GetComponent<engine::SphereCollider>()->gameObject();
        StartObjects();
    }

    // Kinematic, so gravity and collisions do not move it. The tag, the collider and the Football
    // component together make it a ball that the targets accept.
    GameObject& NewBall() {
        GameObject& ball = *GameObject::Create("Bonus Ball");
        ball.tag = "Football";
        ball.AddComponent<engine::Rigidbody>().SetIsKinematic(true);
        ball.AddComponent<engine::SphereCollider>().SetRadius(0.1f);
        ball.AddComponent<Football>().isBonusBall = true;
        return ball;
    }

    // Runs a frame without game time: what was just made starts and nothing moves.
    void StartObjects() {
        // Saved and put back instead of being set to 1, so a scale chosen by a test survives.
        const float scale = engine::Time::timeScale;
        engine::Time::timeScale = 0;
        Step();
        engine::Time::timeScale = scale;
    }
    // Tests the condition before each frame, so it runs no frame when the condition already holds.
    // The extra test at the end catches a condition met by the last frame allowed; false means the
    // limit ran out.
    bool StepUntil(const std::function<bool()>& done, int maxFrames) {
        for (int frame = 0; frame < maxFrames; ++frame) {
            if (done()) return true;
            Step();
        }
        return done();
    }

    // Enters the handler directly with the ball's sphere collider, which therefore must exist on
    // the object passed in.
    void Hit(BonusRing& target, GameObject& ball) { target.OnTriggerEnter(*ball.GetComponent<engine::SphereCollider>()); }
    void Hit() { Hit(*ring, *ballCollider); }
    // Turns seconds into frames of 1/72 second, cutting off the fraction and adding one so the
    // wait is not short: 1.05 seconds is 75.6 frames and becomes 76.
    void Wait(float seconds) { Step(static_cast<int>(seconds / (1.0f / 72.0f)) + 1); }

    BonusRing* ring = nullptr;
    GameObject* ballCollider = nullptr;
};

// The first fields set up a case, the last row holds the totals expected at its end, so a case
// with two hits lists the sum of both.
struct RingCase {
    const char* name;
    bool practice;
    int streakBefore;
    float secondHitAfter;  // seconds after the first hit; below 0: no second hit
    int score, streak, receivers, plusOnes, plusTwos, ringsHit;
};

TEST_F(BonusRingTest, RingHitsScoreByStreakCountOnceAWindowAndBringReceivers) {
    // The hit itself raises the streak before it is judged: a streak of 3 becomes 4 and pays 2,
    // and 4 becomes 5 and brings a receiver. Practice keeps the streak and the pop-ups but pays
    // nothing.
    const std::vector<RingCase> cases{
        {"a hit counts a completion and 1 point", false, 0, -1, 1, 1, 0, 1, 0, 0},
        {"a hit while the ring spins counts nothing", false, 0, 0.5f, 1, 1, 0, 1, 0, 0},
        {"after the reset window it counts again", false, 0, 1.05f, 2, 2, 0, 2, 0, 0},
        {"the third in a row still pays 1", false, 2, -1, 1, 3, 0, 1, 0, 0},
        {"the fourth pays 2", false, 3, -1, 2, 4, 0, 0, 1, 0},
        {"the fifth brings a bonus receiver", false, 4, -1, 2, 5, 1, 0, 1, 0},
        {"the tenth brings another", false, 9, -1, 2, 10, 1, 0, 1, 0},
        {"practice: no points, counted in the statistics", true, 0, -1, 0, 1, 0, 1, 0, 1},
        {"practice: the fifth brings no receiver", true, 4, -1, 0, 5, 0, 0, 1, 1},
    };
    for (const RingCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Rebuilds the scene for each case, so counts of spawned objects start from zero. The pair
        // is balanced: the framework ran SetUp before the test and runs TearDown after it.
        TearDown();
        SetUp();
        GameManagerRecord& gm = GameManager();
        gm.practiceMode = c.practice;
        gm.CompletionStreak = c.streakBefore;
        Hit();
        // The second hit comes either inside the reset window of about a second (0.5) or just past
        // it (1.05).
        if (c.secondHitAfter >= 0) {
            Wait(c.secondHitAfter);
            Hit();
        }
        Step();
        EXPECT_EQ(gm.score(), c.score);
        EXPECT_EQ(gm.totalScore, c.score);
        EXPECT_EQ(gm.CompletionStreak, c.streak);
        EXPECT_EQ(Count("Receiver"), c.receivers);
        EXPECT_EQ(Count("+1"), c.plusOnes);
        EXPECT_EQ(Count("+2"), c.plusTwos);
        EXPECT_EQ(RingCounterStatics().ringsHit, c.ringsHit);
        EXPECT_TRUE(ballCollider->GetComponent<Football>()->complete);
    }
}

TEST_F(BonusRingTest, ARingIsPlacedAroundTheBallSpotAndMovesOnlyWhenItsSpinEnds) {
    // Calls Start again and again to sample many placements, as a single one could land inside the
    // limits by chance.
    for (int i = 0; i < 50; ++i) {
        ring->Start();
        const Vector3 at = ring->transform().position();
        EXPECT_LE(std::abs(at.x - FieldPosition().x()), 15.0f);
        EXPECT_GE(at.y, 1.5f);
        EXPECT_LE(at.y, 5.5f);
        // Between 5 and 25 ahead of the spot at z 80.
        EXPECT_GE(at.z, 85.0f);
        EXPECT_LE(at.z, 105.0f);
    }
    const Vector3 before = ring->transform().position();
    Hit();
    // 65 frames, about 0.90 seconds, so the spin is still running. The later 0.2 adds 15 frames,
    // which makes about 1.11 seconds and takes it past the end.
    Wait(0.9f);
    EXPECT_EQ(ring->transform().position(), before) << "it spins in place";
    EXPECT_NE(ring->transform().rotation(), engine::math::kIdentity);
    Wait(0.2f);
    EXPECT_NE(ring->transform().position(), before) << "moved once the spin ended";
    EXPECT_EQ(ring->transform().rotation(), engine::math::kIdentity) << "upright again";
}

TEST_F(BonusRingTest, OnlyAFootballCounts) {
    GameObject& other = *GameObject::Create("Helmet");
    other.AddComponent<engine::SphereCollider>();
    Hit(*ring, other);
    EXPECT_EQ(GameManager().CompletionStreak, 0);
    // A timer still at zero shows that the rejected object did not start a spin either, which
    // would have blocked the next real hit.
    EXPECT_EQ(ring->resetTimer(), 0);
}

// Adds a gold ring next to the plain one. The component sits on a parent that stays active, and
// what is shown and hidden is its child, so the ring can still be called up while it is hidden.
class GoldRingTest : public BonusRingTest {
protected:
    void SetUp() override {
        BonusRingTest::SetUp();
        GameObject& ring = *GameObject::Create("Gold Ring");
        ring.AddComponent<engine::BoxCollider>().SetIsTrigger(true);
        GameObject& visible = *GameObject::Create("Gold", &ring.transform());
        visible.SetActive(false);
        gold = &ring.AddComponent<BonusRingGold>();
        gold->gold = &visible;
        gold->reciever = "Receiver";
        gold->plusFivePrefab = "+5";
        // A second frame without game time, as the one in the base SetUp ran before the gold ring
        // existed.
        StartObjects();
    }
    void HitGold(GameObject& ball) { gold->OnTriggerEnter(*ball.GetComponent<engine::SphereCollider>()); }

    BonusRingGold* gold = nullptr;
};

TEST_F(GoldRingTest, ItWaitsForABonusTouchdownThenBouncesBetweenItsLimits) {
    HitGold(*ballCollider);
    EXPECT_EQ(GameManager().score(), 0) << "hidden, it counts nothing";
    BonusRingGold::TriggerTD();
    ASSERT_TRUE(gold->gold->activeSelf());
    const float startX = gold->transform().position().x;
    // It starts at the limit it is heading away from: direction 1 gives -9, direction -1 gives 9.
    EXPECT_FLOAT_EQ(startX, -float(gold->dir()) * 9) << "it enters from one side";
    float lowest = 1e9f, highest = -1e9f;
    // Eight seconds of frames, which have to be enough to touch both limits. The checks below
    // bound it on both sides, so falling short and overshooting by more than 0.1 both fail.
    for (int i = 0; i < 72 * 8; ++i) {
        Step();
        lowest = std::min(lowest, gold->transform().position().x);
        highest = std::max(highest, gold->transform().position().x);
    }
    EXPECT_NEAR(lowest, -9, 0.1f);
    EXPECT_NEAR(highest, 9, 0.1f);
}

TEST_F(GoldRingTest, APassThroughPaysFiveEvenInPracticeAndASecondGoldRingUnlocksTwoRings) {
    GameManager().practiceMode = true;
    BonusRingGold::TriggerTD();
    // A ball of its own, so the ring count of the shared ball is still zero when its first pass
    // comes.
    HitGold(NewBall());
    EXPECT_EQ(GameManager().score(), 5) << "also in practice";
    Wait(1.05f);
    GameManager().practiceMode = false;
    // Back to zero, so the next 5 can come from the second pass alone.
    GameManager().SetScore(0);
    BonusRingGold::TriggerTD();
    HitGold(*ballCollider);
    EXPECT_EQ(GameManager().score(), 5);
    EXPECT_EQ(Count("+5"), 2) << "one pop-up a pass";
    EXPECT_EQ(ballCollider->GetComponent<Football>()->goldRingsHit, 1);
    Wait(1.05f);
    EXPECT_FALSE(gold->gold->activeSelf()) << "hidden after its spin, until the next touchdown";
    // Must leave the ball's ring count alone as well: the count is 1 before this hit and exactly 2
    // after the next real one.
    HitGold(*ballCollider);
    EXPECT_EQ(GameManager().score(), 5) << "hidden again";
    BonusRingGold::TriggerTD();
    HitGold(*ballCollider);
    Pump();
    EXPECT_EQ(ballCollider->GetComponent<Football>()->goldRingsHit, 2);
    const std::vector<std::string> unlocked = SentNames(Operation::UnlockAchievement);
    // Looks for the name among all unlocks sent, since others may be in the list.
    EXPECT_NE(std::find(unlocked.begin(), unlocked.end(), "TwoRings"), unlocked.end());
}

TEST_F(GoldRingTest, EveryFifthCompletionThroughItBringsAReceiverAlsoInPractice) {
    GameManager().practiceMode = true;
    // One short of five, so the hit makes the streak 5. The plain ring brings no receiver in
    // practice at this count; the gold one does.
    GameManager().CompletionStreak = 4;
    BonusRingGold::TriggerTD();
    HitGold(*ballCollider);
    Step();
    EXPECT_EQ(Count("Receiver"), 1);
}

// Adds a physics world for the receiver to run in, and counts the fireworks and bonus touchdowns
// he sets off.
class BonusPlayerTest : public BonusRingTest {
protected:
    void TearDown() override {
        // The world was built on the engine, so it goes before the base class takes the scene
        // down.
        world.reset();
        BonusRingTest::TearDown();
    }
    BonusPlayer& NewReceiver() {
        GameObject& body = *GameObject::Create("Bonus Receiver");
        auto& rb = body.AddComponent<engine::Rigidbody>();
        // Without gravity he needs no ground under him to keep his height while he runs.
        rb.SetUseGravity(false);
        body.AddComponent<engine::CapsuleCollider>();
        auto& receiver = body.AddComponent<BonusPlayer>();
        receiver.plusSevenPrefab = "+7";
        // Starts him without game time, so a test can check where he begins before he has moved.
        StartObjects();
        return receiver;
    }
    // Reports a contact by hand. The ball's object is the one field filled in, so no actual
    // collision has to take place.
    static void Catch(BonusPlayer& receiver, GameObject& ball) {
        engine::Collision collision;
        collision.gameObject = &ball;
        receiver.OnCollisionEnter(collision);
    }
    int Launches() const { return launches; }
    void SetUp() override {
        BonusRingTest::SetUp();
        // Built after the base SetUp, which it needs for the engine.
        world = std::make_unique<engine::PhysicsWorld>(engine());
        FireworkLauncherStatics().OnLaunch.Add(this, "Count", [this] { ++launches; });
        BonusRingGoldStatics().OnBonusTD.Add(this, "Count", [this] { ++touchdowns; });
    }
    std::unique_ptr<engine::PhysicsWorld> world;
    int launches = 0;
    int touchdowns = 0;
};

TEST_F(BonusPlayerTest, HeRunsDownfieldAtHisTopSpeedAndVanishesInTheEndZoneWithoutFireworksUncaught) {
    BonusPlayer& receiver = NewReceiver();
    EXPECT_NEAR(receiver.transform().position().z, 80, 1e-4f);
    EXPECT_LE(std::abs(receiver.transform().position().x), 4.0f);
    Wait(1.5f);
    const float speed = receiver.GetComponent<engine::Rigidbody>()->velocity().z;
    EXPECT_GT(speed, 8.0f);
    EXPECT_LT(speed, 9.05f);
    // From 80 to 100 is 20 units, under three seconds at 8 or more a second, so five seconds leave
    // room for the run-up.
    ASSERT_TRUE(StepUntil([&] { return receiver.transform().position().z >= 100; }, 72 * 5));
    // Tells whether the object still exists. The plain reference to the receiver must not be used
    // once he has been destroyed.
    engine::Ref<GameObject> body(receiver.gameObject());
    Wait(1.1f);
    EXPECT_FALSE(body) << "gone a second after reaching the end zone";
    EXPECT_EQ(launches, 0);
    EXPECT_EQ(touchdowns, 0);
}

TEST_F(BonusPlayerTest, ACatchScoresSevenOnceAndHisTouchdownSendsFireworksAndTheGoldRing) {
    BonusPlayer& receiver = NewReceiver();
    Catch(receiver, *ballCollider);
    // The same ball touching him again must add nothing: 7 points and not 14, a streak of 1 and
    // one pop-up.
    Catch(receiver, *ballCollider);
    Step();
    EXPECT_TRUE(receiver.caught());
    EXPECT_EQ(GameManager().score(), 7);
    EXPECT_EQ(GameManager().CompletionStreak, 1);
    EXPECT_EQ(Count("+7"), 1);
    EXPECT_EQ(receiver.maxSpeed, 45);
    ASSERT_TRUE(StepUntil([&] { return receiver.transform().position().z >= 100; }, 72 * 5));
    // The wait above stops on the frame in which he crosses the line; these frames let the
    // touchdown be handled, and still one launch and one touchdown are expected.
    Step(2);
    EXPECT_EQ(launches, 1);
    EXPECT_EQ(touchdowns, 1);
}

// Needs no rings or balls: the tests write the shared statistics directly and watch the board.
class RingCounterTest : public GameTest {};

TEST_F(RingCounterTest, HitsPerMinuteShowFromTheFifteenthRingFifteenInThirtySecondsGiveThirty) {
    GameObject& board = *GameObject::Create("Board");
    auto& counter = board.AddComponent<RingCounter>();
    std::vector<engine::TextLabel*> labels;
    for (const char* name : {"Rings", "Streak", "HPM", "Best"}) {
        labels.push_back(&GameObject::Create(name)->AddComponent<engine::TextLabel>());
    }
    counter.ringsHitCounter = labels[0];
    counter.streakCounter = labels[1];
    counter.hitsPerMinuteCounter = labels[2];
    counter.highestHPMDisplay = labels[3];
    // A leftover from an earlier session, put in before the board has started.
    RingCounterStatics().ringsHit = 9;
    Step();
    EXPECT_EQ(RingCounterStatics().ringsHit, 0) << "cleared when it starts";

    // The first ring sets the start of the measured time, so the frame below is the moment the 30
    // seconds are counted from.
    RingCounterStatics().ringsHit = 1;
    RingCounterStatics().highestStreak = 1;
    Step();
    EXPECT_EQ(labels[0]->text, "1");
    EXPECT_EQ(labels[1]->text, "1");
    // 14 more rings over the next 30 seconds, the 15th on the dot.
    for (int frame = 1; frame < 72 * 30; ++frame) {
        // Integer division spreads the rings evenly: the second comes at frame 155 (2170 / 2160 is
        // 1), and the last frame, 2159, still gives 1 + 13 = 14, so the 15th is left for after the
        // loop.
        RingCounterStatics().ringsHit = 1 + frame * 14 / (72 * 30);
        Step();
        // Stops at the first wrong frame instead of reporting the same failure for all that
        // follow.
        ASSERT_EQ(labels[2]->text, "") << "no figure before the 15th ring, frame " << frame;
    }
    RingCounterStatics().ringsHit = 15;
    // Frame 2160 after the first ring, exactly 30 seconds: 15 rings in half a minute make 30 a
    // minute.
    Step();
    EXPECT_EQ(labels[0]->text, "15");
    EXPECT_EQ(labels[2]->text, "30.00");
    EXPECT_EQ(labels[3]->text, "30.00");
    EXPECT_FLOAT_EQ(RingCounterStatics().highestHPM, 30.0f);
    // Two more seconds without a ring stretch the time to 32 seconds, and 15 rings over that are
    // about 28 a minute.
    Step(72 * 2);
    EXPECT_NE(labels[2]->text, "30.00") << "the figure falls while no ring is hit";
    EXPECT_EQ(labels[3]->text, "30.00") << "the best stays";
}

}  // namespace

// The bonus round on the real fields: its targets wait hidden until bonus time, a fast ball through
// a ring never passes unseen, the hands make bonus balls, and the stadium's fireworks and panels.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "content/field_scene.h"
#include "content/logos.h"
#include "engine/core/engine.h"
#include "engine/physics/physics.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/text_label.h"
#include "game/bonus/bonus_rings.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/modes/conference.h"
#include "game/play/football.h"
#include "game/presentation/fireworks.h"
#include "game/presentation/pop_up_system.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/scene_fixture.h"

namespace {

using engine::GameObject;
using engine::Vector3;

// Takes at most one component from each object and skips those marked destroyed, which can still
// be in the engine's list. Inactive objects are included, which is how the hidden rings are found.
// The pointers are not owning, so the tests ask again after steps that may destroy objects.
template <class T>
std::vector<T*> All() {
    std::vector<T*> found;
    for (const auto& object : engine::Engine::Get().objects()) {
        if (object->destroyed()) continue;
        if (T* component = object->GetComponent<T>()) found.push_back(component);
    }
    return found;
}

class BonusFieldTest : public testing_support::SceneTest {
protected:
    // Runs only ten frames and does not wait for the fade; a test that needs the field faded in
    // waits for that itself.
    void LoadField(const std::string& name) {
        GameManager().NewGame();
        ASSERT_NO_FATAL_FAILURE(LoadScene(name));
        Step(10);
    }
    // Bonus time as a win begins it: the ball on the 80, the clock running.
    void BeginBonusTime() {
        // The spot is set before Reset, so the reset works from the 80. The rings are later
        // expected from 85 to 105, which is 5 to 25 yards beyond it.
        FieldPosition().z = 80;
        FieldPosition().Reset();
        GameManager().state = PlayState::BonusTime;
        GameManager().timeLeft = 30;
        Step(2);
    }
};

TEST_F(BonusFieldTest, EveryKindOfFieldHoldsTheTargetsHiddenUntilBonusTime) {
    std::vector<std::string> names{content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot}),
                                   content::FieldSceneName({content::StadiumKind::BonusStadium1, 0, LeagueType::Pro})};
    for (const content::FieldKind kind : {content::FieldKind::Practice, content::FieldKind::PracticeQBChallenge,
                                          content::FieldKind::PracticeFieldGoalChallenge})
        names.push_back(content::FieldSceneName({content::StadiumKind::Home, 0, LeagueType::Bot, kind}));
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        ASSERT_NO_FATAL_FAILURE(LoadField(name));
        // Fatal, like the two checks below, because the test goes on to take the front of the gold
        // ring list, which must not be empty.
        ASSERT_EQ(All<BonusRing>().size(), 3u);
        ASSERT_EQ(All<BonusRingGold>().size(), 1u);
        ASSERT_EQ(All<BallLauncher>().size(), 1u);
        for (BonusRing* ring : All<BonusRing>()) EXPECT_FALSE(ring->gameObject().activeInHierarchy());
        EXPECT_EQ(All<FireworkLauncher>().size(), 4u);
        EXPECT_EQ(All<PopUpSystem>().size(), 1u);
        EXPECT_EQ(All<BonusPointPopup>().size(), 1u);
        // The kind of field is read from the scene's name, so this relies on FieldSceneName
        // putting "Practice" in the name of each practice field and of no other.
        const bool practice = name.find("Practice") != std::string::npos;
        EXPECT_EQ(All<RingCounter>().size(), practice ? 1u : 0u);
        for (Hand* hand : All<Hand>()) EXPECT_EQ(hand->bonusFootball, "BonusFootball");

        // The rings are fetched again after this call, and their places are checked only now,
        // since they are set out for bonus time.
        BeginBonusTime();
        for (BonusRing* ring : All<BonusRing>()) {
            EXPECT_TRUE(ring->gameObject().activeInHierarchy());
            const Vector3 at = ring->transform().position();
            EXPECT_GE(at.z, 85.0f) << "placed downfield of the ball spot";
            EXPECT_LE(at.z, 105.0f);
        }
        EXPECT_FALSE(All<BonusRingGold>().front()->gold->activeSelf()) << "the gold ring waits for a touchdown";
        EXPECT_TRUE(Errors().empty()) << Errors().front();
    }
}

struct PassCase {
    const char* name;
    Vector3 from;  // relative to the ring's centre
    Vector3 velocity;
    bool counts;
};

TEST_F(BonusFieldTest, ABallAtTwentySixYardsASecondThroughARingIsSeenEdgeOnAndFaceOn) {
    ASSERT_NO_FATAL_FAILURE(LoadField(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
    BeginBonusTime();
    // The near-rim ball passes 0.9 to the side and 0.9 down, about 1.27 from the centre, and the
    // miss passes at 1.6. The edge of what counts must therefore lie between the two.
    const std::vector<PassCase> cases{
        {"face-on through the middle", {0, 0, -3}, {0, 0, 26}, true},
        {"face-on near the rim", {0.9f, -0.9f, -3}, {0, 0, 26}, true},
        {"edge-on across the opening", {-3, 0, 0}, {26, 0, 0}, true},
        {"edge-on from above", {0, 3, 0}, {0, -26, 0}, true},
        {"face-on past the rim", {0, 1.6f, -3}, {0, 0, 26}, false},
    };
    // Each pass from a few starting points a fraction of a step apart, so the ball meets the thin
    // opening at every phase of the physics steps.
    for (const PassCase& c : cases) {
        // At 26 yards a second and 72 frames a second the ball covers about 0.36 yards a frame.
        // Offsets from 0 to 0.39 thus span a little more than one frame of travel.
        for (const float phase : {0.0f, 0.13f, 0.26f, 0.39f}) {
            SCOPED_TRACE(std::string(c.name) + ", phase " + std::to_string(phase));
            // One ring alone on the field, far from the others.
            BonusRing& ring = *All<BonusRing>().front();
            // The other rings are parked below the field, so only the ring under test can add to
            // the tally.
            for (BonusRing* other : All<BonusRing>()) {
                if (other != &ring) other->transform().SetPosition({40, -20, 0});
            }
            // A ring that was just hit has to wait out its timer before it can count again, and
            // the same ring is used for each pass.
            ASSERT_TRUE(StepUntil([&] { return ring.resetTimer() <= 0; }, 150));
            Step();
            // Put back in the same place and facing the same way for each pass, so the offsets in
            // the cases keep their meaning. The step after it lets the move take hold before the
            // ball appears.
            ring.transform().SetPosition({0, 3.5f, 95});
            ring.transform().SetRotation(engine::math::kIdentity);
            Step();
            // The tally runs on from pass to pass, so the difference is what gets checked and not
            // the total.
            const int before = BonusTally().ringsHit;
            // The phase moves the start back against the direction of flight. Face-on through the
            // middle with phase 0.26, the ball starts at z = 95 - 3 - 0.26 = 91.74.
            const Vector3 from = ring.transform().position() + c.from - engine::math::Normalized(c.velocity) * phase;
            GameObject* ball = engine::Instantiate("BonusFootball", from, engine::math::LookRotation(c.velocity, {0, 1, 0}));
            ASSERT_NE(ball, nullptr);
            auto* body = ball->GetComponent<engine::Rigidbody>();
            // A kinematic body is not carried along by its velocity, so this is switched off
            // first. Gravity goes too, keeping the path straight and the distance from the centre
            // as the case gives it.
            body->SetIsKinematic(false);
            body->SetUseGravity(false);
            body->SetVelocity(c.velocity);
            // Thirty frames carry the ball nearly 11 yards, well past a ring that is 3 away. It
            // counts once at most, so a ball seen twice would fail as well.
            Step(30);
            EXPECT_EQ(BonusTally().ringsHit - before, c.counts ? 1 : 0);
            // The step after Destroy clears the ball away before the next pass begins.
            engine::Destroy(ball);
            Step();
        }
    }
}

TEST_F(BonusFieldTest, APullOfTheTriggerInBonusTimePutsABonusBallInTheHand) {
    ASSERT_NO_FATAL_FAILURE(LoadField(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
    ASSERT_TRUE(StepUntil([] { return SceneLoaderStatics().doneFading; }, 72 * 5)) << "the field has faded in";
    BeginBonusTime();
    GameManager().clockStopped = false;
    auto& right = xr().input(engine::xr::Side::Right);
    right.tracked = true;
    right.position = {0.3f, 1.4f, 0.3f};
    // The hand is tracked and in place for two frames before the trigger goes down, so the pull is
    // a fresh one from a hand already there.
    Step(2);
    right.indexTrigger = 1;
    Step(3);
    GameObject* held = nullptr;
    // Looks through both hands, as the list does not tell which one is the right.
    for (Hand* hand : All<Hand>()) {
        if (hand->heldObject) held = hand->heldObject.get();
    }
    ASSERT_NE(held, nullptr);
    const Football* ball = held->GetComponent<Football>();
    ASSERT_NE(ball, nullptr);
    EXPECT_TRUE(ball->isBonusBall);
    EXPECT_TRUE(held->CompareTag("Football"));
}

// The practice board is read from the passer's spot, nearly thirty yards off: each line of it
// stands at least three quarters of a degree tall there, as a headset or the window can show it.
TEST_F(BonusFieldTest, ThePracticeBoardsLinesAreTallEnoughToReadFromThePasser) {
    ASSERT_NO_FATAL_FAILURE(LoadField(
        content::FieldSceneName({content::StadiumKind::Home, 0, LeagueType::Bot, content::FieldKind::Practice})));
    BeginBonusTime();
    ASSERT_EQ(All<RingCounter>().size(), 1u);
    const engine::Transform& board = All<RingCounter>().front()->transform();
    const GameObject* head = engine::FindWithTag("MainCamera");
    ASSERT_NE(head, nullptr);
    int lines = 0;
    for (engine::TextLabel* label : All<engine::TextLabel>()) {
        // The list holds the labels of the whole scene, so those not under the board are passed
        // over.
        if (!label->transform().IsChildOf(board)) continue;
        ++lines;
        const float distance = engine::math::Distance(label->transform().position(), head->transform().position());
        // The font size is in hundredths of a yard, and 57.29578 turns radians into degrees. At 30
        // yards a line needs a size of about 39.3 to reach 0.75 degrees.
        const float degrees = std::atan(label->fontSize / 100 / distance) * 57.29578f;
        EXPECT_GE(degrees, 0.75f) << label->gameObject().name << " at " << distance << " yd";
    }
    // Without this count the test would pass if no label had been found under the board.
    EXPECT_EQ(lines, 8) << "four labels and their figures";
}

TEST_F(BonusFieldTest, ATouchdownSendsARocketFromEveryLauncherAndAnUnlockShowsOnAPanel) {
    ASSERT_NO_FATAL_FAILURE(LoadField(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
    ASSERT_NE(FootballLinkage().launchFireworks, nullptr);
    FootballLinkage().launchFireworks();
    // Checked with no step in between, so the rockets must exist as soon as the call returns.
    EXPECT_EQ(All<Firework>().size(), 4u);
    Step(72 * 3);
    int bursting = 0;
    // The pointer is tested before it is used, so a rocket without a burst adds 0 and shows up as
    // a count below 4.
    for (Firework* rocket : All<Firework>()) bursting += rocket->explosion && rocket->explosion->isPlaying();
    EXPECT_EQ(bursting, 4);
    Step(72 * 5);
    EXPECT_TRUE(All<Firework>().empty()) << "gone after their bursts";

    // The first team is used so that its logo can be compared below with the texture for index 0.
    PopUpSystem::QueueMessage(Conference().teams.front().logo, "Unlocked!", " ");
    Step(2);
    ASSERT_EQ(All<PopUpMessage>().size(), 1u);
    EXPECT_EQ(All<PopUpMessage>().front()->title->text, "Unlocked!");
    const engine::SpritePtr icon = All<PopUpMessage>().front()->icon->sprite;
    ASSERT_NE(icon, nullptr);
    EXPECT_EQ(icon->texture, content::LogoTexture(0, true)) << "the unlocked team's own logo";
    Step(72 * 4);
    EXPECT_TRUE(All<PopUpMessage>().empty()) << "the panel removes itself";
}

}  // namespace

namespace {

// The testing launcher: "Fire1" (the right controller's first face button) sends a bonus ball off
// over the ball spot, downfield and up.
TEST_F(BonusFieldTest, TheTestingLauncherSendsABonusBallOnFire1) {
    ASSERT_NO_FATAL_FAILURE(LoadField(content::FieldSceneName({content::StadiumKind::Home, 2, LeagueType::Bot})));
    BeginBonusTime();
    // Footballs may already be on the field, so the launch is judged by the count going up by one.
    const std::size_t before = All<Football>().size();
    xr().input(engine::xr::Side::Right).buttonOne = true;
    // The button is down for a single frame, and the check for exactly one more ball means that
    // one press may not launch two.
    Step();
    xr().input(engine::xr::Side::Right).buttonOne = false;
    Step(5);
    std::vector<Football*> balls = All<Football>();
    ASSERT_EQ(balls.size(), before + 1);
    Football* launched = nullptr;
    // The new ball is told from the field's own by its bonus flag and not by its place in the
    // list.
    for (Football* ball : balls) {
        if (ball->isBonusBall) launched = ball;
    }
    ASSERT_NE(launched, nullptr);
    const Vector3 velocity = launched->GetComponent<engine::Rigidbody>()->velocity();
    EXPECT_GT(velocity.z, 3) << "downfield";
    EXPECT_GT(velocity.y, 0) << "and up";
}

}  // namespace

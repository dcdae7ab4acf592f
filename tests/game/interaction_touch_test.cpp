// What a hand touches: the nearest touchable object glows and the hand shows its hover model;
// buttons click once per press; a hand that runs into a defender shoves him.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/render/renderer.h"
#include "game/ai/player_ai.h"
#include "game/core/game_manager.h"
#include "game/modes/conference.h"
#include "game/play/qb.h"
#include "tests/game/hand_fixture.h"

using engine::Vector3;
using engine::xr::Side;

namespace {

// Counts clicks instead of reacting to them, so a test can tell one click per press from a click
// on each frame the trigger stays down.
class CountingButton : public Clickable {
public:
    void OnClick() override { ++clicks; }
    int clicks = 0;
};

}  // namespace

class HandTouchTest : public HandSceneTest {
protected:
    // The base fixture has to be set up first. The callback already uses rightHand, so the hand
    // must exist by the time the scene loader calls it. A fatal failure inside the loader would
    // only leave the loader, so the macro is what stops SetUp too. The two props stand 0.2 apart
    // on the z axis, which puts the point of equal distance at z = 0.7.
    void SetUp() override {
        HandSceneTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM, [this] {
            near = &AddGlowingProp("Near", {0, 1, 0.6f});
            far = &AddGlowingProp("Far", {0, 1, 0.8f});
            neutral = engine::GameObject::Create("NeutralModel", &rightHand->transform());
            hover = engine::GameObject::Create("HoverModel", &rightHand->transform());
            rightHand->neutralHand = engine::Ref<engine::GameObject>(neutral);
            rightHand->hoverHand = engine::Ref<engine::GameObject>(hover);
        }));
    }

    // A prop whose painted part is a child, so the glow has to reach down the tree.
    Pickupable& AddGlowingProp(const std::string& name, const Vector3& at) {
        // The shell has to be child 0 of the prop because RendererOf finds it by index. Anything a
        // test hangs on the prop later, such as a hold, comes after it.
        Pickupable& prop = AddProp(name, at);
        auto* paintedPart = engine::GameObject::Create(name + "Shell", &prop.transform());
        auto& renderer = paintedPart->AddComponent<engine::MeshRenderer>();
        renderer.SetSharedMaterial(std::make_shared<engine::Material>(name + "Paint"));
        prop.highlight = engine::Ref<engine::Transform>(prop.transform());
        return prop;
    }
    static engine::MeshRenderer& RendererOf(const Pickupable& prop) {
        return *prop.transform().GetChild(0)->gameObject().GetComponent<engine::MeshRenderer>();
    }
    // Reads the shared material, which is whatever the renderer draws with right now. Asking for
    // material() instead would give the renderer a copy of its own and disturb the paint
    // comparisons in the tests.
    static bool Glows(const Pickupable& prop) {
        return RendererOf(prop).sharedMaterial()->GetColor("_EmissionColor") == Interactable::HIGHLIGHT_EMISSION;
    }
    // The controller jumps to the new place in one go; the three frames after it give the hand
    // time to follow and to work out again what it touches.
    void MoveRightHand(const Vector3& to) {
        rightController().position = to;
        Step(3);
    }

    Pickupable* near = nullptr;
    Pickupable* far = nullptr;
    engine::GameObject* neutral = nullptr;
    engine::GameObject* hover = nullptr;
};

TEST_F(HandTouchTest, TheNearestTouchedObjectGlowsUntilTheHandLeavesIt) {
    // Both paints are remembered before anything is touched, so later checks can compare pointers
    // and prove that the very same material came back, not one that merely looks alike.
    const engine::MaterialPtr nearPaint = RendererOf(*near).sharedMaterial();
    const engine::MaterialPtr farPaint = RendererOf(*far).sharedMaterial();
    // At z = 0.45 the hand is 0.15 from the near prop and 0.35 from the far one.
    MoveRightHand({0, 1, 0.45f});
    EXPECT_EQ(rightHand->closestTouched.get(), &near->gameObject());
    EXPECT_TRUE(Glows(*near));
    EXPECT_FALSE(Glows(*far));
    EXPECT_TRUE(hover->activeSelf());
    EXPECT_FALSE(neutral->activeSelf());
    EXPECT_EQ(nearPaint->GetColor("_EmissionColor"), (engine::Color{0, 0, 0, 1})) << "the shared paint is left alone";

    // Touching both, equally far: the first one stays; nearer to the second: it takes over.
    MoveRightHand({0, 1, 0.7f});
    EXPECT_EQ(rightHand->closestTouched.get(), &near->gameObject());
    // At 0.72 the near prop is 0.12 away and the far one 0.08, so two centimetres past the middle
    // are enough to hand the glow over.
    MoveRightHand({0, 1, 0.72f});
    EXPECT_EQ(rightHand->closestTouched.get(), &far->gameObject());
    EXPECT_FALSE(Glows(*near));
    EXPECT_EQ(RendererOf(*near).sharedMaterial(), nearPaint) << "the old paint is back";
    EXPECT_TRUE(Glows(*far));
    EXPECT_EQ(near->highlightCount, 0);
    EXPECT_EQ(far->highlightCount, 1);

    // Half a unit beyond the far prop, the hand is out of reach of both, so the glow, the count
    // and the remembered materials must all be gone and the neutral hand shown again.
    MoveRightHand({0, 1, 1.3f});
    EXPECT_FALSE(rightHand->closestTouched);
    EXPECT_EQ(RendererOf(*far).sharedMaterial(), farPaint);
    EXPECT_EQ(far->highlightCount, 0);
    EXPECT_TRUE(far->BaseMaterials.empty());
    EXPECT_TRUE(neutral->activeSelf());
    EXPECT_FALSE(hover->activeSelf());
}

TEST_F(HandTouchTest, AnObjectPaintedInItsOwnColourStopsGlowingWhenLeft) {
    // Painted for its team: the renderer already draws with a copy of its own.
    const engine::MaterialPtr teamPaint = RendererOf(*near).material();
    const engine::Color red{1, 0, 0, 1};
    teamPaint->SetColor("_Color", red);
    MoveRightHand({0, 1, 0.45f});
    ASSERT_EQ(rightHand->closestTouched.get(), &near->gameObject());
    EXPECT_TRUE(Glows(*near));
    EXPECT_EQ(RendererOf(*near).sharedMaterial()->GetColor("_Color"), red) << "glowing in its own colour";

    MoveRightHand({0, 1, 1.3f});
    EXPECT_FALSE(rightHand->closestTouched);
    EXPECT_FALSE(Glows(*near));
    // It must be the renderer's own copy that returns. Falling back to the paint shared before the
    // copy was made would lose the team's red.
    EXPECT_EQ(RendererOf(*near).sharedMaterial(), teamPaint);
    EXPECT_EQ(teamPaint->GetColor("_Color"), red);
}

TEST_F(HandTouchTest, TwoHandsOnOneObjectKeepItGlowingUntilBothLeave) {
    MoveRightHand({0, 1, 0.45f});
    // The left hand stops 0.13 from the near prop, so both hands have it as their nearest object.
    // The count goes up once per hand, and the glow ends only when it is back at zero.
    leftController().position = {0, 1, 0.47f};
    Step(3);
    EXPECT_EQ(near->highlightCount, 2);
    MoveRightHand({0, 1, 1.3f});
    EXPECT_TRUE(Glows(*near)) << "the left hand still touches it";
    leftController().position = {0, 1, 1.3f};
    Step(3);
    EXPECT_FALSE(Glows(*near));
    EXPECT_EQ(near->highlightCount, 0);
}

TEST_F(HandTouchTest, AGrabbedObjectStopsGlowingAndItsHoldReplacesTheHandModel) {
    auto* hold = engine::GameObject::Create("RightGrip", &near->transform());
    // The hold starts hidden, so seeing it active after the trigger pull proves that the grab
    // switched it on.
    hold->SetActive(false);
    near->rightHandHold = engine::Ref<engine::GameObject>(hold);
    MoveRightHand({0, 1, 0.45f});
    PullTrigger(Side::Right, 0.9f);
    EXPECT_EQ(near->actor.get(), &rightHand->transform());
    EXPECT_FALSE(Glows(*near));
    // A held object no longer counts as touched, which is why its glow ends although the hand has
    // not moved.
    EXPECT_FALSE(rightHand->closestTouched);
    EXPECT_TRUE(hold->activeSelf());
    EXPECT_FALSE(neutral->activeSelf());
    EXPECT_FALSE(hover->activeSelf());

    Step(8);
    PullTrigger(Side::Right, 0.0f);
    EXPECT_FALSE(hold->activeSelf());
    EXPECT_FALSE(near->activated());
}

TEST_F(HandSceneTest, AButtonClicksOncePerPressAndIsFreeAtOnce) {
    // Filled in by the scene callback through the reference capture, so it may be used only after
    // the scene has loaded.
    CountingButton* button = nullptr;
    ASSERT_NO_FATAL_FAILURE(LoadHandScene(ROOM, [&] {
        auto* object = engine::GameObject::Create("Button");
        object->transform().SetPosition({0, 1, 0.5f});
        object->AddComponent<engine::BoxCollider>().SetSize({0.2f, 0.2f, 0.2f});
        button = &object->AddComponent<CountingButton>();
    }));
    rightController().position = {0, 1, 0.5f};
    Step(3);
    ASSERT_EQ(rightHand->closestTouched.get(), &button->gameObject());

    PullTrigger(Side::Right, 0.9f);
    EXPECT_EQ(button->clicks, 1);
    // Unlike a grabbed prop, a button does not stay activated while the trigger is down; the hand
    // holds nothing and can go on touching it.
    EXPECT_FALSE(button->activated());
    Step(10);
    EXPECT_EQ(button->clicks, 1) << "held down, it clicks once";
    EXPECT_FALSE(rightHand->heldObject);
    EXPECT_EQ(rightHand->closestTouched.get(), &button->gameObject()) << "free again, so touched again";

    // The trigger has to be let go before another pull counts: 0.9, 0, 0.9 makes two clicks, while
    // ten frames at 0.9 made one.
    PullTrigger(Side::Right, 0.0f);
    PullTrigger(Side::Right, 0.9f);
    EXPECT_EQ(button->clicks, 2);
}

// Sets up three players who differ only in team and place, so a different result for one of them
// comes from who he is. They stand at least 5 apart along z, so running into one does not touch
// another.
class HandShoveTest : public HandSceneTest {
protected:
    // The expected speed of a shoved player is the impulse divided by this mass.
    static constexpr float PLAYER_MASS = 100;

    void SetUp() override {
        HandSceneTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(LoadHandScene(FIELD, [this] {
            rightHand->gameObject().AddComponent<engine::SphereCollider>().SetRadius(0.1f);
            for (const char* name : {"Defender", "Teammate", "Stranger"}) {
                auto* player = engine::GameObject::Create(name);
                player->tag = "Player";
                // The first letter of the name picks the place: Defender at z = 5, Teammate at -5,
                // Stranger at 10. RunInto must be given the matching z.
                player->transform().SetPosition({0, 1, name[0] == 'D' ? 5.0f : name[0] == 'T' ? -5.0f : 10.0f});
                auto& body = player->AddComponent<engine::Rigidbody>();
                body.SetMass(PLAYER_MASS);
                // Without gravity the players do not fall, so vertical speed measured after a
                // shove comes from the contact itself.
                body.SetUseGravity(false);
                player->AddComponent<engine::CapsuleCollider>().SetRadius(0.3f);
                auto& grunt = player->AddComponent<engine::AudioSource>();
                // The clip is silent, but it gives the source something to play, so isPlaying()
                // can show whether he grunted.
                grunt.clip = engine::AudioClip::Silence("grunt", 1);
                if (name[0] == 'S') continue;  // tagged like a player but no AI: nobody's team
                // Only his team matters here; his role logic stays off.
                auto& ai = player->AddComponent<PlayerAI>();
                ai.isOffense = name[0] == 'T';
                ai.SetEnabled(false);
            }
        }));
    }

    // Walks the hand, from above his middle, into the player standing at z.
    engine::Rigidbody& RunInto(const char* name, float z) {
        auto* player = engine::Find(name);
        // The hand's radius of 0.1 and the player's of 0.3 cannot meet before x = -0.4. The walk
        // therefore starts clear of him at -0.6 and ends past first contact, moving 2 cm each
        // frame.
        for (float x = -0.6f; x < -0.3f; x += 0.02f) {
            rightController().position = {x, 1.5f, z};
            Step();
        }
        return *player->GetComponent<engine::Rigidbody>();
    }
};

TEST_F(HandShoveTest, ADefenderIsPushedAwayLevelAndGruntsTeammatesAndOthersAreNot) {
    engine::Rigidbody& defender = RunInto("Defender", 5);
    const Vector3 pushed = defender.velocity();
    EXPECT_NEAR(pushed.x, HandSteamVR::SHOVE_IMPULSE / PLAYER_MASS, 0.5f);
    EXPECT_NEAR(pushed.y, 0, 0.2f) << "the shove is level although the hand comes from above";
    EXPECT_NEAR(pushed.z, 0, 0.2f);
    EXPECT_TRUE(defender.GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_GT(rightHand->feedbackTimer, 0.3f);

    // Takes the hand 3 units aside and waits a second, so the last contact is over before the next
    // run begins.
    rightController().position = {-3, 1.5f, 0};
    StepSeconds(1);
    engine::Rigidbody& teammate = RunInto("Teammate", -5);
    // Half a shove's speed is the limit rather than zero, which leaves room for a slight nudge
    // from the colliders meeting.
    EXPECT_LT(glm::length(teammate.velocity()), 0.5f * HandSteamVR::SHOVE_IMPULSE / PLAYER_MASS);
    EXPECT_FALSE(teammate.GetComponent<engine::AudioSource>()->isPlaying());

    rightController().position = {-3, 1.5f, 0};
    StepSeconds(1);
    engine::Rigidbody& stranger = RunInto("Stranger", 10);
    EXPECT_LT(glm::length(stranger.velocity()), 0.5f * HandSteamVR::SHOVE_IMPULSE / PLAYER_MASS);
    EXPECT_FALSE(stranger.GetComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(HandShoveTest, AShovedDefenderCanBreakTheCarriersStiffArm) {
    // From round 15 on the break chance reaches 1: every shove of a carrying player breaks.
    Conference().round = 15;
    // In this state the player carries the ball, so running into a defender is a stiff arm that he
    // can break.
    GameManager().state = PlayState::Caught;
    RunInto("Defender", 5);
    EXPECT_EQ(GameManager().state, PlayState::Tackled) << "the defender takes the carrier down";
    EXPECT_TRUE(QBStatics().tackled);
    EXPECT_TRUE(engine::Find("Defender")->GetComponent<PlayerAI>()->tackled);
}

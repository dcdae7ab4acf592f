// The small props of the real scenes as a player meets them: the stadium's cameras, torches, signs
// and gulls, the locker room's dancer, pennants, clock and toy, and the title's theme and hint.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "content/field_scene.h"
#include "engine/anim/animator.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/text_case.h"
#include "engine/render/camera.h"
#include "engine/render/material.h"
#include "engine/render/quality_settings.h"
#include "engine/render/renderer.h"
#include "engine/render/sprite.h"
#include "engine/render/text_label.h"
#include "engine/xr/scripted_xr.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/tutorial.h"
#include "game/interaction/interactable.h"
#include "game/modes/conference.h"
#include "game/presentation/ambient_motion.h"
#include "game/presentation/ambient_switches.h"
#include "game/presentation/announcer.h"
#include "game/presentation/jumbotron.h"
#include "game/presentation/mustache.h"
#include "game/scenes/device_setup.h"
#include "game/scenes/scene_loader.h"
#include "tests/support/scene_fixture.h"
#include "tests/support/seen_device.h"

namespace {

// Step counts frames, and this many make a second of scene time: Step(FPS * 3) turns the Ad Sign 3
// degrees at its degree a second.
constexpr int FPS = 72;
using engine::Vector3;

// Looks the name up afresh at each call and returns a reference, so calls can be chained on it.
// Where an object may rightly be absent, as the Score Pop is after its time, the tests use
// engine::Find and check the pointer.
engine::GameObject& Named(const std::string& name) {
    engine::GameObject* object = engine::Find(name);
    if (!object) ADD_FAILURE() << "no " << name;
    static engine::GameObject* none = nullptr;
    return object ? *object : *none;
}

// An absent object reads as not shown, so a false result alone does not prove that the prop
// exists. The tests therefore pair each false check with a true one on the same name in another
// state of play.
bool Shown(const std::string& name) {
    engine::GameObject* object = engine::Find(name);
    return object && object->activeInHierarchy();
}

// The props as a window shows them: a device that draws is current, so the props that only move for
// the eye move.
class AmbientPropsTest : public testing_support::SceneTest {
protected:
    // The base fixture comes up first and the device is made on top of it; TearDown takes them
    // down in the opposite order.
    void SetUp() override {
        SceneTest::SetUp();
        seen_ = std::make_unique<testing_support::SeenDevice>();
    }
    // After Unseen the pointer is already empty and this reset does nothing, so the headless test
    // needs no teardown of its own.
    void TearDown() override {
        seen_.reset();
        SceneTest::TearDown();
    }

    // The new game comes before the load, so the scene starts from fresh state. A failed ASSERT in
    // a helper returns only from the helper, which is why callers wrap the call in
    // ASSERT_NO_FATAL_FAILURE.
    void LoadField() {
        GameManager().NewGame();
        ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bot})));
        Step(FPS);
    }
    // Starts no new game, unlike LoadField, so a test can write saveGame or the tutorial stage
    // first and have the room load with it. The fade gets at most five seconds, 360 frames, before
    // the test fails.
    void LoadRoom() {
        ASSERT_NO_FATAL_FAILURE(LoadScene("LockerRoom"));
        ASSERT_TRUE(StepUntil([] { return SceneLoader::doneFading(); }, FPS * 5));
    }
    // Warnings count as failures too. The text after << is evaluated only when its check has
    // failed, so front() is not called on an empty list.
    void ExpectNoComplaints() {
        EXPECT_TRUE(Errors().empty()) << Errors().front();
        EXPECT_TRUE(LogLines(engine::LogLevel::Warning).empty()) << LogLines(engine::LogLevel::Warning).front();
    }
    // Without it the run is headless.
    void Unseen() { seen_.reset(); }

private:
    // Held by pointer so that Unseen can drop the device in the middle of a test, not just at its
    // end.
    std::unique_ptr<testing_support::SeenDevice> seen_;
};

TEST_F(AmbientPropsTest, TheStadiumsCamerasAndSignsFollowThePlay) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    // Before the snap: the quiet sign up, the cameras' lights off, the corner screen dark.
    EXPECT_TRUE(Shown("Quiet Board"));
    EXPECT_FALSE(Shown("Tally"));
    EXPECT_FALSE(Shown("Corner Screen Picture"));
    // The test writes the state of play directly; the props pick it up during the step that
    // follows, so nothing is checked before that step.
    GameManager().state = PlayState::Snapped;
    Step();
    EXPECT_FALSE(Shown("Quiet Board"));
    EXPECT_TRUE(Shown("Tally")) << "the tripods' lights show while the play runs";
    EXPECT_TRUE(Shown("Corner Screen Picture")) << "the corner screen shows the live camera";
    EXPECT_EQ(Named("Water Cooler").layer, 0) << "on the default layer once the play is under way";
    // Both the state and the reset event are in place before the single step, so the checks below
    // see the props after they have had the chance to answer to either.
    GameManager().state = PlayState::Start;
    FieldPosition().OnReset.Raise();
    Step();
    EXPECT_TRUE(Shown("Quiet Board"));
    EXPECT_FALSE(Shown("Tally"));
    EXPECT_EQ(Named("Water Cooler").layer, 8) << "on the ground's layer while the teams line up";

    // The tripods turn after the ball about the vertical; the cable camera looks at it from above.
    engine::GameObject* ball = engine::FindWithTag("Football");
    ASSERT_NE(ball, nullptr);
    // The ball is put down by hand, well away from the snap, and the heads get two seconds to come
    // round. The directions below use the ball's position after those steps, so it does not matter
    // if it moved meanwhile.
    ball->transform().SetPosition({10, 1, 60});
    Step(FPS * 2);
    engine::Transform& tripod = *Named("Tripod Camera East").transform().Find("Tripod Head");
    Vector3 towards = ball->transform().position() - tripod.position();
    // The heads turn only about the vertical, so the height difference has to go before comparing.
    // With it left in, a correctly aimed head would fall short whenever the ball is higher or
    // lower than the camera.
    towards.y = 0;
    // A dot product of unit vectors is the cosine of the angle between them: 0.999 allows about
    // 2.6 degrees off.
    EXPECT_GT(glm::dot(tripod.forward(), glm::normalize(towards)), 0.999f);
    const engine::Transform& skycam = Named("Skycam").transform();
    // Here the height stays in, since the cable camera has to tilt down to the ball. 0.99 allows
    // about 8 degrees off.
    EXPECT_GT(glm::dot(skycam.forward(), glm::normalize(ball->transform().position() - skycam.position())), 0.99f);
    EXPECT_GT(skycam.position().y, 10) << "it hangs high over the field";

    // The benches carry the two teams' names; the photographers face the quarterback.
    EXPECT_EQ(
        Named("Home Bench Banner").transform().Find("Bench Name")->gameObject().GetComponent<engine::TextLabel>()->text,
        engine::Uppercase(Conference().userTeam().name));
    EXPECT_EQ(Named("Visitor Bench Banner")
                  .transform()
                  .Find("Bench Name")
                  ->gameObject()
                  .GetComponent<engine::TextLabel>()
                  ->text,
              engine::Uppercase(Conference().opponent().name));
    const engine::Transform& photographer = Named("Photographer 2").transform();
    const Vector3 qb = engine::FindWithTag("QB")->transform().position();
    // The full direction is used, height included, so a photographer must be tilted to the
    // quarterback as well as turned to him.
    EXPECT_GT(glm::dot(photographer.forward(), glm::normalize(qb - photographer.position())), 0.999f);
    int banners = 0;
    // The child list includes banners that are switched off, and activeSelf adds 0 or 1, so the
    // sum counts those left on. It must be 1 whichever banner the draw picked.
    for (int i = 0; i < Named("Fan Banners").transform().childCount(); ++i)
        banners += Named("Fan Banners").transform().GetChild(i)->gameObject().activeSelf();
    EXPECT_EQ(banners, 1) << "one fan banner, drawn at random";
    ExpectNoComplaints();
}

TEST_F(AmbientPropsTest, ATouchdownLightsTheTorchesPopsTheScoreAndMovesTheMeter) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    EXPECT_FALSE(Shown("Torch Flame"));
    engine::Animator& meter = *Named("Score Meter").GetComponent<engine::Animator>();
    EXPECT_TRUE(meter.IsInState("Calm"));
    // The event and the score are set separately, since different props answer to them. The pop
    // reads +6 although the score becomes 7, so its figure is not the change in score; the meter
    // is checked against the seven points.
    Events().OnTouchdown.Raise();
    GameManager().SetScore(7);
    Step();
    EXPECT_TRUE(Shown("Torch Flame"));
    engine::GameObject* pop = engine::Find("Score Pop");
    ASSERT_NE(pop, nullptr);
    EXPECT_EQ(pop->transform().Find("Score Pop Number")->gameObject().GetComponent<engine::TextLabel>()->text, "+6");
    // The flames flicker about their place.
    engine::Transform& flame = *engine::Find("Flame")->transform().parent()->Find("Flame");
    const Vector3 before = flame.localPosition();
    Step();
    EXPECT_NE(flame.localPosition(), before);
    // Only the sideways and upward parts are bounded; depth is set to 0 before measuring. The 1e-4
    // is room for float rounding on top of the 0.08 reach.
    EXPECT_LE(glm::length(Vector3{flame.localPosition().x, flame.localPosition().y, 0}), 0.08f + 1e-4f);
    // Two more seconds serve both checks below: the pop has to be gone by then, and the meter's
    // animator has to have reached its louder state.
    Step(FPS * 2);
    EXPECT_EQ(engine::Find("Score Pop"), nullptr) << "the pop goes after its time";
    EXPECT_TRUE(meter.IsInState("Loud")) << "seven points move the meter up";
    ExpectNoComplaints();
}

TEST_F(AmbientPropsTest, TheSkyAndTheStandsMoveOnTheirOwn) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    const engine::Transform& gull = Named("Gull 1").transform();
    const Vector3 centre = Named("Gull Circle").transform().position();
    // The radius is measured in the loaded scene, so the test still holds if the circle is made
    // wider or narrower.
    const float radius = glm::length(gull.position() - centre);
    const Vector3 from = gull.position();
    const Vector3 blimpFrom = Named("Blimp").transform().position();
    const float signYaw = Named("Ad Sign").transform().eulerAngles().y;
    Step(FPS * 3);
    // This check and the next belong together: a gull that stood still would keep its radius, and
    // one that flew off would cover the distance. Passing both means it moved while keeping to the
    // circle.
    EXPECT_GT(glm::length(gull.position() - from), 1) << "the gulls circle";
    EXPECT_NEAR(glm::length(gull.position() - centre), radius, 0.05f) << "round their mast";
    EXPECT_GT(glm::length(Named("Blimp").transform().position() - blimpFrom), 1);
    // Angles wrap at 360, so a full turn is added before the remainder is taken. From 359 to 2
    // gives 2 - 359 + 360 = 3; from 10 to 13 gives 363, whose remainder is 3 again.
    EXPECT_NEAR(std::fmod(Named("Ad Sign").transform().eulerAngles().y - signYaw + 360, 360), 3, 0.1f)
        << "a degree a second";
    EXPECT_GT(std::abs(Named("Flag East").transform().Find("Flag")->GetChild(0)->localEulerAngles().z), 1)
        << "the wind blows the flag out";

    // The beach ball has fallen onto the seats and said so.
    const engine::Transform& ball = Named("Beach Ball").transform();
    EXPECT_LT(ball.position().y, 9);
    EXPECT_GT(ball.position().x, 33) << "still in the stand";

    // The drum line plays in step with nothing but itself, and is music.
    const auto* band = Named("Drum Line").GetComponent<engine::AudioSource>();
    EXPECT_TRUE(band->isPlaying());
    ExpectNoComplaints();
}

TEST_F(AmbientPropsTest, WithNobodyLookingThePropsThatOnlyMoveForTheEyeStandStill) {
    // The device goes before the scene loads, so the props have not moved for a viewer in any
    // frame of this scene.
    Unseen();
    ASSERT_NO_FATAL_FAILURE(LoadField());
    const Vector3 gull = Named("Gull 1").transform().position();
    const Vector3 cart = Named("Camera Cart").transform().position();
    // The snap is made on purpose: the cart must stay put even while a play runs, and the same
    // state gives the Tally check something to switch on.
    GameManager().state = PlayState::Snapped;
    Step(FPS);
    // Compared exactly and not within a tolerance, so even a tiny drift fails.
    EXPECT_EQ(Named("Gull 1").transform().position(), gull);
    EXPECT_EQ(Named("Camera Cart").transform().position(), cart);
    EXPECT_TRUE(Shown("Tally")) << "the play's switches still work";
    ExpectNoComplaints();
}

TEST_F(AmbientPropsTest, TheBeachBallBouncesWithASoundOfItsOwn) {
    // Loads the scene directly because LoadField runs a second of frames before it returns, and a
    // bounce in that second would go unwatched.
    ASSERT_NO_FATAL_FAILURE(LoadScene(content::FieldSceneName({content::StadiumKind::Home, 3, LeagueType::Bot})));
    engine::GameObject& ball = Named("Beach Ball");
    auto* thud = ball.GetComponent<engine::AudioSource>();
    auto* boing = ball.transform().Find("Beach Ball Voice")->gameObject().GetComponent<engine::AudioSource>();
    bool thudded = false, squashed = false, boinged = false;
    // The sounds and the squash can be over within a few frames, so each frame is looked at and
    // the flags stay set once true. A single look after the three seconds could miss them.
    for (int frame = 0; frame < FPS * 3; ++frame) {
        Step();
        thudded |= thud->isPlaying();
        squashed |= ball.GetComponent<engine::Animator>()->IsInState("collided");
        boinged |= boing->isPlaying();
    }
    EXPECT_TRUE(thudded) << "a hit plays its thud";
    EXPECT_TRUE(squashed) << "a hit on the stand squashes it";
    EXPECT_TRUE(boinged) << "and the squash's event plays a boing";
}

TEST_F(AmbientPropsTest, TheTutorialCoachSpeaksOnTheField) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    engine::GameObject& voice = Named("Mustache");
    ASSERT_NE(voice.GetComponent<Mustache>(), nullptr);
    // A silent clip is enough, because the check asks whether the source is playing and not what
    // is heard. Speak is static and is handed no object, so the test also shows that it reaches
    // the field's own Mustache.
    Mustache::Speak(engine::AudioClip::Silence("a field line", 3));
    Step();
    EXPECT_TRUE(voice.GetComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(AmbientPropsTest, TheDancerWaitsForTheTutorialThenDancesByTheBench) {
    struct Case {
        bool tutorialDone;
        int music;
        const char* spot;
        const char* state;
    };
    // A music value of 0 leaves the music on and -1 turns it off. The third case changes only the
    // music from the second, so the Idle state can be put down to that. These two share a trace
    // text, and the state in the message tells them apart.
    for (const Case& c : {Case{false, 0, "by the door", "Bob"}, Case{true, 0, "by the bench", "Bob"},
                          Case{true, -1, "by the bench", "Idle"}}) {
        SCOPED_TRACE(c.spot);
        // The stage and the music are set before the room loads, so the dancer takes his place and
        // state from them at the start.
        Tutorial().SetStage(c.tutorialDone ? TutorialRecord::COMPLETE_STAGE : 3);
        GameManager().saveGame.music = c.music;
        ASSERT_NO_FATAL_FAILURE(LoadRoom());
        Step(FPS);
        const engine::Transform& dancer = Named("Bebop").transform();
        const Vector3 bench = Named("Bench Left").transform().position();
        // Measured along the floor with the height left out, so the pivots of dancer and bench may
        // sit at different heights.
        const float near = glm::length(Vector3{dancer.position().x - bench.x, 0, dancer.position().z - bench.z});
        // The equality works both ways: within 3 of the bench once the tutorial is done, and at
        // least 3 away before it.
        EXPECT_EQ(near < 3, c.tutorialDone) << near;
        EXPECT_TRUE(Named("Bebop").GetComponent<engine::Animator>()->IsInState(c.state)) << c.state;
    }
}

TEST_F(AmbientPropsTest, AStickPressSpinsTheDancerOnceHeHasWaitedHisTurn) {
    ASSERT_NO_FATAL_FAILURE(LoadRoom());
    // The dancer does not answer a press straight after loading, so the first one comes only after
    // three seconds.
    Step(FPS * 3);
    engine::Animator& dancer = *Named("Bebop").GetComponent<engine::Animator>();
    auto& right = xr().input(engine::xr::Side::Right);
    right.thumbstickPress = true;
    Step(2);
    right.thumbstickPress = false;
    EXPECT_TRUE(dancer.IsInState("Spin_Right"));
    // The second press comes about a second after the first, inside the two-second wait. The check
    // after it also needs the first spin to have ended within this second, as the state would
    // otherwise still be Spin_Right.
    Step(FPS);
    right.thumbstickPress = true;
    Step(2);
    right.thumbstickPress = false;
    EXPECT_FALSE(dancer.IsInState("Spin_Right")) << "not again within two seconds";
}

TEST_F(AmbientPropsTest, TheChestHidesWhileThePlayerCrouchesAndTheCartsIconFollowsTheSpectatorView) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    auto& head = xr().headInput();
    head.tracked = true;
    head.position = {0, 1.85f, 0};
    Step(2);
    EXPECT_TRUE(Shown("Player Torso"));
    // Only the height of the head changes between the three poses, so the torso's hiding depends
    // on the crouch and not on a step to the side.
    head.position = {0, 0.9f, 0};
    Step(2);
    EXPECT_FALSE(Shown("Player Torso")) << "crouched below it";
    head.position = {0, 1.85f, 0};
    Step(2);
    EXPECT_TRUE(Shown("Player Torso"));

    auto* icon = Named("Camera Icon").GetComponent<engine::SpriteRenderer>();
    // Both settings are tried, the icon being the opposite of the flag in each, so one that never
    // changed would fail in one of the two rounds.
    for (const bool tv : {true, false}) {
        FollowCameras().tvCameraEnabled = tv;
        Step();
        EXPECT_EQ(icon->enabled(), !tv) << "shown while the spectator sees the player's own eyes";
    }
}

TEST_F(AmbientPropsTest, TheLockerRoomsPennantsClockScreenAndToy) {
    GameManager().saveGame.teams = 2;
    ASSERT_NO_FATAL_FAILURE(LoadRoom());
    int pennants = 0, locks = 0;
    for (int i = 0; i < Named("Team Pennants").transform().childCount(); ++i) {
        const engine::GameObject& child = Named("Team Pennants").transform().GetChild(i)->gameObject();
        // The child list includes pennants and locks that are switched off; they are passed over,
        // and the rest are told apart by name.
        if (!child.activeSelf()) continue;
        (child.name == "Pennant Lock" ? locks : pennants) += 1;
    }
    EXPECT_EQ(pennants, 2) << "the two teams won so far";
    EXPECT_EQ(locks, 2) << "the two still locked";

    const std::string before = Named("Kickoff Time").GetComponent<engine::TextLabel>()->text;
    Step(FPS * 2);
    const std::string after = Named("Kickoff Time").GetComponent<engine::TextLabel>()->text;
    EXPECT_NE(before, after);
    // Only the first four characters are fixed, so anything from 09:50 to 09:59 passes and the
    // exact second does not matter.
    EXPECT_EQ(after.substr(0, 4), "09:5") << after;

    // The corner camera draws a few frames a second, not every frame.
    auto& camera = *Named("Locker Cam").GetComponent<engine::Camera>();
    int renders = 0;
    camera.AddRenderedListener(*Named("Locker TV").GetComponent<rendercam>(), [&](engine::Camera&) { ++renders; });
    Step(FPS);
    // Over 72 frames, 4 to 6 renders mean one in every 12 to 18 frames. The spread allows for
    // where in its cycle the camera was when counting began.
    EXPECT_GE(renders, 4);
    EXPECT_LE(renders, 6);

    // The toy dog squeaks in the hand.
    engine::GameObject& dog = Named("Pupper");
    RightHandAt(dog.transform().position());
    // The hand rests on the toy for a few frames before the trigger is pulled, so the two are
    // already in touch when the pull arrives.
    Step(3);
    xr().input(engine::xr::Side::Right).indexTrigger = 1;
    Step(2);
    EXPECT_TRUE(dog.GetComponent<engine::AudioSource>()->isPlaying());
    EXPECT_TRUE(dog.GetComponent<Interactable>()->activated());
    ExpectNoComplaints();
}

TEST_F(AmbientPropsTest, TheColourKnobRedressesTheRoomsTeamColours) {
    ASSERT_NO_FATAL_FAILURE(LoadRoom());
    Step(3);
    // The pointer is kept and read again after the knob's turn, so the room has to recolour this
    // same shared material; giving the mesh a different one would leave this one in the old
    // colour.
    engine::MaterialPtr stripe = Named("Stripe").GetComponent<engine::MeshRenderer>()->sharedMaterial();
    EXPECT_EQ(stripe->color(), GameManager().primaryColor()) << "dressed in the team's colour";
    engine::GameObject& knob = Named("PRIMARY RED Knob");
    // The target is given in the space of the knob's parent and turned into a world point, so the
    // drag still fits if the panel is moved or turned in the room.
    DragWithRightHand(knob, {knob.transform().parent()->TransformPoint({-0.2f, 0.05f, -0.1f})}, {0.3f, 1.3f, 0.2f});
    Step(3);
    EXPECT_FLOAT_EQ(GameManager().primaryColor().r, 0);
    EXPECT_EQ(stripe->color(), GameManager().primaryColor()) << "dressed again after the knob's turn";
}

TEST_F(AmbientPropsTest, TheTitlesThemeKeepsQuietWithTheMusicOffAndItsHintFollowsTheEyes) {
    // The order matters for the rest of the test: the second round leaves a title scene with the
    // music off, and the hint is checked there.
    for (const int music : {0, -1}) {
        GameManager().saveGame.music = music;
        ASSERT_NO_FATAL_FAILURE(LoadScene("Title"));
        Step();
        EXPECT_EQ(Named("Title Theme").GetComponent<engine::AudioSource>()->isPlaying(), music >= 0) << music;
    }
    xr().headInput().rotation = engine::math::Euler(0, 60, 0);
    // The hint gets three seconds to swing round and may still be up to 2 degrees from the 60 the
    // head has turned.
    Step(FPS * 3);
    EXPECT_NEAR(Named("Title Hint").transform().eulerAngles().y, 60, 2) << "the hint has come round to the view";
}

}  // namespace

// The quality buttons in the locker room, then a field: the first headset generation goes without
// the blimp, the ad tower and the gulls, the second without the gulls, a run that picks neither
// (a window, a sim) keeps every prop. Nothing else in the stadium's dressing goes.
TEST_F(AmbientPropsTest, TheQualityButtonsLeaveOutTheirLevelsDecoration) {
    // Collects the names of the whole tree under the props' root, switched off or not. A multiset
    // keeps repeats, such as the three Gull Models, and std::function is what lets the lambda call
    // itself for the children.
    const auto dressing = [] {
        std::multiset<std::string> names;
        const std::function<void(const engine::Transform&)> add = [&](const engine::Transform& t) {
            names.insert(t.gameObject().name);
            for (int i = 0; i < t.childCount(); ++i) add(*t.GetChild(i));
        };
        // The props' root, found by a prop every level keeps.
        engine::GameObject* centre = engine::Find("Blimp Centre");
        if (!centre) ADD_FAILURE() << "no stadium dressing";
        if (centre) add(*centre->transform().parent());
        return names;
    };
    // Takes the names by value, so the caller's set stays whole. Erasing by iterator removes one
    // entry, where erasing by name would remove every equal one; a name that occurs three times is
    // therefore listed three times.
    const auto without = [](std::multiset<std::string> names, std::initializer_list<const char*> gone) {
        for (const char* name : gone) {
            const auto at = names.find(name);
            if (at == names.end()) ADD_FAILURE() << "the full dressing has no " << name;
            if (at != names.end()) names.erase(at);
        }
        return names;
    };
    // With auto, a braced list becomes a std::initializer_list of const char*, which is the type
    // the lambda above takes.
    const auto gulls = {"Gull 1", "Gull Model", "Gull 2", "Gull Model", "Gull 3", "Gull Model"};
    const auto sky = {"Blimp", "Ad Tower", "Ad Mast", "Ad Sign", "Ad Cube", "Ad Face", "Ad Text", "Ad Face", "Ad Text"};

    // The quality level outlives a scene, so it is reset here for a known start and again at the
    // end, to keep the last button's level from reaching later tests.
    engine::QualitySettings::ResetForTesting();
    ASSERT_NO_FATAL_FAILURE(LoadRoom());
    EXPECT_EQ(engine::QualitySettings::GetQualityLevel(), QUALITY_DESKTOP) << "a run starts at the desktop's level";
    ASSERT_NO_FATAL_FAILURE(LoadField());
    const std::multiset<std::string> full = dressing();
    // noSky is built from noGulls, so the order of the two matters. The second generation loses 6
    // names, the first those and 9 more, 15 in all.
    std::multiset<std::string> noGulls = without(full, gulls), noSky = without(noGulls, sky);

    struct Case {
        const char* button;
        int level;
        const std::multiset<std::string>* left;
    };
    // The second case starts at the level the first one left, so it also shows that a button works
    // from a level other than the desktop's.
    for (const Case& c : {Case{"Quest2 Quality Button", QUALITY_SECOND_GENERATION, &noGulls},
                          Case{"Quest Quality Button", QUALITY_FIRST_GENERATION, &noSky}}) {
        SCOPED_TRACE(c.button);
        ASSERT_NO_FATAL_FAILURE(LoadRoom());
        const engine::GameObject* button = engine::Find(c.button);
        ASSERT_NE(button, nullptr);
        auto& right = xr().input(engine::xr::Side::Right);
        RightHandAt(button->transform().position());
        Step(3);
        right.indexTrigger = 1;
        Step(3);
        right.indexTrigger = 0;
        // The trigger is released and the hand taken away before the level is read, so the press
        // is over when the field loads.
        RightHandAt({0.3f, 1.3f, 0.2f});
        Step(3);
        // Fatal on purpose: with the wrong level set, comparing the dressing would say nothing
        // about this button.
        ASSERT_EQ(engine::QualitySettings::GetQualityLevel(), c.level);
        ASSERT_NO_FATAL_FAILURE(LoadField());
        // Whole sets are compared, so a prop that went missing beyond the listed ones fails the
        // test just as one that should have gone does.
        EXPECT_EQ(dressing(), *c.left);
        ExpectNoComplaints();
    }
    engine::QualitySettings::ResetForTesting();
}

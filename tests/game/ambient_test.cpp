/*
 * Runs the props and overlays around a match in small scenes, stepping frames and reading back
 * transforms, layers, triggers, labels and mixer levels. Seventy-two frames make one second, so
 * frame counts in the tests double as durations. Components are configured right after being
 * added, so their settings are in place when they first run. The play state, the save game and the
 * random stream are global, and a test writes them before the frame that should react. The coach
 * tests add a mixer in which the game's group hangs under the duck group.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/random.h"
#include "engine/core/time.h"
#include "engine/render/cloth.h"
#include "engine/render/renderer.h"
#include "engine/render/text_label.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/presentation/ambient_animation.h"
#include "game/presentation/ambient_motion.h"
#include "game/presentation/ambient_switches.h"
#include "game/presentation/announcer.h"
#include "game/presentation/mustache.h"
#include "tests/game/game_fixture.h"

namespace {

using AmbientTest = GameTest;

TEST_F(AmbientTest, AMoverStopsExactlyOnEachTargetThenTurnsForTheOther) {
    engine::GameObject& object = *engine::GameObject::Create("cart");
    auto& mover = object.AddComponent<MoveTransform>();
    mover.targetPos1 = {1, 0, 0};
    mover.targetPos2 = {-1, 0, 0};
    mover.speed = 0.72f;  // a hundredth of a unit a frame
    Step();
    EXPECT_NEAR(object.transform().localEulerAngles().y, 180, 1e-3f) << "heading for the first target";
    bool reached = false;
    // The target is 1 unit from the origin, about 100 frames at 0.01 a frame. Twice that many are
    // allowed, so a mover that misses it fails the test instead of looping forever.
    for (int frame = 0; frame < 200 && !reached; ++frame) {
        Step();
        // Compared exactly, not within a tolerance: 0.01 has no exact float form, so a mover that
        // only added up its steps could drift off 1 by a rounding error.
        reached = object.transform().localPosition() == mover.targetPos1;
    }
    ASSERT_TRUE(reached) << "the last step is clamped onto the target";
    Step(2);
    EXPECT_FALSE(mover.firstMove);
    EXPECT_NEAR(object.transform().localEulerAngles().y, 0, 1e-3f);
    EXPECT_LT(object.transform().localPosition().x, 1) << "on its way to the second";

    engine::GameObject& other = *engine::GameObject::Create("boat");
    auto& horizontal = other.AddComponent<MoveTransformHorizontal>();
    // These targets lie along z, yet the expected heading is the same 180 as for the cart moving
    // along +x, so this yaw does not come from the direction of travel.
    horizontal.targetPos1 = {0, 0, 0};
    horizontal.targetPos2 = {0, 0, 5};
    Step(3);
    EXPECT_NEAR(other.transform().localEulerAngles().y, 180, 1e-3f) << "always turned the same way";
}

TEST_F(AmbientTest, ARandomStartFiresOnceItsCountRunsOut) {
    std::vector<int> firedAfter;
    for (int seed = 0; seed < 40; ++seed) {
        engine::Random::InitState(std::uint32_t(seed));
        engine::GameObject& object = *engine::GameObject::Create("dancer");
        auto& animator = object.AddComponent<engine::Animator>();
        auto& start = object.AddComponent<AnimationRandomStart>();
        const int drawn = start.counter;
        ASSERT_GE(drawn, 0);
        ASSERT_LT(drawn, 30);
        int frames = 0;
        while (!animator.GetTrigger("start") && frames < 40) {
            Step();
            ++frames;
        }
        EXPECT_EQ(frames, std::max(drawn, 1)) << "drawn " << drawn << ": a 0 or 1 fires on the first frame";
        Step();
        EXPECT_EQ(object.GetComponent<AnimationRandomStart>(), nullptr) << "removes itself";
        engine::DestroyImmediate(&object);
    }
}

TEST_F(AmbientTest, OrbitBlimpAndLookersFollowTheirRules) {
    engine::GameObject& centre = *engine::GameObject::Create("centre");
    centre.transform().SetPosition({0, 10, 50});
    engine::GameObject& blimp = *engine::GameObject::Create("blimp");
    auto& orbit = blimp.AddComponent<Orbit>();
    orbit.centerPoint = &centre.transform();
    orbit.xSpread = 40;
    orbit.zSpread = 60;
    orbit.yOffset = 30;
    orbit.rotSpeed = 0.5f;
    // One second at 0.5 radians a second puts the timer at 0.5. With the centre at (0, 10, 50)
    // that gives x = cos 0.5 * 40, about 35.1, y = 10 + 30 = 40 and z = 50 + sin 0.5 * 60, about
    // 78.8.
    Step(72);
    const float timer = orbit.timer;
    EXPECT_NEAR(timer, 0.5f, 1e-3f);
    const engine::Vector3 at = blimp.transform().position();
    EXPECT_NEAR(at.x, std::cos(timer) * 40, 1e-3f);
    EXPECT_NEAR(at.y, 40, 1e-3f);
    EXPECT_NEAR(at.z, 50 + std::sin(timer) * 60, 1e-3f);

    engine::GameObject& turning = *engine::GameObject::Create("turning");
    turning.transform().SetEulerAngles({0, 20, 0});
    turning.AddComponent<Blimp>();
    Step();
    const float start = engine::Time::time;
    Step(72 * 2);
    // The yaw follows the whole game clock, not the blimp's own age. The orbit part has already
    // used a second, so a blimp that summed its own frames would be about one degree short.
    EXPECT_NEAR(turning.transform().eulerAngles().y, 20 + engine::Time::time, 0.05f);
    EXPECT_GT(engine::Time::time - start, 1.9f);

    engine::GameObject& looker = *engine::GameObject::Create("looker");
    looker.transform().SetPosition({0, 0, 0});
    auto& look = looker.AddComponent<LookAt>();
    look.lookAtTarget = &centre.transform();
    Step();
    EXPECT_NEAR(looker.transform().forward().y, 0, 1e-4f) << "turns about the vertical only";
    EXPECT_GT(looker.transform().forward().z, 0.99f);
}

TEST_F(AmbientTest, AShakeStaysInItsDiscAndResetsWhenStopped) {
    engine::GameObject& object = *engine::GameObject::Create("sign");
    object.transform().SetLocalPosition({0, 0, 3});
    auto& shake = object.AddComponent<ObjectShake>();
    for (int i = 0; i < 50; ++i) {
        Step();
        const engine::Vector3 p = object.transform().localPosition();
        ASSERT_LE(std::hypot(p.x, p.y), 0.25f + 1e-5f);
        ASSERT_FLOAT_EQ(p.z, 3);
        // Euler angles come back as 0 to 360, so a roll of -3 reads as 357 and is brought back to
        // -3 before its size is checked.
        float roll = object.transform().localEulerAngles().z;
        if (roll > 180) roll -= 360;
        ASSERT_LE(std::abs(roll), 5 + 1e-3f);
    }
    shake.Disable();
    Step();
    // Stopping puts the sign at the local origin, not back at the (0, 0, 3) it was placed at, so a
    // shaken object's offset has to come from its parent.
    EXPECT_EQ(object.transform().localPosition(), (engine::Vector3{0, 0, 0}));
    EXPECT_NEAR(engine::math::Angle(object.transform().localRotation(), engine::math::kIdentity), 0, 1e-3f);
}

// If a prop took even one number from the shared stream, the draws after it would shift and the
// same seed would no longer give the same match.
TEST_F(AmbientTest, DecorationsDrawFromTheirOwnStreamAndLeaveTheMatchsAlone) {
    // Each prop is placed and runs a while; the match's next draw is the one a fresh seed gives.
    struct Case {
        const char* what;
        std::function<void(engine::GameObject&)> place;
    };
    const std::vector<Case> cases{
        {"a shake", [](engine::GameObject& o) { o.AddComponent<ObjectShake>(); }},
        {"the wind", [](engine::GameObject& o) {
             o.AddComponent<engine::Cloth>();
             o.AddComponent<Wind>();
         }},
        {"a random child", [](engine::GameObject& o) {
             engine::GameObject::Create("a", &o.transform());
             engine::GameObject::Create("b", &o.transform());
             o.AddComponent<RandomChild>();
         }},
        {"a random mesh", [](engine::GameObject& o) {
             o.AddComponent<engine::MeshFilter>();
             o.AddComponent<RandomMesh>().meshes = {std::make_shared<engine::Mesh>(), std::make_shared<engine::Mesh>()};
         }},
        {"random animation starts", [](engine::GameObject& o) {
             o.AddComponent<engine::Animator>();
             o.AddComponent<AnimationRandomFrame>();
             o.AddComponent<AnimationRandomFrameTime>();
             o.AddComponent<AnimationRandomStart>();
         }},
        {"a random sound", [](engine::GameObject& o) {
             o.AddComponent<engine::AudioSource>();
             auto& sound = o.AddComponent<RandomAudioSource>();
             sound.clips = {engine::AudioClip::Silence("a", 1), engine::AudioClip::Silence("b", 1)};
             sound.Play();
         }},
    };
    engine::Random::InitState(42);
    // The first number seed 42 gives. Seeding again for a case brings it back bit for bit, so the
    // check below can use equality.
    const float fresh = engine::Random::value();
    for (const Case& c : cases) {
        engine::Random::InitState(42);
        engine::GameObject& prop = *engine::GameObject::Create(c.what);
        c.place(prop);
        // Forty frames outlast the longest random start, 29 frames, so draws made late would show
        // as well.
        Step(40);
        EXPECT_EQ(engine::Random::value(), fresh) << c.what;
        engine::DestroyImmediate(&prop);
    }
}

TEST_F(AmbientTest, CountdownTextHasTwoDigitGroups) {
    struct Case {
        double seconds;
        CountdownFormatting formatting;
        bool milliseconds;
        std::string text;
    };
    // With milliseconds on, the last group holds hundredths of a second: 599.5 is 9 minutes, 59
    // seconds and 50 hundredths, and 7.25 becomes 07:25. 90061 is 86400 + 3600 + 60 + 1, one of
    // each unit. A negative time reads as zero.
    for (const Case& c : {Case{600, CountdownFormatting::MinutesSeconds, true, "10:00:00"},
                          Case{599.5, CountdownFormatting::MinutesSeconds, true, "09:59:50"},
                          Case{3725, CountdownFormatting::HoursMinutesSeconds, false, "01:02:05"},
                          Case{90061, CountdownFormatting::DaysHoursMinutesSeconds, false, "01:01:01:01"},
                          Case{7.25, CountdownFormatting::Seconds, true, "07:25"},
                          Case{-3, CountdownFormatting::MinutesSeconds, false, "00:00"}}) {
        EXPECT_EQ(SC_CountdownTimer::Format(c.seconds, c.formatting, c.milliseconds), c.text) << c.seconds;
    }
    engine::GameObject& object = *engine::GameObject::Create("timer");
    auto& label = object.AddComponent<engine::TextLabel>();
    auto& timer = object.AddComponent<SC_CountdownTimer>();
    timer.countdownTime = 1;
    timer.showMilliseconds = false;
    // The countdown lasts one second but two are run. The extra second shows that the label stays
    // at zero and that the finish is logged once, not on every frame after it.
    Step(72 * 2);
    EXPECT_EQ(label.text, "00:00");
    int finished = 0;
    for (const std::string& line : LogLines(engine::LogLevel::Info)) finished += line == "Countdown has finished running...";
    EXPECT_EQ(finished, 1);
}

TEST_F(AmbientTest, FieldResetAndSnapSwitchTheirObjects) {
    engine::GameObject& action = *engine::GameObject::Create("play action");
    engine::GameObject& hidden = *engine::GameObject::Create("hidden on snap");
    engine::GameObject& switches = *engine::GameObject::Create("switches");
    switches.AddComponent<ActivateOnSnap>().PlayAction = &action;
    switches.AddComponent<DeActivateOnSnap>().PlayAction = &hidden;
    switches.AddComponent<ToggleCollisions>();
    Step();
    // The reset reaches the components straight away, through the callbacks they registered, so no
    // Step stands between it and the checks.
    FieldPosition().Reset();
    EXPECT_FALSE(action.activeSelf());
    EXPECT_TRUE(hidden.activeSelf());
    EXPECT_EQ(switches.layer, ToggleCollisions::RESET_LAYER);
    Step();
    EXPECT_EQ(switches.layer, ToggleCollisions::RESET_LAYER) << "kept while the play is set up";
    GameManager().state = PlayState::Snapped;
    Step();
    EXPECT_TRUE(action.activeSelf());
    EXPECT_FALSE(hidden.activeSelf());
    EXPECT_EQ(switches.layer, 0);
    // Destroying the switches has to take their callbacks off the reset. One left behind would
    // switch the action off again or run on a destroyed component.
    engine::DestroyImmediate(&switches);
    FieldPosition().Reset();  // nobody left listening
    EXPECT_TRUE(action.activeSelf());
}

TEST_F(AmbientTest, LockAndPlusIconsFollowTheCareerAndTheClock) {
    GameManager().saveGame.teams = 2;
    for (const int unlockAt : {2, 3}) {
        engine::GameObject& icon = *engine::GameObject::Create("lock");
        engine::GameObject& div = *engine::GameObject::Create("team");
        div.SetActive(false);
        auto& lock = icon.AddComponent<LockIcon>();
        lock.unlockAt = unlockAt;
        lock.div = &div;
        Step();
        EXPECT_EQ(div.activeSelf(), unlockAt <= 2) << unlockAt;
        EXPECT_EQ(icon.activeSelf(), unlockAt > 2) << unlockAt;
    }
    engine::GameObject& plus = *engine::GameObject::Create("plus");
    engine::GameObject& number = *engine::GameObject::Create("number", &plus.transform());
    auto& icon = plus.AddComponent<PlusIcon>();
    icon.number = &number.transform();
    // The icon destroys itself during the test; this reference then reads as null, where a plain
    // one would dangle.
    engine::Ref<engine::GameObject> plusRef(&plus);
    Step();
    EXPECT_NEAR(number.transform().localScale().x, 0.1f, 1e-4f) << "never below a tenth";
    Step(18);
    // 18 frames are 0.25 s, giving 2 * 0.25 / 0.5 = 1. One frame more or less changes the scale by
    // about 0.056, which the 0.06 allows for.
    EXPECT_NEAR(number.transform().localScale().x, 2 * (18 / 72.0f) / 0.5f, 0.06f) << "grows with the time since it started";
    Step(30);
    EXPECT_FALSE(plusRef) << "gone after its half second";
}

// Builds the mixer the coach works on. Game is a child of Duck, so lowering Duck lowers the game
// as heard while GameVolume keeps its value, leaving that parameter free for scene fades.
class MustacheTest : public AudioGameTest {
protected:
    void SetUp() override {
        AudioGameTest::SetUp();
        mixer = std::make_shared<engine::AudioMixer>("mixer");
        auto duck = mixer->AddGroup("Duck");
        mixer->ExposeParameter(Mustache::DUCK_PARAMETER, duck);
        mixer->ExposeParameter("GameVolume", mixer->AddGroup("Game", duck));
    }
    float Level(const char* parameter) const {
        float db = 0;
        mixer->GetFloat(parameter, db);
        return db;
    }
    engine::AudioMixerPtr mixer;
};

TEST_F(MustacheTest, TheGameSitsTenDecibelsDownWhileTheCoachSpeaksAndComesBackAfter) {
    engine::GameObject& coach = *engine::GameObject::Create("coach");
    coach.AddComponent<engine::AudioSource>();
    auto& animator = coach.AddComponent<engine::Animator>();
    coach.AddComponent<Mustache>().audioManager = mixer;
    Mustache::Speak(engine::AudioClip::Silence("line", 2));
    // One second is inside the two-second line and leaves the level time to settle at -10. Two
    // more seconds go past its end, and the level has to be back at 0.
    Step(72);
    EXPECT_TRUE(animator.GetBool("talking"));
    EXPECT_NEAR(Level(Mustache::DUCK_PARAMETER), -10, 0.01f);
    Step(72 * 2);
    EXPECT_FALSE(animator.GetBool("talking"));
    EXPECT_NEAR(Level(Mustache::DUCK_PARAMETER), 0, 0.01f);
    Mustache::Speak(engine::AudioClip::Silence("line", 5));
    Step(10);
    Mustache::StopSpeaking();
    Step();
    EXPECT_FALSE(coach.GetComponent<engine::AudioSource>()->isPlaying());
}

TEST_F(MustacheTest, ASceneFadeReachesSilenceWhateverTheCoachDoes) {
    engine::GameObject& coach = *engine::GameObject::Create("coach");
    auto& source = coach.AddComponent<engine::AudioSource>();
    source.outputAudioMixerGroup = mixer->FindGroup("Game");
    coach.AddComponent<Mustache>().audioManager = mixer;
    for (const bool speaking : {false, true}) {
        if (speaking) Mustache::Speak(engine::AudioClip::Silence("line", 10));
        mixer->SetFloat("GameVolume", 0);
        // A fade-out as the loaders step it: a blend towards silence every frame.
        for (int frame = 0; frame < 72; ++frame) {
            float db = 0;
            mixer->GetFloat("GameVolume", db);
            // The blend covers 15 / 72, about 21 percent, of the remaining way to -80 each frame,
            // so after 72 frames practically nothing is left. It starts from the value it reads
            // back, so a coach that wrote to GameVolume itself would keep pulling the fade up. The
            // cap of 1 stops a long frame from overshooting.
            mixer->SetFloat("GameVolume", db + (-80 - db) * std::min(engine::Time::deltaTime * 15, 1.0f));
            Step();
        }
        EXPECT_LT(Level("GameVolume"), -79) << (speaking ? "speaking" : "silent");
        EXPECT_LT(engine::GainToDecibels(mixer->FindGroup("Game")->Gain()), -79);
    }
}

}  // namespace

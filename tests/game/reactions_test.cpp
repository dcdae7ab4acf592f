/*
 * Raises football events by hand and checks what the crowd, the sideline and the coach do to their
 * animators and audio sources. A case builds its objects in code, calls Step() to get the
 * components running, then raises an event or changes a shared record and looks at the result.
 * Events(), GameManager(), Conference() and YardSticks() are shared records, so a value set on
 * them is what the components under test see. The trigger cases build with AddReacting and inspect
 * with Read, which also wipes what it saw so that the next event starts clean.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "engine/audio/audio_device.h"
#include "engine/core/engine.h"
#include "game/core/events.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/pickupable.h"
#include "game/modes/conference.h"
#include "engine/physics/physics.h"
#include "game/presentation/reactions.h"
#include "tests/game/game_fixture.h"

namespace {

// The triggers an animator holds after one hook, with the "Offset" it was given (-1 for none).
struct Heard {
    // Names of the triggers found set, joined by "+" in the order of kTriggers, so two at once
    // read as "fight+jump" and match no single expected name.
    std::string trigger;
    float offset;
};

// Read looks only at these names, so a trigger missing from the list would go unnoticed in the
// tests.
const char* const kTriggers[] = {"itsgood", "fight", "jump", "tried", "lookaround", "hit", "happy"};

// Reading is destructive: it clears the triggers and the offset, so a second call without a new
// event gives an empty trigger.
Heard Read(engine::Animator& animator) {
    Heard heard{"", animator.HasParameter("Offset") ? animator.GetFloat("Offset") : -1};
    for (const char* trigger : kTriggers) {
        if (animator.GetTrigger(trigger)) heard.trigger += (heard.trigger.empty() ? "" : "+") + std::string(trigger);
        animator.ResetTrigger(trigger);
    }
    // The offsets under test lie between 0 and 1, so -1 stays distinct and shows that the next
    // event set none.
    animator.SetFloat("Offset", -1);
    return heard;
}

using ReactionsTest = AudioGameTest;

// Adds the animator before the reaction, so it is already on the object when the reaction starts.
// The object itself is reached through the returned animator's gameObject().
template <class Reaction>
engine::Animator& AddReacting(const char* name) {
    engine::GameObject& object = *engine::GameObject::Create(name);
    auto& animator = object.AddComponent<engine::Animator>();
    object.AddComponent<Reaction>();
    return animator;
}

TEST_F(ReactionsTest, EveryHookSetsItsTriggerAndOffsetRange) {
    using E = FootballEvent EventsRecord::*;
    // hook → for each of crowd, sideline, cheerleader, mascot, coach: trigger and the offset's top (-1: none)
    struct Row {
        const char* hook;
        // A pointer to member lets one loop raise different events on the shared record.
        E event;
        // Matched to the animators by index, so its order must stay that of the vector built below
        // the table.
        std::vector<std::pair<std::string, float>> expected;
    };
    const std::vector<Row> table{
        {"touchdown", &EventsRecord::OnTouchdown, {{"itsgood", 1}, {"itsgood", 1}, {"jump", -1}, {"", -1}, {"happy", -1}}},
        {"safety", &EventsRecord::OnSafety, {{"fight", 0.2f}, {"fight", 0.2f}, {"fight", -1}, {"lookaround", -1}, {"", -1}}},
        {"interception", &EventsRecord::OnInterception,
         {{"fight", 0.2f}, {"fight", 0.2f}, {"fight", -1}, {"lookaround", -1}, {"", -1}}},
        {"turnover", &EventsRecord::OnTurnover, {{"fight", 0.2f}, {"fight", 0.2f}, {"fight", -1}, {"lookaround", -1}, {"", -1}}},
        {"fourth down", &EventsRecord::OnFourthDown, {{"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1}}},
        {"sack", &EventsRecord::OnSack, {{"", -1}, {"fight", 0.2f}, {"fight", -1}, {"lookaround", -1}, {"", -1}}},
        {"incomplete", &EventsRecord::OnIncomplete, {{"", -1}, {"fight", 0.2f}, {"fight", -1}, {"lookaround", -1}, {"", -1}}},
        {"hot streak", &EventsRecord::OnHotStreak, {{"itsgood", 1}, {"jump", 1}, {"jump", -1}, {"", -1}, {"happy", -1}}},
        {"first down", &EventsRecord::OnFirstDown, {{"jump", 1}, {"jump", 1}, {"jump", -1}, {"", -1}, {"happy", -1}}},
        {"completion", &EventsRecord::OnCompletion, {{"", -1}, {"jump", 1}, {"jump", -1}, {"", -1}, {"happy", -1}}},
        {"loss", &EventsRecord::OnLoss, {{"tried", 0.2f}, {"fight", 0.2f}, {"fight", -1}, {"lookaround", -1}, {"", -1}}},
        {"catch", &EventsRecord::OnCatch, {{"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1}}},
        {"field goal", &EventsRecord::OnFieldGoal, {{"", -1}, {"", -1}, {"", -1}, {"", -1}, {"", -1}}},
    };
    std::vector<engine::Animator*> animators{&AddReacting<CrowdReaction>("crowd"), &AddReacting<SidelineReaction>("sideline"),
                                             &AddReacting<Cheerleader>("cheerleader"), &AddReacting<Mascot>("mascot"),
                                             &AddReacting<Coach>("coach")};
    Step();
    // Drains whatever starting up may have set and puts the -1 marker in place before the first
    // event.
    for (engine::Animator* animator : animators) Read(*animator);
    for (const Row& row : table) {
        // One raise shows only one offset, so the repeats sample the range. They check its bounds,
        // not that the top is ever reached.
        for (int repeat = 0; repeat < 20; ++repeat) {
            (Events().*row.event).Raise();
            for (std::size_t i = 0; i < animators.size(); ++i) {
                const Heard heard = Read(*animators[i]);
                const auto& [trigger, top] = row.expected[i];
                ASSERT_EQ(heard.trigger, trigger) << row.hook << " on " << animators[i]->gameObject().name;
                // A negative top means the event must leave the offset alone, so the marker
                // written by Read has to come back unchanged.
                if (top < 0) {
                    ASSERT_EQ(heard.offset, -1) << row.hook << " on " << animators[i]->gameObject().name << ": no offset";
                } else {
                    ASSERT_GE(heard.offset, 0);
                    ASSERT_LE(heard.offset, top) << row.hook << " on " << animators[i]->gameObject().name;
                }
            }
        }
    }
}

// A safety is used because the table above shows an active mascot answering it with "lookaround",
// so an empty trigger here comes from being inactive. The mascot is active again before the read,
// with no step in between.
TEST_F(ReactionsTest, AnInactiveMascotNeitherReactsNorCountsAsAReceiver) {
    engine::Animator& animator = AddReacting<Mascot>("mascot");
    Step();
    animator.gameObject().SetActive(false);
    Events().OnSafety.Raise();
    animator.gameObject().SetActive(true);
    EXPECT_EQ(Read(animator).trigger, "");
}

TEST_F(ReactionsTest, FourthDownBellsRingAtTheSnapThenTheWhistleAndTheBoo) {
    engine::GameObject& object = *engine::GameObject::Create("crowd noise");
    std::vector<engine::AudioSource*> bells;
    // The bells sit on the same object as CrowdNoise and are there before it is added, while the
    // other three sources go on child objects.
    for (int i = 0; i < 3; ++i) {
        bells.push_back(&object.AddComponent<engine::AudioSource>());
        bells.back()->clip = engine::AudioClip::Silence("bell", 0.5f);
    }
    auto& noise = object.AddComponent<CrowdNoise>();
    auto addSource = [&](const char* name, float seconds) {
        auto& source = engine::GameObject::Create(name, &object.transform())->AddComponent<engine::AudioSource>();
        source.clip = engine::AudioClip::Silence(name, seconds);
        // Starts silent, so the full volume seen later on the boo must have been set by
        // CrowdNoise.
        source.volume = 0;
        return &source;
    };
    noise.uproar = addSource("uproar", 5);
    noise.boo = addSource("boo", 5);
    noise.whistle = addSource("whistle", 0.5f);
    Step();

    YardSticks().down = 4;
    Events().OnPlayStart.Raise();
    // -1 stands for a bell that has not rung yet, so only the first time it is heard playing is
    // kept.
    std::vector<float> rang(3, -1);
    // The bells are looked at before each step, which also catches one started by the raise
    // itself. With gaps of 1.5 seconds the third rings 3 seconds after the first, so the loop has
    // to run longer than that.
    for (int frame = 0; frame < 72 * 4; ++frame) {
        for (std::size_t i = 0; i < 3; ++i) {
            if (rang[i] < 0 && bells[i]->isPlaying()) rang[i] = engine::Time::time;
        }
        Step();
    }
    // Only the gaps are compared, with a tolerance because the bells are polled once per step. A
    // bell that never rang keeps its -1 and fails the check.
    EXPECT_NEAR(rang[1] - rang[0], 1.5f, 0.03f);
    EXPECT_NEAR(rang[2] - rang[1], 1.5f, 0.03f);

    // Set before PlayStop() so that the play ends as an interception, which must bring the boo and
    // not the uproar.
    Events().interception = true;
    Events().PlayStop();
    EXPECT_TRUE(noise.whistle->isPlaying());
    EXPECT_TRUE(noise.boo->isPlaying());
    EXPECT_TRUE(noise.booing);
    EXPECT_NEAR(noise.boo->time(), 1, 1e-4f) << "the boo starts a second in";
    EXPECT_FALSE(noise.uproar->isPlaying());
    Step(72);
    EXPECT_FLOAT_EQ(noise.boo->volume, 1) << "at full volume until the next snap";
    // This snap is no longer a fourth down, so it should start the fade without ringing the bells.
    YardSticks().down = 1;
    Events().OnPlayStart.Raise();
    Step(72 * 3);
    EXPECT_LT(noise.boo->volume, 0.1f) << "then it fades away";
    EXPECT_FALSE(bells[0]->isPlaying());
}

// Fans cheer a touchdown when their side matches the round's venue, and an interception when it
// does not. For example, home fans in round 1, an away round, stay still at the touchdown and
// cheer the interception.
TEST_F(ReactionsTest, SpectatorsOfOneSideCheerTheirSidesPlaysUntilTheNextSetUp) {
    struct Case {
        bool useHomeTeam;
        int round;  // 0 home, 1 away
        bool cheersTouchdown, cheersInterception;
    };
    for (const Case& c : {Case{false, 1, true, false}, Case{true, 0, true, false}, Case{true, 1, false, true}}) {
        Conference().round = c.round;
        GameManager().state = PlayState::Snapped;
        engine::GameObject& object = *engine::GameObject::Create("fans");
        auto& animator = object.AddComponent<engine::Animator>();
        object.AddComponent<CrowdAnimation>().useHomeTeam = c.useHomeTeam;
        Step();
        Events().OnTouchdown.Raise();
        EXPECT_EQ(animator.GetBool("Cheering"), c.cheersTouchdown) << c.useHomeTeam << c.round;
        // Cleared by hand so that the interception check cannot pass on cheering left over from
        // the touchdown.
        animator.SetBool("Cheering", false);
        Events().OnInterception.Raise();
        EXPECT_EQ(animator.GetBool("Cheering"), c.cheersInterception) << c.useHomeTeam << c.round;
        // Forced on so that the check after the set-up shows the component switching it off.
        animator.SetBool("Cheering", true);
        GameManager().state = PlayState::Start;
        Step();
        EXPECT_FALSE(animator.GetBool("Cheering"));
        // At the award the fans cheer in all three cases, whichever side they are on.
        GameManager().state = PlayState::Award;
        Step();
        EXPECT_TRUE(animator.GetBool("Cheering"));
        // Removed at once so that these fans are gone before the next case builds its own.
        engine::DestroyImmediate(&object);
    }
}

TEST_F(ReactionsTest, TheMascotShowsTheHeadOfTheTeamItStandsFor) {
    GameManager().saveGame.team = 3;
    Conference().round = 2;
    engine::GameObject& object = *engine::GameObject::Create("mascot");
    auto& heads = object.AddComponent<MascotHead>();
    // Heads are picked by team index, so there must be one for each team, in team order.
    for (int i = 0; i < ConferenceRecord::TEAM_COUNT; ++i) heads.heads.push_back(engine::GameObject::Create("head"));
    // Both passes use the same component, so the second also shows that the head from the first is
    // switched off again.
    for (const bool offense : {true, false}) {
        heads.offense = offense;
        Step();
        const int shown = offense ? 3 : Conference().oppIndex();
        for (int i = 0; i < ConferenceRecord::TEAM_COUNT; ++i) {
            EXPECT_EQ(heads.heads[std::size_t(i)]->activeSelf(), i == shown) << offense << " head " << i;
        }
    }
}

TEST_F(ReactionsTest, AFlipMirrorsAcrossTheMiddleAndBack) {
    engine::GameObject& object = *engine::GameObject::Create("stand");
    object.transform().SetPosition({12, 3, 40});
    object.transform().SetEulerAngles({0, 30, 0});
    auto& flip = object.AddComponent<CrowdFlip>();
    Step();
    // Without the flip the position must be untouched, hence the exact comparison.
    EXPECT_EQ(object.transform().position(), (engine::Vector3{12, 3, 40}));
    flip.flip = true;
    Step();
    EXPECT_NEAR(object.transform().position().x, -12, 1e-4f);
    // Mirroring turns a yaw of 30 into -30, which reads back as 330.
    EXPECT_NEAR(object.transform().eulerAngles().y, 330, 1e-3f);
    // The flag is still set here. Mirroring on every step would bring x back to 12.
    Step();
    EXPECT_NEAR(object.transform().position().x, -12, 1e-4f) << "mirrored once";
    flip.flip = false;
    Step();
    EXPECT_NEAR(object.transform().position().x, 12, 1e-4f);
    EXPECT_NEAR(object.transform().eulerAngles().y, 30, 1e-3f);
}

TEST_F(ReactionsTest, TheCoachGruntsInTurnAndNeverOverHimself) {
    engine::GameObject& coach = *engine::GameObject::Create("coach");
    auto& hit = coach.AddComponent<CoachHit>();
    hit.mustacheSource = &coach.AddComponent<engine::AudioSource>();
    for (int i = 0; i < 3; ++i) hit.grunts.push_back(engine::AudioClip::Silence("grunt " + std::to_string(i), 0.3f));
    engine::GameObject& ball = *engine::GameObject::Create("ball");
    // Being Pickupable is the difference between the ball and the rock, and it decides whether the
    // coach grunts.
    ball.AddComponent<Pickupable>();
    engine::GameObject& rock = *engine::GameObject::Create("rock");
    Step();
    engine::Collision byBall, byRock;
    byBall.gameObject = &ball;
    byRock.gameObject = &rock;
    std::vector<std::string> heard;
    for (int i = 0; i < 5; ++i) {
        hit.OnCollisionEnter(byRock);  // not something the player can grab
        EXPECT_FALSE(hit.mustacheSource->isPlaying());
        hit.OnCollisionEnter(byBall);
        hit.OnCollisionEnter(byBall);  // still grunting: skipped
        // Exactly one clip shows that the second hit neither overlapped the first grunt nor queued
        // another.
        const auto playing = hit.mustacheSource->playingClips();
        ASSERT_EQ(playing.size(), 1u);
        heard.push_back(playing[0]->name());
        // Has to outlast the 0.3 second grunt, or the silence check at the top of the next pass
        // would fail.
        Step(36);
    }
    // Five passes over three grunts wrap round to the first. Skipped hits must not use up a turn:
    // if they did, the order would be 0, 2, 1, 0, 2.
    EXPECT_EQ(heard, (std::vector<std::string>{"grunt 0", "grunt 1", "grunt 2", "grunt 0", "grunt 1"}));
    EXPECT_EQ(hit.mustacheSource->clip, nullptr) << "its own clip is left alone";
}

}  // namespace

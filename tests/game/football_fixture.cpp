/*
 * Builds the field for the ball's tests and stands in for the AI behind the ball's links. SetUp
 * installs links that read the test's DefenseAnswers and subscribes to every event list, writing
 * names into heard. Tests then place bodies, throw, and step frames until a condition holds.
 * TearDown undoes this in reverse: the answers are detached and the physics world goes before the
 * engine does.
 */
#include "tests/game/football_fixture.h"

#include <algorithm>

namespace football_test {

namespace {

// Points at the running test's defense member so that the links can reach it without capturing the
// fixture. It is null outside SetUp and TearDown, so the defense links must not be called then.
DefenseAnswers* answers = nullptr;

// Each sound sits on its own child object, which keeps it apart from the throw sound's source on
// the ball itself.
engine::AudioSource& SoundOn(GameObject& ball, const char* name) {
    GameObject* holder = GameObject::Create(name, &ball.transform());
    return holder->AddComponent<engine::AudioSource>();
}

}  // namespace

void LinkTestSlots() {
    FootballLinkage().playerSlot = [](GameObject& body, bool& isOffense, int& index) {
        const TestSlot* slot = body.GetComponent<TestSlot>();
        // Reports an unknown body and leaves both outputs untouched.
        if (!slot) return false;
        isOffense = slot->isOffense;
        index = slot->index;
        return true;
    };
}

void FootballTest::SetUp() {
    // Comes first because it resets the globals; links and subscriptions are put in place
    // afterwards.
    GameTest::SetUp();
    heard.clear();
    defense = {};
    store.ClearSent();
    world = std::make_unique<engine::PhysicsWorld>(engine());
    // Time scale is static and outlives a test, so it is set here and restored in TearDown.
    engine::Time::timeScale = 1;
    answers = &defense;

    LinkTestSlots();
    FootballLinks& links = FootballLinkage();
    // The list is searched at each call, so a test may name its blitzers after SetUp.
    links.defenderBlitzes = [](int index) {
        return std::find(answers->blitzers.begin(), answers->blitzers.end(), index) != answers->blitzers.end();
    };
    links.intercept = [] {
        // Counts every question, also when the answer is no, so tests can tell a lost roll from
        // one never made.
        ++answers->interceptRolls;
        return answers->intercept;
    };
    links.newPlayCall = [] { ++answers->newPlayCalls; };

    const auto lists = Events().All();
    for (std::size_t i = 0; i < lists.size(); ++i) {
        const std::string name(EventsRecord::Names()[i]);
        // The name is captured by value because the callback outlives this loop pass.
        lists[i]->Add(this, name, [this, name] { heard.push_back(name); });
    }
}

void FootballTest::TearDown() {
    answers = nullptr;
    engine::Time::timeScale = 1;
    // The world was built on the engine, so it must be gone before the base class takes the engine
    // down.
    world.reset();
    GameTest::TearDown();
}

Football& FootballTest::BareBall(const Vector3& position) {
    GameObject* ball = GameObject::Create("Football");
    ball->tag = "Football";
    ball->transform().SetPosition(position);
    auto& capsule = ball->AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.1f);
    capsule.SetHeight(0.3f);
    // The long axis lies along z, the direction in which passes are thrown.
    capsule.SetAxis(engine::CapsuleAxis::Z);
    ball->AddComponent<engine::Rigidbody>().SetMass(0.4f);
    Football& football = ball->AddComponent<Football>();
    football.isBonusBall = false;
    return football;
}

Football& FootballTest::Ball(const Vector3& position) {
    Football& football = BareBall(position);
    GameObject& ball = football.gameObject();
    ball.AddComponent<engine::AudioSource>();  // the throw sound's source
    football.model = GameObject::Create("model", &ball.transform());
    football.fireModel = GameObject::Create("fireModel", &ball.transform());
    // Flames model and receiver trail begin inactive, so the ball starts in its ordinary look.
    football.fireModel->SetActive(false);
    football.fire = &GameObject::Create("flames", &ball.transform())->AddComponent<engine::ParticleSystem>();
    football.fire->loop = true;
    football.normalTrail = GameObject::Create("normalTrail", &ball.transform());
    football.receiverModeTrail = GameObject::Create("receiverModeTrail", &ball.transform());
    football.receiverModeTrail->SetActive(false);
    football.igniteAugioSource = &SoundOn(ball, "ignite");
    football.fireAudioSource = &SoundOn(ball, "fire");
    football.firstImpactAudioSource = &SoundOn(ball, "firstImpact");
    football.impactAudioSource = &SoundOn(ball, "impact");
    football.catchAudioSource = &SoundOn(ball, "catch");
    for (engine::AudioSource* source :
         {football.igniteAugioSource.get(), football.fireAudioSource.get(), football.firstImpactAudioSource.get(),
          football.impactAudioSource.get(), football.catchAudioSource.get()}) {
        source->clip = clip;
    }
    // With one clip in each list, whichever entry is picked is the same.
    football.throwSounds = {engine::AudioClip::Silence("throw", 2)};
    football.onFireThrowSounds = {engine::AudioClip::Silence("fireThrow", 2)};
    football.fireLoopSounds = {engine::AudioClip::Silence("fireLoop", 2)};
    return football;
}

GameObject& FootballTest::AiPlayer(const std::string& name, const Vector3& feet, bool isOffense, int index) {
    GameObject* player = GameObject::Create(name);
    player->tag = "Player";
    player->transform().SetPosition(feet);
    auto& capsule = player->AddComponent<engine::CapsuleCollider>();
    capsule.SetRadius(0.35f);
    capsule.SetHeight(2);
    // A capsule 2 high centred at y 1 puts its bottom at the feet, so a pass at 1.2 meets the body
    // and not its edge.
    capsule.SetCenter({0, 1, 0});
    auto& rb = player->AddComponent<engine::Rigidbody>();
    rb.SetMass(90);
    // Kinematic, so a pass cannot push the player away and he needs no ground to stand on.
    rb.SetIsKinematic(true);
    player->AddComponent<TestSlot>(isOffense, index);
    return *player;
}

GameObject& FootballTest::Stadium(const Vector3& center, const Vector3& size) {
    GameObject* wall = GameObject::Create("stands");
    wall->tag = "Stadium";
    wall->transform().SetPosition(center);
    wall->AddComponent<engine::BoxCollider>().SetSize(size);
    return *wall;
}

void FootballTest::Throw(Football& ball, const Vector3& velocity) {
    GameManager().state = PlayState::Thrown;
    // Started here so that a stopped clock after the play is the play's own doing.
    GameManager().clockStopped = false;
    ball.GetComponent<engine::Rigidbody>()->SetVelocity(velocity);
}

bool FootballTest::StepUntil(const std::function<bool()>& predicate, int maxFrames) {
    // The predicate is checked before the first frame and after the last: a limit of 72 gives up
    // to 72 steps and 73 checks. The limit must not be negative, as the loop ends on equality.
    for (int frame = 0;; ++frame) {
        if (predicate()) return true;
        if (frame == maxFrames) return false;
        Step();
    }
}

// Keeps order and duplicates, so an outcome raised twice fails an exact comparison.
std::vector<std::string> FootballTest::Outcomes() const {
    std::vector<std::string> outcomes;
    for (const std::string& name : heard) {
        if (name != "OnPlayStart" && name != "OnPlayStop") outcomes.push_back(name);
    }
    return outcomes;
}

}  // namespace football_test

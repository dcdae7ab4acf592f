#pragma once
// A small field for the ball's tests: the physics world, a match ball with its models and sounds,
// AI player bodies that say their team and slot, stadium surfaces, and a record of every
// notification of the event hub.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/audio_clip.h"
#include "engine/audio/audio_source.h"
#include "engine/core/engine.h"
#include "engine/core/time.h"
#include "engine/physics/collider.h"
#include "engine/physics/physics_world.h"
#include "engine/physics/rigidbody.h"
#include "engine/render/particle_system.h"
#include "game/core/events.h"
#include "game/core/game_manager.h"
#include "game/play/football.h"
#include "tests/game/game_fixture.h"

namespace football_test {

using engine::GameObject;
using engine::Vector3;

// The team and slot an AI player's body carries, as the AI would tell the ball.
class TestSlot final : public engine::Component {
public:
    TestSlot(bool offense, int slot) : isOffense(offense), index(slot) {}
    bool isOffense;
    int index;
};

// Lets the ball learn team and slot from TestSlot, as the AI players tell it theirs.
void LinkTestSlots();

// Moves its object from `from` to `to` over `seconds` of game time, then stops.
class Slide final : public engine::Component {
public:
    Slide(Vector3 from, Vector3 to, float seconds) : from_(from), to_(to), seconds_(seconds) {}
    void Update() override {
        elapsed_ += engine::Time::deltaTime;
        transform().SetPosition(engine::math::Lerp(from_, to_, elapsed_ / seconds_));
    }

private:
    Vector3 from_, to_;
    float seconds_;
    float elapsed_ = 0;
};

// What the defense answers in a test.
struct DefenseAnswers {
    bool intercept = false;
    std::vector<int> blitzers;
    int interceptRolls = 0;
    int newPlayCalls = 0;
};

class FootballTest : public GameTest {
protected:
    void SetUp() override;
    void TearDown() override;

    // The match ball at `position`, at rest, with both models, its sounds and the flames.
    Football& Ball(const Vector3& position = {0, 1.2f, 30});
    // A ball with nothing but its body and component.
    Football& BareBall(const Vector3& position);
    // An AI player standing at `feet`, tagged "Player", held in place.
    GameObject& AiPlayer(const std::string& name, const Vector3& feet, bool isOffense, int index);
    // A static surface tagged "Stadium".
    GameObject& Stadium(const Vector3& center, const Vector3& size);

    // The pass is in the air with this velocity.
    void Throw(Football& ball, const Vector3& velocity);

    // Steps until the predicate holds, at most maxFrames frames; true when it held.
    bool StepUntil(const std::function<bool()>& predicate, int maxFrames);

    // The hub's notifications heard since the test began, by name; OnPlayStop and OnPlayStart
    // included.
    std::vector<std::string> heard;
    // Outcome notifications only (every one but OnPlayStart and OnPlayStop).
    std::vector<std::string> Outcomes() const;

    std::unique_ptr<engine::PhysicsWorld> world;
    DefenseAnswers defense;
    engine::AudioClipPtr clip = engine::AudioClip::Silence("clip", 2);
};

}  // namespace football_test

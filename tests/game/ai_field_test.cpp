// Both teams on a real league field: they line up so that the snap is allowed, then block, run
// their routes and rush.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "content/field_scene.h"
#include "engine/core/engine.h"
#include "engine/physics/rigidbody.h"
#include "game/ai/defense.h"
#include "game/ai/player_ai.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::Vector3;
namespace math = engine::math;

namespace {

class AiFieldTest : public LeagueFieldTest {
protected:
    void SetUp() override {
        ASSERT_NO_FATAL_FAILURE(LeagueFieldTest::SetUp());
        ASSERT_EQ(offense.size(), 10u);
        ASSERT_EQ(defense.size(), 11u);
    }

    // Nobody on either team moves (the ground holds them against gravity, so not exactly zero).
    bool AllStill() const {
        for (const auto* team : {&offense, &defense}) {
            for (PlayerAI* ai : *team) {
                if (math::SqrMagnitude(ai->rb->velocity()) > 1e-4f) return false;
            }
        }
        return PlayerAIStatics().MovingCount() == 0;
    }

    static bool Finite(const Vector3& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
};

TEST_F(AiFieldTest, BothTeamsLineUpStillSoTheSnapIsAllowed) {
    Step();
    ASSERT_TRUE(StepUntil([&] { return AllStill(); }, 72 * 10));

    const Vector3 ball(FieldPosition().x(), 0, FieldPosition().z);
    for (PlayerAI* ai : offense) {
        const FieldPoint start = Playbook().GetAssignment(ai->index).start;
        EXPECT_LT(math::Distance(ai->position(), ball + Vector3(start.x(), 0, start.y)), 0.1f) << ai->index;
        EXPECT_GT(ai->transform().forward().z, 0.99f) << "faces down the field";
    }
    for (PlayerAI* ai : defense) {
        const Vector3 spot = Defense::StartPosition(ai->index);
        // A spot a teammate holds sends him a whole number of yards deeper.
        const Vector3 off = ai->position() - spot;
        EXPECT_LT(std::abs(off.x), 0.1f) << ai->index;
        EXPECT_NEAR(off.z, std::round(off.z), 0.1f) << ai->index;
        EXPECT_GT(ai->position().z, ball.z) << "on his side of the ball";
        EXPECT_LT(ai->transform().forward().z, -0.99f) << "faces the offense";
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

TEST_F(AiFieldTest, AfterTheSnapReceiversRunBlockersStayHomeAndRushersCome) {
    Step();
    ASSERT_TRUE(StepUntil([&] { return AllStill(); }, 72 * 10));
    std::vector<Vector3> before;
    for (PlayerAI* ai : offense) before.push_back(ai->position());
    // Pass protection and the rush need the player's hit box; fields built without one yet leave
    // them out.
    const engine::GameObject* qb = engine::FindWithTag("QB");

    GameManager().state = PlayState::Snapped;
    Step(72);  // a second into the play
    for (size_t i = 0; i < offense.size(); ++i) {
        PlayerAI& ai = *offense[i];
        ASSERT_TRUE(Finite(ai.position()));
        const Assignment& assignment = Playbook().GetAssignment(ai.index);
        if (assignment.type == AssignmentType::Route && !assignment.route.empty()) {
            EXPECT_GT(math::Distance(ai.position(), before[i]), 2) << "receiver " << ai.index << " runs";
        }
        if (qb && assignment.type == AssignmentType::Block) {
            EXPECT_LT(math::Distance(ai.moveTarget, qb->transform().position()), 3.01f) << "blocker " << ai.index;
        }
    }
    int closer = 0;
    for (PlayerAI* ai : defense) {
        ASSERT_TRUE(Finite(ai->position()));
        if (DefenseGlobals().assignments[static_cast<size_t>(ai->index)].role == DefenderRole::Blitz &&
            ai->rb->velocity().z < 0) {
            ++closer;
        }
    }
    if (qb) {
        EXPECT_GT(closer, 0) << "somebody rushes the passer";
    }
    EXPECT_TRUE(Errors().empty()) << Errors().front();
}

}  // namespace

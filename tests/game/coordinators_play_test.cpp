// Both coordinators with full teams whose players take their own steps: the defenders head for the
// spots the defense gives them against the formation the offense lines up in, and the blockers pick
// up the rushers after the snap.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <set>

#include "engine/core/engine.h"
#include "game/ai/defense.h"
#include "game/ai/offense.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/core/globals.h"
#include "game/modes/conference.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"

using engine::Vector3;

namespace {

class CoordinatorsPlayTest : public AiTest {
protected:
    // Both teams spread around the ball spot at the 30, the ball and the passer behind the line.
    void Teams() {
        FieldPosition().z = 30;
        for (int i = 0; i < 10; ++i) {
            offense[static_cast<size_t>(i)] = &AddPlayer({true, i, {-10.0f + 2.0f * i, 0, 24}, 4});
        }
        for (int i = 0; i < 11; ++i) {
            defense[static_cast<size_t>(i)] = &AddPlayer({false, i, {-10.0f + 2.0f * i, 0, 45}, 4});
        }
        AddBall({0, 1, 29});
        AddQuarterback({0, 0, 26});
        AddCoordinators();
        Step();
    }

    std::array<PlayerAI*, 10> offense{};
    std::array<PlayerAI*, 11> defense{};
};

TEST_F(CoordinatorsPlayTest, EveryDefenderHeadsForHisSpotAgainstTheFormationInEveryRound) {
    for (int round : {0, 4, 7}) {
        SCOPED_TRACE(round);
        ResetGlobalsForTesting();
        engine().scenes().LoadScene("AiField");
        Step();
        Conference().round = round;
        Teams();
        RunSteps(6 * 72);
        ASSERT_EQ(GameManager().state, PlayState::Start);
        ASSERT_EQ(DefenseGlobals().wideCount, 3) << "the play sends its three wide receivers wide";
        for (int i = 0; i < 11; ++i) {
            // He heads for his spot, or a yard deeper for every teammate of a lower index on it.
            const Vector3 target = defense[static_cast<size_t>(i)]->moveTarget;
            const Vector3 spot = Defense::StartPosition(i);
            const float deeper = std::round(target.z - spot.z);
            EXPECT_GE(deeper, 0) << "defender " << i;
            EXPECT_NEAR(glm::distance(target, spot + Vector3(0, 0, deeper)), 0, 1e-4f) << "defender " << i;
        }
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(DefenseGlobals().assignments[static_cast<size_t>(i)].role, DefenderRole::Blitz);
    }
}

TEST_F(CoordinatorsPlayTest, AfterTheSnapEveryBlockerHasADefenderAndNoTwoShareOne) {
    Teams();
    RunSteps(4 * 72);
    GameManager().state = PlayState::Snapped;
    RunSteps(36);
    std::set<engine::Transform*> taken;
    int blockers = 0;
    for (int i = 0; i < 10; ++i) {
        const BlockAssignment& a = OffenseGlobals().assignments[static_cast<size_t>(i)];
        if (Playbook().GetAssignment(i).type != AssignmentType::Block) {
            EXPECT_FALSE(a.responsibility) << "route runner " << i << " blocks nobody before the throw";
            continue;
        }
        ++blockers;
        ASSERT_TRUE(a.responsibility) << "blocker " << i;
        EXPECT_TRUE(taken.insert(a.responsibility.get()).second) << "blocker " << i << " shares his defender";
    }
    EXPECT_GT(blockers, 0);
}

TEST_F(CoordinatorsPlayTest, NearASidelineTheDefendersHeadForSpotsOnTheField) {
    Teams();
    FieldPosition().SetX(5.25f);
    // A wide receiver still standing out of bounds, where the last play left him: the back facing
    // him is given a spot off the field, but steers for one on it.
    PlayerAI& wide = *offense[9];
    Hold(wide);
    wide.rb->SetPosition({29, 0, 24});
    wide.transform().SetPosition({29, 0, 24});
    float widest = 0;
    for (int step = 0; step < 3 * 72; ++step) {
        Step();
        for (PlayerAI* back : {defense[8], defense[9], defense[10]}) {
            widest = std::max({widest, std::abs(back->moveTarget.x), std::abs(back->position().x)});
        }
    }
    ASSERT_EQ(GameManager().state, PlayState::Start);
    EXPECT_GT(Defense::StartPosition(10).x, 26) << "the spot itself lies off the field";
    EXPECT_LE(widest, 26 + 1e-4f);
    EXPECT_NEAR(defense[10]->moveTarget.x, 26, 1e-3f) << "he goes as wide as the field allows";
}

}  // namespace

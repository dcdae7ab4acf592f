// A pass as the player throws it, to receivers who take their own steps: the release picks the
// catcher, he runs under the ball and catches it.
#include <gtest/gtest.h>

#include "engine/physics/rigidbody.h"
#include "game/ai/offense.h"
#include "game/ai/player_ai.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/play/football.h"
#include "game/plays/playbook.h"
#include "tests/game/ai_fixture.h"
#include "tests/game/throw_fixture.h"

using engine::GameObject;
using engine::Vector3;

namespace {

// Two receivers stand on the field and the rest of the playbook only blocks, so the choice of
// catcher lies between slot and wide. LoadField fills both pointers while the field is being
// built.
class OffenseThrowTest : public ThrowFieldTest {
protected:
    void SetUp() override {
        ThrowFieldTest::SetUp();
        HandStatics().InPocket = true;
        FieldPosition().z = 0;
        // Receiver turns entries 7 and 9 back into routes later, so this has to run before the
        // field is loaded.
        for (int i = 0; i < 10; ++i) Playbook().GetAssignment(i).type = AssignmentType::Block;
    }

    // A receiver of the player's team standing on his lining-up spot with nothing to run.
    static PlayerAI& Receiver(int index, const Vector3& at) {
        // The playbook entry and the built player share one index and one spot: start is taken
        // from the same x and z as the position, and the emptied route gives him nowhere else to
        // go.
        Assignment& assignment = Playbook().GetAssignment(index);
        assignment.type = AssignmentType::Route;
        assignment.start = FieldPoint(at.x, at.z);
        assignment.route.clear();
        PlayerSetup setup;
        setup.index = index;
        setup.position = at;
        return BuildPlayer(setup);
    }

    void LoadField() {
        LoadThrowField([this] {
            GameObject* qb = GameObject::Create("HitBox");
            qb->tag = "QB";
            wide = &Receiver(7, {-9, 0, 9});
            slot = &Receiver(9, {2.5, 0, 22});
            // Comes last, when both receivers already exist.
            GameObject::Create("Offense")->AddComponent<Offense>();
        });
    }

    PlayerAI* wide = nullptr;
    PlayerAI* slot = nullptr;
};

TEST_F(OffenseThrowTest, TheReleasePicksTheCatcherWhoRunsUnderTheBallAndCatchesIt) {
    ASSERT_NO_FATAL_FAILURE(LoadField());
    ASSERT_NO_FATAL_FAILURE(SnapAndThrow({0, 3, 6}));
    ASSERT_EQ(GameManager().state, PlayState::Thrown);
    const OffenseRecord& offense = OffenseGlobals();
    ASSERT_EQ(offense.catcher.get(), &slot->transform()) << "the receiver nearer the ball's path";
    // Copied before any stepping, since the receiver's transform moves during the flight and the
    // last check needs the spot he began from.
    const Vector3 start = slot->transform().position();
    const Vector3 catchPoint = offense.catchST.point;
    EXPECT_GT(catchPoint.z, 3) << "down the field";

    // The wait ends on any state other than Thrown, so the next line must still tell a catch from
    // another outcome; 216 steps is the limit.
    ASSERT_TRUE(StepUntil([] { return GameManager().state != PlayState::Thrown; }, 72 * 3));
    EXPECT_EQ(GameManager().state, PlayState::Caught);
    EXPECT_EQ(ball->transform().parent(), &slot->transform());
    EXPECT_LT(engine::math::Distance(slot->transform().position(), catchPoint),
              engine::math::Distance(start, catchPoint))
        << "he went to meet it";
}

}  // namespace

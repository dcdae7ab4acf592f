// The bonus round in the window, as the passer sees it: the turf between him and the rings is bare
// in a ring drill, and the field-goal challenge's kicking unit stands in its line in front of him.
#include <gtest/gtest.h>

#include "engine/core/engine.h"
#include "game/modes/drills.h"
#include "game/scenes/scene_loader.h"
#include "tests/app/window_fixture.h"
#include "tests/support/picture.h"

namespace {

class BonusWindowTest : public testing_support::WindowGameTest {
protected:
    // The drill's field as its button leaves it, two seconds into its bonus time.
    testing_support::Picture DrillPicture(Drill drill, const char* name) {
        PrepareDrill(drill);
        EXPECT_TRUE(runtime_->engine().scenes().LoadScene(DrillSetupOf(drill).scene));
        for (int i = 0; i < 600 && !SceneLoader::doneFading(); ++i) Frames(1);
        Frames(144);
        return Shoot(name);
    }
    // The turf's share of the view straight ahead, from just below the horizon to above the hands.
    static double TurfAhead(const testing_support::Picture& picture) {
        return testing_support::Share(picture, testing_support::Greenish, 0.3, 0.54, 0.7, 0.64);
    }
};

TEST_F(BonusWindowTest, ThePracticeFieldIsBareBeforeThePasserAndTheKickingUnitStandsInTheFieldGoalChallenge) {
    const testing_support::Picture practice = DrillPicture(Drill::Practice, "bonus-practice.png");
    ASSERT_GT(practice.width, 0);
    EXPECT_GT(TurfAhead(practice), 0.7) << TurfAhead(practice) << " nobody between the passer and the rings";
    const testing_support::Picture fieldGoal = DrillPicture(Drill::FieldGoalChallenge, "bonus-field-goal.png");
    ASSERT_GT(fieldGoal.width, 0);
    EXPECT_LT(TurfAhead(fieldGoal), 0.6) << TurfAhead(fieldGoal) << " the kicking unit's line";
}

}  // namespace

// The words the player reads about his plays: the result line and the throw coach.
#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "engine/core/game_object.h"
#include "engine/core/time.h"
#include "engine/render/heads_up.h"
#include "game/core/field_position.h"
#include "game/core/game_manager.h"
#include "game/interaction/hand.h"
#include "game/plays/playbook.h"
#include "game/presentation/heads_up.h"
#include "game/presentation/play_review.h"
#include "tests/game/game_fixture.h"

namespace {

// Builds a review of a pass aimed at #86; fields not set here, such as completed, keep their
// defaults. The signs matter to the cases below: a positive shortBy is a ball that came down short
// and a negative one past him, while a positive wideBy is to the right and a negative one to the
// left.
ThrowReview Pass(float speed, float angle, float shortBy, float wideBy, bool inTime = false) {
    ThrowReview r;
    r.thrown = true;
    r.speed = speed;
    r.angle = angle;
    r.target = 86;
    r.shortBy = shortBy;
    r.wideBy = wideBy;
    r.inTime = inTime;
    return r;
}

}  // namespace

TEST(PlayReviewTest, TheCoachSaysWhatWouldHaveCompletedThePass) {
    struct Case {
        ThrowReview review;
        std::string advice;
    };
    // The angle decides the wording for the same miss: 6 yards short at 20 degrees asks only for
    // speed, at 40 degrees also for a flatter throw. Likewise 8 yards past is "softer" at 15
    // degrees but "flatter" at 45. Half a yard off still counts as on his spot.
    const Case cases[] = {
        {Pass(12, 20, 6, 0), "faster"},
        {Pass(12, 40, 6, 0), "faster and flatter"},
        {Pass(24, 15, -8, 0), "softer"},
        {Pass(20, 45, -8, 0), "flatter"},
        {Pass(18, 20, 0, 3), "more to the left"},
        {Pass(18, 20, 0, -3), "more to the right"},
        {Pass(18, 20, 5, -3), "faster, more to the right"},
        // On his spot but he got there late: the ball hung too long, or left too late.
        {Pass(18, 40, 0.5f, 0), "flatter, so it gets there sooner"},
        {Pass(18, 20, 0.5f, 0), "earlier"},
        {Pass(18, 20, 0.5f, 0.5f, true), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.advice);
        EXPECT_EQ(ThrowAdvice(c.review), c.advice);
    }
}

TEST(PlayReviewTest, TheCoachPanelReadsTheThrowAndWhereItCameDown) {
    // Speed and distance are rounded to one decimal and the angle to whole degrees, so 17.24 reads
    // 17.2 and 38.4 reads 38. A wideBy of zero leaves the sideways part out of the second line.
    EXPECT_EQ(CoachLines(Pass(17.24f, 38.4f, 4.12f, 0)),
              (std::vector<std::string>{"Throw: 17.2 yd/s at 38 degrees", "Came down 4.1 yd short of #86",
                                        "To complete it: faster and flatter"}));
    EXPECT_EQ(CoachLines(Pass(20, 20, -3, -2.5f))[1], "Came down 3.0 yd past and 2.5 yd to the left of #86");
    EXPECT_EQ(CoachLines(Pass(20, 20, 0, 0, true))[1], "Right on #86, in time");
    // He is 3 yards off and not in time, which would bring advice if completed did not take
    // precedence.
    ThrowReview caught = Pass(20, 20, -3, 0);
    caught.completed = true;
    EXPECT_EQ(CoachLines(caught).back(), "Completed") << "no advice for a pass that was caught";
    ThrowReview nobody = Pass(20, 20, 0, 0);
    // A target of -1 means no receiver. CoachLine joins the lines with "; ", and here no advice
    // follows, since there is nobody to throw better to.
    nobody.target = -1;
    EXPECT_EQ(CoachLine(nobody), "Throw: 20.0 yd/s at 20 degrees; No receiver could reach it");
    EXPECT_TRUE(CoachLines(ThrowReview{}).empty()) << "nothing before a throw";
}

TEST(PlayReviewTest, TheResultInWords) {
    struct Case {
        std::string outcome;
        bool thrown;
        float yards;
        // The receiver aimed at and the one who caught it can differ: the touchdown case is meant
        // for #86 but names #21. A value of -1 stands for nobody.
        int target, caughtBy;
        std::string text;
    };
    // "first down" occurs with and without a throw, so thrown chooses between "Complete to" and
    // "Gain of". Negative yards are worded as a loss and printed without the sign: -7.9 becomes "a
    // loss of 7.9 yards".
    const Case cases[] = {
        {"complete", true, 12.34f, 86, 86, "Complete to #86 for 12.3 yards"},
        {"first down", true, 33.8f, 86, 86, "Complete to #86 for 33.8 yards \u2014 first down"},
        {"touchdown", true, 80, 86, 21, "Complete to #21 for 80.0 yards \u2014 touchdown"},
        {"incomplete", true, 0, 86, -1, "Incomplete, meant for #86"},
        {"incomplete, fourth down", true, 0, 86, -1, "Incomplete, meant for #86 \u2014 fourth down"},
        {"sacked", false, -7.9f, -1, -1, "Sacked for a loss of 7.9 yards"},
        {"intercepted", true, 0, 86, -1, "Intercepted"},
        {"first down", false, 11, -1, -1, "Gain of 11.0 yards \u2014 first down"},
        {"", false, -2, -1, -1, "Loss of 2.0 yards"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(PlayReviewer::ResultText(c.outcome, c.thrown, c.yards, c.target, c.caughtBy, c.caughtBy >= 0),
                  c.text);
    }
}

// The strip words its lines only when what they say changes: whatever changes, the lines it
// shows after the frame are those the moment calls for.
class HeadsUpStripTest : public GameTest {};

TEST_F(HeadsUpStripTest, TheStripShowsEachChangeOnTheFrameItHappens) {
    engine::GameObject::Create("Strip")->AddComponent<HeadsUpStrip>();
    Step(1);
    ASSERT_FALSE(engine::HeadsUpLines().empty());
    // The changes pile up on one strip, so their order counts: the snap refusal has to come just
    // before the last entry, which waits for it to expire.
    const std::vector<std::function<void()>> changes = {
        [] { GameManager().timeLeft -= 0.5f; },  // within the second shown: the same words
        [] { GameManager().timeLeft -= 1.0f; },
        [] { GameManager().opponentScore += 3; },
        [] { YardSticks().down = 3; },
        [] { FieldPosition().z += 7.4f; },
        [] { Playbook().index = 5; },
        [] { GameManager().saveGame.playFlipped = !GameManager().saveGame.playFlipped; },
        [] { PlayReview().lastResult = "Completed for 12 yards"; },
        [] {
            HandStatics().snapRefusal = "two players still moving";
            HandStatics().snapRefusedAt = engine::Time::time;
        },
        [] {},  // the refusal goes by itself once its time is up
    };
    for (size_t i = 0; i < changes.size(); ++i) {
        changes[i]();
        Step(1);
        // The loop runs until strictly more than REFUSAL_TIME has passed, so the comparison below
        // sees the strip after the refusal's time.
        if (i + 1 == changes.size()) {
            while (engine::Time::time - HandStatics().snapRefusedAt <= HeadsUpStrip::REFUSAL_TIME) Step(1);
        }
        // Lines() works out the words afresh, so a strip that kept an outdated line fails here.
        EXPECT_EQ(engine::HeadsUpLines(), HeadsUpStrip::Lines()) << "after change " << i;
    }
    EXPECT_EQ(engine::HeadsUpLines().size(), 3u) << "the result stays, the refusal has gone";
}

// The strip is the window's alone, so it names the keys that pick the play, not a headset's sticks.
TEST_F(HeadsUpStripTest, ThePlayLineNamesTheWindowsKeyForThePlay) {
    // Play 5 uses the arrow of play 1 together with Shift, four plays further on.
    const std::vector<std::pair<int, std::string>> cases = {
        {0, "Play 0   (Left arrow)"}, {1, "Play 1   (Up arrow)"}, {3, "Play 3   (Down arrow)"},
        {5, "Play 5   (Shift + Up arrow)"}, {6, "Play 6   (Shift + Right arrow)"},
    };
    for (const auto& [play, line] : cases) {
        Playbook().index = play;
        GameManager().saveGame.playFlipped = false;
        // The play line is the second one, and Lines() can be asked for it without a strip object
        // or a frame.
        EXPECT_EQ(HeadsUpStrip::Lines().at(1), line);
    }
}
